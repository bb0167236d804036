/*
 * Opens a named source into a SourceText record, whether it is a web address to download, the
 * clipboard, standard input or a file on disk, then maps it read-only and decides its encoding.
 * OpenSourceText resets the record, chooses an opener by the form of the name, and sends every
 * later failure through Fail, which releases all through CloseSourceText and keeps only the error
 * code. A handle whose three file times all read as zero is first copied to a temporary file by
 * CopyToTempFile. Clipboard text skips mapping and detection: it is a heap copy already marked
 * Utf16Le. CloseSourceText frees data by unmapping or by HeapFree, depending on whether a file or
 * mapping is held, and deletes any temporary file.
 */
#include "input/input_sources.h"

#include <cstring>

#include "base/messages.h"
#include "base/module_state.h"
#include "base/paths.h"
#include "base/text.h"
#include "input/download.h"
#include "input/encoding_detection.h"
#include "input/pipe_copy.h"
#include "input/source_reports.h"
#include "input/text_decoding.h"
#include "platform/clipboard.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/host_api.h"
#include "platform/internet.h"
#include "platform/system.h"
#include "platform/wide_format.h"

namespace {

// Releases everything, leaves `code` in the record and returns it.
int Fail(SourceText* text, int32_t code) {
  // CloseSourceText resets the record but carries over its old error, so the code stored after it
  // is the one that survives.
  CloseSourceText(text);
  text->error = code;
  return code;
}

// ReadInformation zeroes the structure when it fails, so a handle whose information cannot be read
// also counts as having no times.
bool HasNoTimes(const win::FileInformation& information) {
  const win::FileTime* times[] = {&information.ftCreationTime, &information.ftLastAccessTime,
                                  &information.ftLastWriteTime};
  for (const win::FileTime* time : times)
    if (time->dwLowDateTime != 0 || time->dwHighDateTime != 0) return false;
  return true;
}

// On failure every field is zero, which the caller takes as no times and then as an empty source.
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
    // Stored as null rather than the invalid handle, because CloseSourceText only tests for null
    // before closing.
    text->file = nullptr;
    int32_t code = LastFailure();
    ReportWithText(text, u"Error opening \"%s\" :\r\n", text->name, code);
    return code;
  }
  return 0;
}

int OpenDownload(SourceText* text, const char16_t* url) {
  char16_t path[kPathCapacity];
  int result = DownloadToTempFile(url, path);
  // A body too large gets the dedicated report rather than the generic fetch message.
  if (result == win::kErrorFileTooLarge) {
    ReportTooBig(text);
    return result;
  }
  if (result != 0) {
    ReportWithText(text, u"Error fetching \"%s\" :\r\n", url, result);
    return result;
  }
  // Recording the path makes CloseSourceText delete the download later; if the copy fails, nothing
  // would remember the file, so it is deleted here.
  text->tempPath = CopyText(path);
  if (text->tempPath == nullptr) {
    win::DeleteFile(path);
    return NoMemoryFor(text, url);
  }
  return OpenForReading(text, path, win::kFileAttributeNormal);
}

// The clipboard's Unicode text, copied. Any failure gives kNoClipboardText
// and leaves `error` at 0: the clipboard has no code to keep.
int OpenClipboardText(SourceText* text) {
  const char16_t* failure = nullptr;
  const char16_t* locked = nullptr;
  // Failing here leaves error at 0 from the reset in OpenSourceText, since this path never calls
  // Fail.
  if (!win::OpenClipboard(PluginState.ConsoleWindow)) {
    if (Reporting(text)) ReportError(u"Can\u2019t open the clipboard\r\n");
    CloseSourceText(text);
    return ToInt(SourceResult::kNoClipboardText);
  }
  win::Handle block = win::GetClipboardData(win::kCfUnicodeText);
  if (block == nullptr) {
    failure = u"No text on the clipboard\r\n";
  } else if ((locked = static_cast<const char16_t*>(win::GlobalLock(block))) == nullptr) {
    failure = u"Can\u2019t get clipboard text data address\r\n";
  } else if (locked[0] == 0) {
    failure = u"No text on the clipboard\r\n";
  } else {
    // The copy keeps the terminator while size counts bytes without it: "ab" gives length 2, a
    // 6-byte buffer and a size of 4.
    size_t length = std::char_traits<char16_t>::length(locked);
    auto* copy = static_cast<char16_t*>(win::HeapAlloc((length + 1) * sizeof(char16_t)));
    if (copy == nullptr) {
      failure = u"Can\u2019t allocate buffer for clipboard data\r\n";
    } else {
      std::memcpy(copy, locked, (length + 1) * sizeof(char16_t));
      // With file and mapping both null, CloseSourceText frees this data with HeapFree instead of
      // unmapping it.
      text->data = reinterpret_cast<const uint8_t*>(copy);
      text->size = static_cast<uint32_t>(length * sizeof(char16_t));
      text->encoding = Utf16Le;
    }
  }
  // The block belongs to the clipboard: it is unlocked before the clipboard is closed and never
  // freed here.
  if (locked != nullptr) win::GlobalUnlock(block);
  win::CloseClipboard();
  if (failure == nullptr) return 0;
  if (Reporting(text)) ReportError(failure);
  CloseSourceText(text);
  return ToInt(SourceResult::kNoClipboardText);
}

