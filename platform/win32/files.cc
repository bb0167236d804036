/*
 * Opens, closes and inspects files by path through the system's wide-character calls, passing
 * UTF-16 text by pointer cast alone.
 */
#include "platform/files.h"

#include "platform/win32/windows_api.h"

namespace win {

namespace {

const wchar_t* W(const char16_t* s) { return reinterpret_cast<const wchar_t*>(s); }

}  // namespace

Handle CreateFile(const char16_t* path, Dword access, Dword share, Dword disposition,
                  Dword attributes) {
  return ::CreateFileW(W(path), access, share, nullptr, disposition, attributes, nullptr);
}

Bool CloseHandle(Handle handle) { return ::CloseHandle(handle); }

Dword GetFileAttributes(const char16_t* path) { return ::GetFileAttributesW(W(path)); }

Dword GetFullPathName(const char16_t* name, char16_t* buffer, Dword capacity) {
  // Takes the buffer before its capacity, unlike the system call, and does not ask where the
  // name's final part begins.
  return ::GetFullPathNameW(W(name), capacity, reinterpret_cast<wchar_t*>(buffer), nullptr);
}

}  // namespace win
