// Reading, writing and mapping files, file information and temporary files:
// the system's own calls.
#include <windows.h>

#include "platform/files.h"

#undef CreateFileMapping
#undef DeleteFile
#undef GetTempFileName
#undef GetTempPath

namespace win {

namespace {

// char16_t and wchar_t are both 16-bit UTF-16 units on this platform, so the text is passed
// through without conversion.
const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }
wchar_t* Wide(char16_t* text) { return reinterpret_cast<wchar_t*>(text); }

// Copies the two 32-bit halves, low then high, so the 64-bit count of 100-nanosecond intervals is
// kept whole.
FileTime Convert(const FILETIME& time) { return {time.dwLowDateTime, time.dwHighDateTime}; }

}  // namespace

Bool ReadFile(Handle file, void* buffer, Dword toRead, Dword* read) {
  // Starts at 0 so a caller's count reads 0 when the read fails; the null overlapped argument
  // makes the call synchronous.
  DWORD count = 0;
  BOOL ok = ::ReadFile(file, buffer, toRead, &count, nullptr);
  if (read != nullptr) *read = count;
  return ok;
}

Bool WriteFile(Handle file, const void* buffer, Dword toWrite, Dword* written) {
  DWORD count = 0;
  BOOL ok = ::WriteFile(file, buffer, toWrite, &count, nullptr);
  if (written != nullptr) *written = count;
  return ok;
}

Bool FlushFileBuffers(Handle file) { return ::FlushFileBuffers(file); }

// `*high` holds the upper 32 bits of the distance going in and the upper 32 bits of the new
// position coming out; with `high` null, only a signed 32-bit move is possible. Example: distance
// 0x10 with `*high` 1 moves to 0x1'0000'0010.
Dword SetFilePointer(Handle file, int32_t distance, int32_t* high, Dword method) {
  LONG highPart = high != nullptr ? *high : 0;
  DWORD low = ::SetFilePointer(file, distance, high != nullptr ? &highPart : nullptr, method);
  if (high != nullptr) *high = highPart;
  return low;
}

Bool GetFileInformationByHandle(Handle file, FileInformation* information) {
  BY_HANDLE_FILE_INFORMATION system{};
  // A null `information` fails before any system call, and `*information` is written only on
  // success.
  if (information == nullptr || !::GetFileInformationByHandle(file, &system)) return 0;
  *information = FileInformation{system.dwFileAttributes,
                                 Convert(system.ftCreationTime),
                                 Convert(system.ftLastAccessTime),
                                 Convert(system.ftLastWriteTime),
                                 system.dwVolumeSerialNumber,
                                 system.nFileSizeHigh,
                                 system.nFileSizeLow,
                                 system.nNumberOfLinks,
                                 system.nFileIndexHigh,
                                 system.nFileIndexLow};
  return 1;
}

// The mapping is unnamed and has default security; sizes 0 and 0 make it as large as the file.
Handle CreateFileMapping(Handle file, Dword protect, Dword sizeHigh, Dword sizeLow) {
  return ::CreateFileMappingW(file, nullptr, protect, sizeHigh, sizeLow, nullptr);
}

const void* MapViewOfFile(Handle mapping, Dword access, Dword offsetHigh, Dword offsetLow,
                          size_t bytes) {
  return ::MapViewOfFile(mapping, access, offsetHigh, offsetLow, bytes);
}

Bool UnmapViewOfFile(const void* view) { return ::UnmapViewOfFile(view); }

Dword GetTempPath(Dword capacity, char16_t* buffer) {
  return ::GetTempPathW(capacity, Wide(buffer));
}

unsigned GetTempFileName(const char16_t* directory, const char16_t* prefix, unsigned unique,
                         char16_t* buffer) {
  // With `unique` 0, the system picks a number and creates the empty file; otherwise it only forms
  // the name.
  return ::GetTempFileNameW(Wide(directory), Wide(prefix), unique, Wide(buffer));
}

Bool DeleteFile(const char16_t* path) { return ::DeleteFileW(Wide(path)); }

uint64_t LargestSourceSize() { return kLargestSourceSize; }

Dword SourceDeadlineMs() { return kSourceDeadlineMs; }

}  // namespace win
