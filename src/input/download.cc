#include "input/download.h"

#include "base/module_state.h"
#include "base/paths.h"
#include "base/results.h"
#include "base/text.h"
#include "input/source_reports.h"
#include "platform/files.h"
#include "platform/internet.h"
#include "platform/system.h"
#include "platform/wide_format.h"

const HttpStatusText HttpStatusTexts[kHttpStatusTextCount] = {
    {400, u"Bad request"},    {401, u"Unauthorized"},        {402, u"Payment required"},
    {403, u"Forbidden"},      {404, u"Not found"},           {408, u"Request timeout"},
    {500, u"Internal error"}, {503, u"Service unavailable"},
};

namespace {

// One download into the temporary file at `path`: the internet handles, the
// file, and the clean-up of a failure.
class Download {
 public:
  explicit Download(const char16_t* path) : path_(path) {}

  int32_t Fetch(const char16_t* url, const char16_t* agent, bool ftp) {
    started_ = win::GetTickCount();
    internet_ = win::InternetOpen(agent, win::kInternetOpenTypePreconfig, nullptr, nullptr, 0);
    if (internet_ == nullptr) return LastFailure();
    win::Dword flags = win::kInternetFlagReload | win::kInternetFlagNoCacheWrite;
    if (ftp) flags |= win::kInternetFlagPassive;
    request_ = win::InternetOpenUrl(internet_, url, nullptr, 0, flags, 0);
    if (request_ == nullptr) return LastFailure();
    if (!ftp) {
      int status = QueryHttpStatus(request_);
      if (status != 0) return -status;
    }
    // A body declared too large is refused before a byte of it is read.
    if ((ftp ? DeclaredFileSize() : DeclaredLength()) > win::LargestSourceSize())
      return win::kErrorFileTooLarge;
    win::Handle file =
        win::CreateFile(path_, win::kGenericRead | win::kGenericWrite, win::kFileShareRead,
                        win::kCreateAlways, win::kFileAttributeNormal);
    if (file == win::InvalidHandle()) return LastFailure();
    int32_t result = CopyBody(file);
    win::CloseHandle(file);
    return result;
  }

  // Closes the handles; after a failure, the temporary file goes too.
  void Finish(int32_t result) {
    if (result != 0) {
      // Give the system a moment to let go of the file after a failed transfer.
      if (transferring_) win::Sleep(50);
      win::DeleteFile(path_);
    }
    if (request_ != nullptr) win::InternetCloseHandle(request_);
    if (internet_ != nullptr) win::InternetCloseHandle(internet_);
  }

 private:
  // The length the server declared for the body, 0 when it declared none
  // (then only the bytes received count).
  uint64_t DeclaredLength() {
    char16_t text[32] = {};
    win::Dword bytes = sizeof text - sizeof(char16_t);
    if (!win::HttpQueryInfo(request_, win::kHttpQueryContentLength, text, &bytes, nullptr))
      return 0;
    uint64_t length = 0;
    for (const char16_t* digit = text; IsDecimalDigit(*digit); ++digit) {
      if (length > UINT64_MAX / 10 - 9) return UINT64_MAX;
      length = length * 10 + static_cast<uint64_t>(*digit - u'0');
    }
    return length;
  }

  // The size an ftp server gave for the file, 0 when it gave none.
  uint64_t DeclaredFileSize() {
    win::Dword high = 0;
    win::SetLastError(0);
    win::Dword low = win::FtpGetFileSize(request_, &high);
    if (low == win::kInvalidFileSize && win::GetLastError() != 0) return 0;
    return uint64_t{high} << 32 | low;
  }

  // The first failed read or write ends the transfer and is its result; so
  // does a body larger than the largest source (kErrorFileTooLarge), which
  // is never written whole: an endless body must neither fill the disk nor
  // keep the transfer going; and so does the deadline (a time-out), which a
  // body that trickles in never reaches otherwise.
  int32_t CopyBody(win::Handle file) {
    transferring_ = true;
    const uint64_t largest = win::LargestSourceSize();
    const win::Dword deadline = win::SourceDeadlineMs();
    uint64_t total = 0;
    uint8_t block[kTransferBlockSize];
    for (;;) {
      win::Dword read = 0;
      if (!win::InternetReadFile(request_, block, kTransferBlockSize, &read)) return LastFailure();
      if (read == 0) return 0;
      total += read;
      if (total > largest) return win::kErrorFileTooLarge;
      if (win::GetTickCount() - started_ > deadline) return win::kInternetTimeout;
      win::Dword written = 0;
      if (!win::WriteFile(file, block, read, &written)) return LastFailure();
    }
  }

  const char16_t* path_;
  win::Handle internet_ = nullptr;
  win::Handle request_ = nullptr;
  bool transferring_ = false;
  win::Dword started_ = 0;
};

}  // namespace

int DownloadToTempFile(const char16_t* url, char16_t* pathBuffer) {
  if (url == nullptr || url[0] == 0 || pathBuffer == nullptr) return -1;
  bool ftp = StartsWithIgnoreCase(url, u"ftp://");
  if (!ftp && !StartsWithIgnoreCase(url, u"http://") && !StartsWithIgnoreCase(url, u"https://"))
    return ToInt(SourceResult::kNotAUrl);
  char16_t directory[kPathCapacity];
  if (win::GetTempPath(kPathCapacity, directory) == 0) return LastFailure();
  if (win::GetTempFileName(directory, u"MMF", 0, pathBuffer) == 0) return LastFailure();

  char16_t agent[64];
  BoundedFormat(agent, 64, u"%s v%u.%u.%u", kPluginName, kVersionMajor, kVersionMinor,
                kVersionBuild);
  Download download{pathBuffer};
  int32_t result = download.Fetch(url, agent, ftp);
  download.Finish(result);
  return result;
}

int QueryHttpStatus(win::Handle request) {
  win::Dword status = 0;
  win::Dword length = sizeof status;
  if (!win::HttpQueryInfo(request, win::kHttpQueryStatusCode | win::kHttpQueryFlagNumber, &status,
                          &length, nullptr))
    return 0;
  return status < 400 ? 0 : static_cast<int>(status);
}
