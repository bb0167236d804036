#include "input/input_sources.h"

#include <cstring>

#include "base/messages.h"
#include "base/module_state.h"
#include "base/paths.h"
#include "base/text.h"
#include "input/encoding_detection.h"
#include "input/text_decoding.h"
#include "platform/clipboard.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/host_api.h"
#include "platform/internet.h"
#include "platform/system.h"
#include "platform/wide_format.h"

const HttpStatusText HttpStatusTexts[kHttpStatusTextCount] = {
    {400, u"Bad request"},    {401, u"Unauthorized"},        {402, u"Payment required"},
    {403, u"Forbidden"},      {404, u"Not found"},           {408, u"Request timeout"},
    {500, u"Internal error"}, {503, u"Service unavailable"},
};

namespace {

constexpr win::Dword kBlockSize = 8192;
constexpr win::Dword kErrorGenFailure = 31;

// The calling step's error code. A failed call always yields a failure,
// even if the system left no code.
int32_t LastFailure() {
  win::Dword code = win::GetLastError();
  return static_cast<int32_t>(code != 0 ? code : kErrorGenFailure);
}

size_t TextLength(const char16_t* text) { return std::char_traits<char16_t>::length(text); }

char16_t* CopyText(const char16_t* text) {
  size_t bytes = (TextLength(text) + 1) * sizeof(char16_t);
  auto* copy = static_cast<char16_t*>(win::HeapAlloc(bytes));
  if (copy != nullptr) std::memcpy(copy, text, bytes);
  return copy;
}

bool Reporting(const SourceText* text) { return (text->options & ReportErrors) != 0; }

// The message line with `subject`, then the code's text on a line of its own.
void ReportWithText(const SourceText* text, const char16_t* message, const char16_t* subject,
                    int32_t code) {
  if (!Reporting(text)) return;
  char16_t description[kMessageCapacity];
  DescribeSourceError(description, code);
  ReportError(message, subject);
  Qprintf(StandardError(), u"   %s\r\n", description);
}

// Releases everything, leaves `code` in the record and returns it.
int Fail(SourceText* text, int32_t code) {
  CloseSourceText(text);
  text->error = code;
  return code;
}

bool HasNoTimes(const win::FileInformation& information) {
  const win::FileTime* times[] = {&information.ftCreationTime, &information.ftLastAccessTime,
                                  &information.ftLastWriteTime};
  for (const win::FileTime* time : times)
    if (time->dwLowDateTime != 0 || time->dwHighDateTime != 0) return false;
  return true;
}

win::FileInformation ReadInformation(win::Handle file) {
  win::FileInformation information{};
  if (!win::GetFileInformationByHandle(file, &information)) information = {};
  return information;
}

// Opens `path` as the text's file; a failure is reported with the text's name.
int OpenForReading(SourceText* text, const char16_t* path, win::Dword attributes) {
  text->file =
      win::CreateFile(path, win::kGenericRead, win::kFileShareRead, win::kOpenExisting, attributes);
  if (text->file == win::InvalidHandle()) {
    text->file = nullptr;
    int32_t code = LastFailure();
    ReportWithText(text, u"Error opening \"%s\" :\r\n", text->name, code);
    return code;
  }
  return 0;
}

// A copy of a name could not be made: said as the open's failure, so that
// the command that fails for it does not fail without a word.
int32_t NoMemoryFor(const SourceText* text, const char16_t* subject) {
  ReportWithText(text, u"Error opening \"%s\" :\r\n", subject, win::kErrorNotEnoughMemory);
  return win::kErrorNotEnoughMemory;
}

void ReportTooBig(const SourceText* text) {
  if (Reporting(text)) ReportError(u"File is way too big!\r\n");
}

int OpenDownload(SourceText* text, const char16_t* url) {
  char16_t path[kPathCapacity];
  int result = DownloadToTempFile(url, path);
  if (result == win::kErrorFileTooLarge) {
    ReportTooBig(text);
    return result;
  }
  if (result != 0) {
    ReportWithText(text, u"Error fetching \"%s\" :\r\n", url, result);
    return result;
  }
  text->tempPath = CopyText(path);
  if (text->tempPath == nullptr) {
    win::DeleteFile(path);
    return NoMemoryFor(text, url);
  }
  return OpenForReading(text, path, win::kFileAttributeNormal);
}

// The clipboard's Unicode text, copied. Any failure gives -1 and leaves
// `error` at 0.
int OpenClipboardText(SourceText* text) {
  const char16_t* failure = nullptr;
  const char16_t* locked = nullptr;
  if (!win::OpenClipboard(PluginState.ConsoleWindow)) {
    if (Reporting(text)) ReportError(u"Can\u2019t open the clipboard\r\n");
    CloseSourceText(text);
    return -1;
  }
  win::Handle block = win::GetClipboardData(win::kCfUnicodeText);
  if (block == nullptr) {
    failure = u"No text on the clipboard\r\n";
  } else if ((locked = static_cast<const char16_t*>(win::GlobalLock(block))) == nullptr) {
    failure = u"Can\u2019t get clipboard text data address\r\n";
  } else if (locked[0] == 0) {
    failure = u"No text on the clipboard\r\n";
  } else {
    size_t length = TextLength(locked);
    auto* copy = static_cast<char16_t*>(win::HeapAlloc((length + 1) * sizeof(char16_t)));
    if (copy == nullptr) {
      failure = u"Can\u2019t allocate buffer for clipboard data\r\n";
    } else {
      std::memcpy(copy, locked, (length + 1) * sizeof(char16_t));
      text->data = reinterpret_cast<const uint8_t*>(copy);
      text->size = static_cast<uint32_t>(length * sizeof(char16_t));
      text->encoding = Utf16Le;
    }
  }
  if (locked != nullptr) win::GlobalUnlock(block);
  win::CloseClipboard();
  if (failure == nullptr) return 0;
  if (Reporting(text)) ReportError(failure);
  CloseSourceText(text);
  return -1;
}

int OpenStandardInput(SourceText* text) {
  text->file = win::GetStdHandle(win::kStdInput);
  // Straight to the console: the prompt must be seen even when the shell's
  // output is redirected.
  if (IsConsoleHandle(text->file))
    win::WriteConsoleDirect(u"Reading text from the console: (^Z ends)\r\n");
  return 0;
}

int OpenNamedFile(SourceText* text, const char16_t* sourceName) {
  char16_t path[kPathCapacity];
  path[0] = 0;
  // A name the host cannot make whole is never opened as some other file.
  if (QueryTrueName(sourceName, path) != 0 || path[0] == 0) {
    ReportWithText(text, u"Error opening \"%s\" :\r\n", sourceName, win::kErrorInvalidName);
    return win::kErrorInvalidName;
  }
  if (std::char_traits<char16_t>::compare(path, u"Volume{", 7) == 0 && IsHexDigit(path[7]))
    PrefixDevicePath(path);
  win::HeapFree(text->name);
  text->name = CopyText(path);
  if (text->name == nullptr) return NoMemoryFor(text, path);
  return OpenForReading(text, path, 0);
}

// Creates the copy's file in the temporary directory without following or
// truncating anything that already has its name: another user may have
// planted a link there. When the name is taken, the copy goes to a fresh
// unique temporary file instead. `path` receives the name used.
win::Handle CreateCopyFile(char16_t* path) {
  constexpr win::Dword kAccess = win::kGenericRead | win::kGenericWrite;
  constexpr win::Dword kFlags = win::kFileAttributeNormal | win::kFileFlagOpenReparsePoint;
  char16_t directory[kPathCapacity];
  char16_t name[64];
  if (win::GetTempPath(kPathCapacity, directory) == 0) return win::InvalidHandle();
  std::char_traits<char16_t>::copy(path, directory, TextLength(directory) + 1);
  BoundedFormat(name, 64, u"%s-%04x.tmp", kPluginName, win::GetCurrentProcessId());
  AppendPathPart(path, name);
  win::Handle file = win::CreateFile(path, kAccess, win::kFileShareRead, win::kCreateNew, kFlags);
  if (file != win::InvalidHandle()) return file;
  win::Dword error = win::GetLastError();
  if (error != win::kErrorFileExists && error != win::kErrorAlreadyExists) return file;
  if (win::GetTempFileName(directory, u"MMF", 0, path) == 0) return win::InvalidHandle();
  file = win::CreateFile(path, kAccess, win::kFileShareRead, win::kOpenExisting, kFlags);
  if (file == win::InvalidHandle()) {
    error = win::GetLastError();
    win::DeleteFile(path);
    win::SetLastError(error);
  }
  return file;
}

// A console line of Ctrl+Z alone, with or without its line end. The
// system's console reads it as nothing; Wine's hands over these bytes.
bool IsCtrlZLine(const uint8_t* bytes, win::Dword length) {
  constexpr uint8_t kCtrlZ = 0x1A;
  if (length == 0 || bytes[0] != kCtrlZ) return false;
  return length == 1 || (length == 2 && bytes[1] == '\n') ||
         (length == 3 && bytes[1] == '\r' && bytes[2] == '\n');
}

// Copies `file` block by block into `copy` until a read gives nothing or
// fails, or, from a console, a line of Ctrl+Z alone comes; each ends the
// input. Returns 0, the code of a failed write, or kErrorFileTooLarge as soon
// as the copy would grow past the largest source, so that an endless input
// cannot fill the disk.
int32_t CopyBlocks(win::Handle file, win::Handle copy, uint8_t* buffer, bool console) {
  const uint64_t largest = win::LargestSourceSize();
  uint64_t total = 0;
  for (;;) {
    win::Dword read = 0;
    if (!win::ReadFile(file, buffer, kBlockSize, &read) || read == 0) return 0;
    if (console && IsCtrlZLine(buffer, read)) return 0;
    total += read;
    if (total > largest) return win::kErrorFileTooLarge;
    win::Dword written = 0;
    if (!win::WriteFile(copy, buffer, read, &written)) return LastFailure();
  }
}

// Copies the input to a new temporary file, which then takes its place.
int32_t CopyIntoNewFile(SourceText* text, uint8_t* buffer, bool console) {
  char16_t path[kPathCapacity];
  win::Handle copy = CreateCopyFile(path);
  if (copy == win::InvalidHandle()) {
    int32_t code = LastFailure();
    if (Reporting(text)) ReportError(u"Can\u2019t create temp file for pipe copy\n");
    return code;
  }
  text->tempPath = CopyText(path);
  if (text->tempPath == nullptr) {
    win::CloseHandle(copy);
    win::DeleteFile(path);
    return NoMemoryFor(text, text->name);
  }
  int32_t result = CopyBlocks(text->file, copy, buffer, console);
  if (result == win::kErrorFileTooLarge) {
    ReportTooBig(text);
    win::CloseHandle(copy);
    return result;
  }
  if (result != 0) {
    ReportWithText(text, u"Error writing temp file \"%s\" :\r\n", text->tempPath, result);
    win::CloseHandle(copy);
    return result;
  }
  if (!console) win::CloseHandle(text->file);
  text->file = copy;
  win::FlushFileBuffers(copy);
  win::SetFilePointer(copy, 0, nullptr, win::kFileBegin);
  return 0;
}

// A download whose file information cannot be read is copied too: its file
// goes once the copy has taken its place, or stays the record's after a
// failure while the copy goes, so that no temporary file is left either way.
int32_t CopyInto(SourceText* text, uint8_t* buffer, bool console) {
  char16_t* previous = text->tempPath;
  text->tempPath = nullptr;
  int32_t result = CopyIntoNewFile(text, buffer, console);
  if (previous == nullptr) return result;
  if (result == 0) {
    win::DeleteFile(previous);
    win::HeapFree(previous);
    return 0;
  }
  if (text->tempPath != nullptr) {
    win::DeleteFile(text->tempPath);
    win::HeapFree(text->tempPath);
  }
  text->tempPath = previous;
  return result;
}

// A pipe, console or device has no times: its bytes are read from a copy.
int CopyToTempFile(SourceText* text) {
  bool console = IsConsoleHandle(text->file);
  int32_t result;
  auto* buffer = static_cast<uint8_t*>(win::HeapAlloc(kBlockSize));
  if (buffer == nullptr) {
    if (Reporting(text)) ReportError(u"Can\u2019t allocate buffer for copy\n");
    result = win::kErrorNotEnoughMemory;
  } else {
    result = CopyInto(text, buffer, console);
    win::HeapFree(buffer);
  }
  if (result != 0 && console) text->file = nullptr;  // the console stays open
  return result;
}

// Reports `message` with the code's text in it; returns the code.
int32_t ReportInline(const SourceText* text, const char16_t* message, int32_t code) {
  if (Reporting(text)) {
    char16_t description[kMessageCapacity];
    DescribeSourceError(description, code);
    ReportError(message, description);
  }
  return code;
}

int MapWholeFile(SourceText* text) {
  text->mapping = win::CreateFileMapping(text->file, win::kPageReadOnly, 0, 0);
  if (text->mapping == nullptr)
    return ReportInline(text, u"Error mapping file: %s\r\n", LastFailure());
  // Exactly the size read before: a file cut short in between gives no view,
  // instead of one that ends before the reader stops.
  const void* view = win::MapViewOfFile(text->mapping, win::kFileMapRead, 0, 0, text->size);
  if (view == nullptr)
    return ReportInline(text, u"Error mapping view of file: %s\r\n", LastFailure());
  text->data = static_cast<const uint8_t*>(view);
  return 0;
}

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
    uint8_t block[kBlockSize];
    for (;;) {
      win::Dword read = 0;
      if (!win::InternetReadFile(request_, block, kBlockSize, &read)) return LastFailure();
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

int OpenSourceText(uint32_t options, SourceText* text, const char16_t* sourceName) {
  if (text == nullptr || sourceName == nullptr || sourceName[0] == 0) return -1;
  *text = SourceText{};
  text->ansiCodePage = win::GetAnsiCodePage();
  FindCodePageTables(text->ansiCodePage, &text->ansiTable);
  text->options = options;
  text->replacement = 0xFFFD;
  text->name = CopyText(sourceName);
  if (text->name == nullptr) return Fail(text, NoMemoryFor(text, sourceName));

  int result;
  if (CountWildcards(sourceName) == 0 && QueryIsURL(sourceName) != 0) {
    result = OpenDownload(text, sourceName);
  } else if (EqualsIgnoreCase(sourceName, u"clip:")) {
    return OpenClipboardText(text);
  } else if (std::char_traits<char16_t>::compare(sourceName, u"-", 2) == 0) {
    result = OpenStandardInput(text);
  } else {
    result = OpenNamedFile(text, sourceName);
  }
  if (result != 0) return Fail(text, result);

  win::FileInformation information = ReadInformation(text->file);
  if (HasNoTimes(information)) {
    if ((result = CopyToTempFile(text)) != 0) return Fail(text, result);
    information = ReadInformation(text->file);
  }
  if (information.nFileSizeHigh == 0 && information.nFileSizeLow == 0)
    return Fail(text, ToInt(SourceResult::kEmpty));  // the caller reports it
  if ((uint64_t{information.nFileSizeHigh} << 32 | information.nFileSizeLow) >
      win::LargestSourceSize()) {
    ReportTooBig(text);
    return Fail(text, win::kErrorFileTooLarge);
  }
  text->size = information.nFileSizeLow;
  if ((result = MapWholeFile(text)) != 0) return Fail(text, result);
  DetectTextEncoding(text);
  return 0;
}

int CloseSourceText(SourceText* text) {
  if (text == nullptr) return -1;
  if (text->data != nullptr) {
    if (text->file != nullptr || text->mapping != nullptr)
      win::UnmapViewOfFile(text->data);
    else
      win::HeapFree(const_cast<uint8_t*>(text->data));
  }
  if (text->mapping != nullptr) win::CloseHandle(text->mapping);
  if (text->file != nullptr) win::CloseHandle(text->file);
  if (text->tempPath != nullptr) {
    win::DeleteFile(text->tempPath);
    win::HeapFree(text->tempPath);
  }
  win::HeapFree(text->name);
  int32_t error = text->error;
  *text = SourceText{};
  text->error = error;
  return 0;
}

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

int CountWildcards(const char16_t* name) {
  if (name == nullptr) return 0;
  if (StartsWithIgnoreCase(name, u"http://") || StartsWithIgnoreCase(name, u"https://")) return 0;
  int count = 0;
  bool inGroup = false;
  for (const char16_t* c = name; *c != 0; ++c) {
    if (*c == u'*' || *c == u'?') {
      ++count;
    } else if (*c == u'[') {
      inGroup = true;
    } else if (*c == u']' && inGroup) {
      ++count;
      inGroup = false;
    }
  }
  return count;
}

bool IsConsoleHandle(win::Handle handle) {
  intptr_t number = reinterpret_cast<intptr_t>(handle);
  if (number == -10 || number == -11 || number == -12)
    handle = win::GetStdHandle(static_cast<win::Dword>(number));
  if (handle == nullptr) return false;
  win::Dword mode = 0xFFFFFFFFu;
  return win::GetConsoleMode(handle, &mode) && mode != 0xFFFFFFFFu;
}

int DescribeSourceError(char16_t* buffer, int32_t code) {
  if (buffer == nullptr) return -1;
  if (code == ToInt(SourceResult::kEmpty)) {
    BoundedFormat(buffer, kMessageCapacity, u"The file is empty.");
    return 0;
  }
  if (code >= -599 && code <= -400) {
    int length = BoundedFormat(buffer, kMessageCapacity, u"HTTP error %d", -code);
    for (const HttpStatusText& row : HttpStatusTexts)
      if (row.status == -code)
        BoundedFormat(buffer + length, kMessageCapacity - length, u":  %s", row.text);
    return 0;
  }
  bool internet = code >= 12000 && code <= 12199;
  return FormatSystemError(buffer, code, internet);
}
