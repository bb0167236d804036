// The start-up ziruroz file "Tinctor.auto".
#pragma once

// Applies a complete "Tinctor.auto" from the host's directory, else from the
// module's. Returns 0 when nothing was applied, 1 for the host's directory,
// 2 for the module's. Prints nothing.
int AutoLoadZiruroz();

// Cuts a path in place to its directory (the separator stays). Returns 1 when
// a separator was found, 0 when none was (the text is then empty), -1 for null.
int DirectoryPart(char16_t* path);
