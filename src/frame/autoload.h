// The start-up ziruroz file "Tinctor.auto".
#pragma once

// Applies a complete "Tinctor.auto" from the host's directory, else from the
// module's. Returns 0 when nothing was applied, 1 for the host's directory,
// 2 for the module's. Prints nothing.
int AutoLoadZiruroz();
