#include "files/output_file.h"

#include <cstring>
#include <string>

#include "base/memory.h"
#include "base/results.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/output.h"
#include "platform/system.h"
#include "platform/wide_format.h"

namespace {

// Attempts at a free name for the new file before giving up.
constexpr unsigned kWorkNameAttempts = 100;

int32_t LastErrorOr(int32_t fallback) {
  win::Dword code = win::GetLastError();
  return code != 0 ? static_cast<int32_t>(code) : fallback;
}

char16_t* CopyText(const char16_t* text, size_t extra) {
  size_t length = std::char_traits<char16_t>::length(text);
  char16_t* copy = AllocateZeroed<char16_t>(length + extra + 1);
  if (copy != nullptr) std::char_traits<char16_t>::copy(copy, text, length + 1);
  return copy;
}

void FreeOutputFile(OutputFile* out) {
  FreeMemory(out->targetPath);
  FreeMemory(out->workPath);
  FreeMemory(out);
}

// Creates the new file next to the target, under a name nobody uses yet.
bool CreateWorkFile(OutputFile* out, const char16_t* path) {
  constexpr size_t kSuffixCapacity = 32;
  out->targetPath = CopyText(path, 0);
  out->workPath = CopyText(path, kSuffixCapacity);
  if (out->targetPath == nullptr || out->workPath == nullptr) {
    win::SetLastError(win::kErrorNotEnoughMemory);
    return false;
  }
  char16_t* suffix = out->workPath + std::char_traits<char16_t>::length(path);
  for (unsigned attempt = 0; attempt < kWorkNameAttempts; ++attempt) {
    BoundedFormat(suffix, kSuffixCapacity, u".%04x-%u.tmp", win::GetCurrentProcessId(), attempt);
    out->handle = win::CreateFile(out->workPath, win::kGenericRead | win::kGenericWrite,
                                  win::kFileShareRead, win::kCreateNew, win::kFileAttributeNormal);
    if (win::IsUsableHandle(out->handle)) return true;
    win::Dword error = win::GetLastError();
    if (error != win::kErrorFileExists && error != win::kErrorAlreadyExists) return false;
  }
  return false;
}

// An existing target must be writable now, so that a target we could never
// replace fails at opening, as writing it in place would. A device or a pipe
// cannot be replaced by a file: it is written where it stands. A file is
// replaced where its links lead, so that a link keeps its meaning.
bool OpenTarget(OutputFile* out, const char16_t* path) {
  win::Handle probe =
      win::CreateFile(path, win::kGenericRead | win::kGenericWrite, win::kFileShareRead,
                      win::kOpenExisting, win::kFileAttributeNormal);
  if (!win::IsUsableHandle(probe))
    return win::GetLastError() == win::kErrorFileNotFound && CreateWorkFile(out, path);
  win::Dword type = win::GetFileType(probe);
  if (type == win::kFileTypeChar || type == win::kFileTypePipe) {
    out->handle = probe;
    return true;
  }
  win::FileInformation information{};
  out->replaces = true;
  out->inPlace =
      win::GetFileInformationByHandle(probe, &information) != 0 && information.nNumberOfLinks > 1;
  constexpr auto kCapacity = static_cast<win::Dword>(kPathCapacity);
  MemoryBlock<char16_t> finalPath(AllocateZeroed<char16_t>(kCapacity));
  win::Dword length =
      finalPath == nullptr ? 0 : win::GetFinalPathNameByHandle(probe, finalPath.get(), kCapacity);
  win::CloseHandle(probe);
  return CreateWorkFile(out, length > 0 && length < kCapacity ? finalPath.get() : path);
}

// Copies the complete new file into its target, which keeps its identity and
// so its other links. Sets `*begun` once the target was cut to be written.
int32_t CopyIntoTarget(OutputFile* out, bool* begun) {
  *begun = false;
  if (win::SetFilePointer(out->handle, 0, nullptr, win::kFileBegin) == win::kInvalidSetFilePointer)
    return LastErrorOr(win::kErrorWriteFault);
  win::Handle target = win::CreateFile(out->targetPath, win::kGenericWrite, win::kFileShareRead,
                                       win::kCreateAlways, win::kFileAttributeNormal);
  if (!win::IsUsableHandle(target)) return LastErrorOr(win::kErrorWriteFault);
  *begun = true;
  int32_t result = 0;
  for (;;) {
    win::Dword read = 0;
    if (!win::ReadFile(out->handle, out->bytes, kOutputByteCapacity, &read)) {
      result = LastErrorOr(win::kErrorWriteFault);
      break;
    }
    if (read == 0) break;
    win::Dword written = 0;
    if (!win::WriteFile(target, out->bytes, read, &written) || written != read) {
      result = LastErrorOr(win::kErrorWriteFault);
      break;
    }
  }
  if (result == 0 && !win::FlushFileBuffers(target)) result = LastErrorOr(win::kErrorWriteFault);
  win::CloseHandle(target);
  return result;
}

// Puts the complete new file in the target's place; after a failure the
// new file goes, unless the target was already being written over.
int32_t PlaceWorkFile(OutputFile* out) {
  bool begun = false;
  int32_t result = 0;
  if (out->inPlace) result = CopyIntoTarget(out, &begun);
  win::CloseHandle(out->handle);
  if (out->inPlace) {
    if (result == 0 || !begun) win::DeleteFile(out->workPath);
    return result;
  }
  bool placed = out->replaces ? win::ReplaceFile(out->targetPath, out->workPath) != 0
                              : win::MoveFileEx(out->workPath, out->targetPath,
                                                win::kMoveFileReplaceExisting) != 0;
  if (!placed) {
    result = LastErrorOr(win::kErrorWriteFault);
    win::DeleteFile(out->workPath);
  }
  return result;
}

}  // namespace

