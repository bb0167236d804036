/*
 * Wraps the system's wide-character calls for the output side: a handle's file type and final
 * path, moving and replacing files, and converting UTF-16 text to a code page.
 */
#include "platform/output.h"

#include "platform/win32/windows_api.h"

namespace win {

namespace {

const wchar_t* W(const char16_t* s) { return reinterpret_cast<const wchar_t*>(s); }
wchar_t* W(char16_t* s) { return reinterpret_cast<wchar_t*>(s); }

}  // namespace

Dword GetFileType(Handle file) { return ::GetFileType(file); }

Dword GetFinalPathNameByHandle(Handle file, char16_t* buffer, Dword capacity) {
  // Flags 0 ask for the normalized path; the result is its length, or the size needed when
  // `capacity` is too small.
  return ::GetFinalPathNameByHandleW(file, W(buffer), capacity, 0);
}

Bool MoveFileEx(const char16_t* from, const char16_t* to, Dword flags) {
  return ::MoveFileExW(W(from), W(to), flags);
}

Bool ReplaceFile(const char16_t* replaced, const char16_t* replacement) {
  return ::ReplaceFileW(W(replaced), W(replacement), nullptr, 0, nullptr, nullptr);
}

int WideCharToMultiByte(unsigned codePage, const char16_t* text, int length, char* bytes,
                        int capacity) {
  return ::WideCharToMultiByte(codePage, 0, W(text), length, bytes, capacity, nullptr, nullptr);
}

}  // namespace win
