#include "platform/output.h"

#include <windows.h>

namespace win {

namespace {

LPCWSTR Wide(const char16_t* text) { return reinterpret_cast<LPCWSTR>(text); }

}  // namespace

Bool MoveFileEx(const char16_t* from, const char16_t* to, Dword flags) {
  return ::MoveFileExW(Wide(from), Wide(to), flags);
}

int WideCharToMultiByte(unsigned codePage, const char16_t* text, int length, char* bytes,
                        int capacity) {
  return ::WideCharToMultiByte(codePage, 0, Wide(text), length, bytes, capacity, nullptr,
                               nullptr);
}

}  // namespace win
