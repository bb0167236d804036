// Cutting and joining paths as texts. Separators are "\" and "/"; a drive
// or device ends at ":". Nothing here asks the system about the file.
#pragma once

#include <cstddef>

// The last component of `path`. Without a buffer, its position inside the
// path; with one, a copy (bounded by `capacity`) and the buffer. Null for a
// null or empty path.
const char16_t* FileNamePart(const char16_t* path);
char16_t* FileNamePart(const char16_t* path, char16_t* buffer, size_t capacity);

// Cuts a path in place to its directory (the separator stays). Returns 1 when
// a separator was found, 0 when none was (the text is then empty), -1 for null.
int DirectoryPart(char16_t* path);

// Appends `part` to the path in `directory` (kPathCapacity characters), with
// a backslash between them unless the directory is empty or ends in a slash,
// backslash or colon, or `part` begins with a slash or backslash. What does
// not fit is cut. Returns 0, or -1 for a null argument.
int AppendPathPart(char16_t* directory, const char16_t* part);

// Puts the device prefix "\\.\" in front of `path` (kPathCapacity
// characters), cutting its end when it would not fit. Returns 0, or -1 for a
// null pointer.
int PrefixDevicePath(char16_t* path);

// The text from the last "." that no "/", "\" or ":" follows; null when
// there is none or the path is null.
const char16_t* FileExtension(const char16_t* path);