int OpenStandardInput(SourceText* text) {
  // From here the handle is treated like any opened file: its information is read and, when its
  // times are all zero, it is copied.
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
  // A true name beginning "Volume{" and a hex digit is handed to PrefixDevicePath before it is
  // opened.
  if (std::char_traits<char16_t>::compare(path, u"Volume{", 7) == 0 && IsHexDigit(path[7]))
    PrefixDevicePath(path);
  // The name is replaced by the full path, so later reports show the path actually opened.
  win::HeapFree(text->name);
  text->name = CopyText(path);
  if (text->name == nullptr) return NoMemoryFor(text, path);
  return OpenForReading(text, path, 0);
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
  // Sizes of 0 map the whole file as it stands.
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

}  // namespace

int OpenSourceText(uint32_t options, SourceText* text, const char16_t* sourceName) {
  if (text == nullptr || sourceName == nullptr || sourceName[0] == 0)
    return ToInt(SourceResult::kBadArgument);
  *text = SourceText{};
  text->ansiCodePage = win::GetAnsiCodePage();
  FindCodePageTables(text->ansiCodePage, &text->ansiTable);
  text->options = options;
  text->replacement = 0xFFFD;
  text->name = CopyText(sourceName);
  if (text->name == nullptr) return Fail(text, NoMemoryFor(text, sourceName));

  int result;
  // Wildcards rule out a download, but CountWildcards counts none in an http or https name, so "?"
  // in a query still lets it be fetched.
  if (CountWildcards(sourceName) == 0 && QueryIsURL(sourceName) != 0) {
    result = OpenDownload(text, sourceName);
  } else if (EqualsIgnoreCase(sourceName, u"clip:")) {
    // Returns at once: the text is in memory with its encoding set, and any failure has already
    // closed the record.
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
    // The copy replaced the file, so its information is read again.
    information = ReadInformation(text->file);
  }
  if (information.nFileSizeHigh == 0 && information.nFileSizeLow == 0)
    return Fail(text, ToInt(SourceResult::kEmpty));  // the caller reports it
  if ((uint64_t{information.nFileSizeHigh} << 32 | information.nFileSizeLow) >
      win::LargestSourceSize()) {
    ReportTooBig(text);
    return Fail(text, win::kErrorFileTooLarge);
  }
  // Only the low 32 bits are kept, as size holds 32 bits.
  text->size = information.nFileSizeLow;
  if ((result = MapWholeFile(text)) != 0) return Fail(text, result);
  DetectTextEncoding(text);
  return 0;
}

int CloseSourceText(SourceText* text) {
  if (text == nullptr) return -1;
  if (text->data != nullptr) {
    // A file or mapping means the data is a view; otherwise it is the clipboard's heap copy.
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

int CountWildcards(const char16_t* name) {
  if (name == nullptr) return 0;
  // Only http and https are exempt; an ftp name with "?" still counts it.
  if (StartsWithIgnoreCase(name, u"http://") || StartsWithIgnoreCase(name, u"https://")) return 0;
  // The four characters looked at lie within 64 of "*": one test of a bit
  // passes over the rest, which is nearly every character of a name.
  constexpr uint64_t kLookedAt = uint64_t{1} << (u'*' - u'*') | uint64_t{1} << (u'?' - u'*') |
                                 uint64_t{1} << (u'[' - u'*') | uint64_t{1} << (u']' - u'*');
  int count = 0;
  bool inGroup = false;
  for (const char16_t* c = name; *c != 0; ++c) {
    // Unsigned subtraction wraps characters below "*" to large offsets, which the test skips; "["
    // (0x5B) gives offset 49.
    const uint32_t offset = static_cast<uint32_t>(*c) - u'*';
    if (offset >= 64 || (kLookedAt >> offset & 1) == 0) continue;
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
  // -10, -11 and -12 are the standard input, output and error handle values, resolved to the real
  // handles.
  if (number == -10 || number == -11 || number == -12)
    handle = win::GetStdHandle(static_cast<win::Dword>(number));
  if (handle == nullptr) return false;
  // Preset to all ones, so a call that succeeds yet leaves the mode untouched is not taken as a
  // console.
  win::Dword mode = 0xFFFFFFFFu;
  return win::GetConsoleMode(handle, &mode) && mode != 0xFFFFFFFFu;
}

int DescribeSourceError(char16_t* buffer, int32_t code) {
  if (buffer == nullptr) return -1;
  if (code == ToInt(SourceResult::kEmpty)) {
    BoundedFormat(buffer, kMessageCapacity, u"The file is empty.");
    return 0;
  }
  if (code == ToInt(SourceResult::kNoClipboardText)) {
    BoundedFormat(buffer, kMessageCapacity, u"No text on the clipboard");
    return 0;
  }
  // Downloads return HTTP statuses negated: -404 becomes "HTTP error 404:  Not found", and a
  // status absent from the table gets its number only.
  if (code >= -599 && code <= -400) {
    int length = BoundedFormat(buffer, kMessageCapacity, u"HTTP error %d", -code);
    for (const HttpStatusText& row : HttpStatusTexts)
      if (row.status == -code)
        BoundedFormat(buffer + length, kMessageCapacity - length, u":  %s", row.text);
    return 0;
  }
  // Codes 12000 to 12199 are described as errors of the internet module.
  bool internet = code >= 12000 && code <= 12199;
  return FormatSystemError(buffer, code, internet);
}
