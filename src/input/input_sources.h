// Turning a source name into the bytes of a text: files, web addresses, the
// clipboard, and standard input (a console or a pipe).
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/results.h"
#include "input/source_text.h"
#include "platform/types.h"

// Opens `sourceName`: "clip:" (the clipboard's text), "-" (standard input),
// a web address (downloaded to a temporary file first), or a file or device.
// Its bytes are mapped or copied into `text`, their encoding detected, and
// the position set behind a byte-order mark. Returns 0; a system or internet
// error code; minus an HTTP status of 400 or more; SourceResult::kEmpty when
// there are no bytes (the caller reports it); kBadArgument (nothing done) for
// a null or empty argument. After a failure `text` holds only the error.
[[nodiscard]] int OpenSourceText(uint32_t options, SourceText* text, const char16_t* sourceName);
// Unmaps, closes and frees what the open took, deletes a downloaded copy and
// clears `text` except its error. 0, or -1 for null. Closing twice is safe.
int CloseSourceText(SourceText* text);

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
// win::LargestSourceSize(), declared so (then none of it is read) or found
// so, which is not fetched further; kInternetTimeout when the download
// outlasts win::SourceDeadlineMs(); else the system's or internet module's
// error code. The first failed read or write ends it. A failed download
// leaves no file behind.
[[nodiscard]] int DownloadToTempFile(const char16_t* url, char16_t* pathBuffer);

// The HTTP status of a request when it is 400 or more, else 0 (also when it
// cannot be read).
[[nodiscard]] int QueryHttpStatus(win::Handle request);

// 0 for an http or https URL; else the number of wildcard elements: each "*"
// and "?", and each bracket group from "[" to the next "]".
[[nodiscard]] int CountWildcards(const char16_t* name);

// True when the handle's console mode can be read. The numbers -10, -11 and
// -12 stand for the standard input, output and error handles.
[[nodiscard]] bool IsConsoleHandle(win::Handle handle);

// The text of a reader's result code, without trailing white space, into
// `buffer` (kMessageCapacity characters). Returns 0, or -1 for a null buffer.
int DescribeSourceError(char16_t* buffer, int32_t code);
