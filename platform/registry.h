// The registry: keys and values under the current user's hive. Results are
// system error codes (0 for success), as the registry calls return them.
#pragma once

#include "platform/types.h"

namespace win {

// HKEY_CURRENT_USER.
inline Handle CurrentUserKey() {
  return reinterpret_cast<Handle>(static_cast<uintptr_t>(0x80000001u));
}

constexpr Dword kKeyRead = 0x20019;
constexpr Dword kKeySetValue = 0x0002;
constexpr Dword kKeyCreateSubKey = 0x0004;
constexpr Dword kRegOptionNonVolatile = 0;
constexpr Dword kRegNone = 0;
constexpr Dword kRegSz = 1;
constexpr Dword kRegBinary = 3;
constexpr Dword kRegDword = 4;
constexpr Dword kRegCreatedNewKey = 1;
constexpr Dword kRegOpenedExistingKey = 2;
constexpr int32_t kErrorMoreData = 234;

// RegOpenKeyExW: opens an existing key below `key`.
int32_t RegOpenKeyEx(Handle key, const char16_t* subKey, Dword options, Dword access,
                     Handle* result);
// RegCreateKeyExW without a class or security attributes: opens the key,
// creating it and the keys above it when missing. `disposition` may be null.
int32_t RegCreateKeyEx(Handle key, const char16_t* subKey, Dword options, Dword access,
                       Handle* result, Dword* disposition);
// RegQueryValueExW: the value's type and data. `*size` is the buffer's size
// on entry and the data's size on return; kErrorMoreData when the buffer is
// too small. `type` and `data` may be null.
int32_t RegQueryValueEx(Handle key, const char16_t* name, Dword* type, void* data, Dword* size);
int32_t RegSetValueEx(Handle key, const char16_t* name, Dword type, const void* data, Dword size);
int32_t RegCloseKey(Handle key);

}  // namespace win
