#include "input/pipe_copy.h"

#include <string>

#include "base/messages.h"
#include "base/module_state.h"
#include "base/paths.h"
#include "input/input_sources.h"
#include "input/source_reports.h"
#include "platform/files.h"
#include "platform/system.h"
#include "platform/wide_format.h"

namespace {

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
  std::char_traits<char16_t>::copy(path, directory,
                                   std::char_traits<char16_t>::length(directory) + 1);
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
    if (!win::ReadFile(file, buffer, kTransferBlockSize, &read) || read == 0) return 0;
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

}  // namespace

int CopyToTempFile(SourceText* text) {
  bool console = IsConsoleHandle(text->file);
  int32_t result;
  auto* buffer = static_cast<uint8_t*>(win::HeapAlloc(kTransferBlockSize));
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
