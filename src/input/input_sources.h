// Turning a source name into the bytes of a text: files, web addresses, the
// clipboard, and standard input (a console or a pipe). OpenSourceText and
// CloseSourceText are declared with SourceText; these are their helpers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "input/source_text.h"
#include "platform/types.h"

inline constexpr size_t kPathCapacity = 32768;

// Result codes of the reader besides system and internet error codes.
inline constexpr int32_t kSourceNotAUrl = -2;  // a URL of another scheme
inline constexpr int32_t kSourceEmpty = -100;

struct HttpStatusText {
  int32_t status;
  const char16_t* text;
};
inline constexpr int kHttpStatusTextCount = 8;
extern const HttpStatusText HttpStatusTexts[kHttpStatusTextCount];

// Fetches an http, https or ftp URL into a new "MMF" temporary file whose path
// goes to `pathBuffer` (kPathCapacity characters). Returns 0; -1 for a null
// or empty argument; -2 for another scheme; minus the HTTP status for an
// answer of 400 or more; kErrorFileTooLarge (223) for a body larger than
// win::LargestSourceSize(), which is not fetched further; else the system's
// or internet module's error code. The first failed read or write ends it.
// A failed download leaves no file behind.
[[nodiscard]] int DownloadToTempFile(const char16_t* url, char16_t* pathBuffer);

// The HTTP status of a request when it is 400 or more, else 0 (also when it
// cannot be read).
[[nodiscard]] int QueryHttpStatus(win::Handle request);

// 0 for an http or https URL; else the number of wildcard elements: each "*"
// and "?", and each bracket group from "[" to the next "]".
[[nodiscard]] int CountWildcards(const char16_t* name);

// Appends `part` to the path in `directory` (kPathCapacity characters), with
// a backslash between them unless the directory is empty or ends in a slash,
// backslash or colon, or `part` begins with a slash or backslash. Returns 0,
// or -1 for a null argument.
int AppendPathPart(char16_t* directory, const char16_t* part);

// True when the handle's console mode can be read. The numbers -10, -11 and
// -12 stand for the standard input, output and error handles.
[[nodiscard]] bool IsConsoleHandle(win::Handle handle);

// Puts the device prefix "\\.\" in front of `path` (kPathCapacity
// characters). Returns 0, or -1 for a null pointer.
int PrefixDevicePath(char16_t* path);

// The text of a reader's result code, without trailing white space, into
// `buffer` (kMessageCapacity characters). Returns 0, or -1 for a null buffer.
int DescribeSourceError(char16_t* buffer, int32_t code);
