// Fetching a web address (http, https, ftp) into a temporary file, and the
// texts of the HTTP statuses it may answer with.
#pragma once

#include <cstdint>

#include "platform/types.h"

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
