#include "platform/output.h"

#include <windows.h>

namespace win {

namespace {

LPCWSTR Wide(const char16_t* text) { return reinterpret_cast<LPCWSTR>(text); }

}  // namespace

Bool WriteFile(Handle file, const void* bytes, Dword length, Dword* written) {
  DWORD done = 0;
  BOOL ok = ::WriteFile(file, bytes, length, &done, nullptr);
  if (written != nullptr) *written = done;
  return ok;
}

Bool FlushFileBuffers(Handle file) { return ::FlushFileBuffers(file); }

Bool MoveFileEx(const char16_t* from, const char16_t* to, Dword flags) {
  return ::MoveFileExW(Wide(from), Wide(to), flags);
}

Bool DeleteFile(const char16_t* path) { return ::DeleteFileW(Wide(path)); }

int WideCharToMultiByte(unsigned codePage, const char16_t* text, int length, char* bytes,
                        int capacity) {
  return ::WideCharToMultiByte(codePage, 0, Wide(text), length, bytes, capacity, nullptr,
                               nullptr);
}

}  // namespace win
