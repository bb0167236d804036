// Files, file mapping and temporary files. Paths are UTF-16.
#pragma once

#include "platform/types.h"

namespace win {

constexpr Dword kGenericRead = 0x80000000u;
constexpr Dword kGenericWrite = 0x40000000u;
constexpr Dword kFileShareRead = 0x1;
constexpr Dword kFileShareWrite = 0x2;
constexpr Dword kCreateNew = 1;
constexpr Dword kCreateAlways = 2;
constexpr Dword kOpenExisting = 3;
constexpr Dword kFileAttributeNormal = 0x80;

// CreateFileW. The name "conout$" (any case) opens the console screen buffer.
// Returns InvalidHandle() on failure, with the error code set.
Handle CreateFile(const char16_t* path, Dword access, Dword share, Dword disposition,
                  Dword attributes);
Bool CloseHandle(Handle handle);

}  // namespace win

namespace win {

constexpr Dword kInvalidFileAttributes = 0xFFFFFFFFu;
constexpr Dword kFileAttributeDirectory = 0x10;

// GetFileAttributesW: kInvalidFileAttributes when the path does not exist.
Dword GetFileAttributes(const char16_t* path);

// GetFullPathNameW: the absolute, normalised form of `name` (which need not
// exist). Returns its length, or 0 on failure (buffer empty).
Dword GetFullPathName(const char16_t* name, char16_t* buffer, Dword capacity);

}  // namespace win