OutputFile* OpenOutputFile(const char16_t* path) {
  if (path == nullptr || path[0] == 0) {
    win::SetLastError(win::kErrorInvalidData);
    return nullptr;
  }
  OutputFile* out = AllocateZeroed<OutputFile>();
  if (out == nullptr) {
    win::SetLastError(win::kErrorNotEnoughMemory);
    return nullptr;
  }
  if (path[0] == u'-' && path[1] == 0) {
    out->handle = win::GetStdHandle(win::kStdOutput);
    out->isStandardOutput = true;
    if (win::IsUsableHandle(out->handle)) return out;
  } else if (OpenTarget(out, path)) {
    return out;
  }
  win::Dword error = win::GetLastError();
  FreeOutputFile(out);
  win::SetLastError(error);
  return nullptr;
}

int32_t FlushOutputFile(OutputFile* out) {
  if (out == nullptr) return -1;
  if (out->count == 0) return 0;
  int32_t result = 0;
  int length = win::WideCharToMultiByte(win::kCodePageUtf8, out->text, static_cast<int>(out->count),
                                        out->bytes, static_cast<int>(kOutputByteCapacity));
  if (length <= 0) {
    result = LastErrorOr(win::kErrorInvalidData);
  } else {
    win::Dword written = 0;
    if (!win::WriteFile(out->handle, out->bytes, static_cast<win::Dword>(length), &written))
      result = LastErrorOr(win::kErrorWriteFault);
    else if (written != static_cast<win::Dword>(length))
      result = win::kErrorWriteFault;
  }
  if (result != 0) {
    if (out->failure == 0) out->failure = result;
    return result;
  }
  out->count = 0;
  out->text[0] = 0;
  return 0;
}

int32_t WriteOutputText(OutputFile* out, const char16_t* text) {
  if (out == nullptr || text == nullptr) return -1;
  size_t length = std::char_traits<char16_t>::length(text);
  if (out->count + length >= kOutputTextCapacity) {
    int32_t result = FlushOutputFile(out);
    if (result != 0) return result;
  }
  constexpr size_t kSlice = kOutputTextCapacity / 8 * 7;
  while (length >= kOutputTextCapacity) {
    size_t slice = kSlice;
    // A pair's first half stays with its second half for the next slice.
    if (text[slice - 1] >= 0xD800 && text[slice - 1] <= 0xDBFF && text[slice] >= 0xDC00 &&
        text[slice] <= 0xDFFF)
      --slice;
    std::char_traits<char16_t>::copy(out->text, text, slice);
    out->count = static_cast<uint32_t>(slice);
    int32_t result = FlushOutputFile(out);
    if (result != 0) return result;
    text += slice;
    length -= slice;
  }
  std::char_traits<char16_t>::copy(out->text + out->count, text, length);
  out->count += static_cast<uint32_t>(length);
  out->text[out->count] = 0;
  return 0;
}

int32_t CloseOutputFile(OutputFile* out) {
  if (out == nullptr) return -1;
  int32_t result = FlushOutputFile(out);
  if (result == 0) result = out->failure;
  if (out->workPath != nullptr) {
    // The new text reaches the disk before it takes the old file's name, so
    // that even a crash leaves the old file or the whole new one. Whether the
    // rename itself is on the disk yet does not matter for that.
    if (result == 0 && !win::FlushFileBuffers(out->handle))
      result = LastErrorOr(win::kErrorWriteFault);
    if (result == 0) {
      result = PlaceWorkFile(out);
    } else {
      win::CloseHandle(out->handle);
      win::DeleteFile(out->workPath);
    }
  } else if (!out->isStandardOutput) {
    win::CloseHandle(out->handle);
  }
  FreeOutputFile(out);
  return result;
}
