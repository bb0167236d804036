/*
 * Forwards registry calls to their wide versions, passing keys as opaque handles cast to HKEY and
 * returning the system status, 0 on success. Opened handles, dispositions and value types land in
 * locals first, so callers may pass null for any of these they do not need.
 */
#include "platform/registry.h"

#include "platform/win32/windows_api.h"

namespace win {

namespace {

HKEY K(Handle key) { return static_cast<HKEY>(key); }

}  // namespace

int32_t RegOpenKeyEx(Handle key, const char16_t* subKey, Dword options, Dword access,
                     Handle* result) {
  HKEY opened = nullptr;
  LSTATUS status =
      ::RegOpenKeyExW(K(key), reinterpret_cast<LPCWSTR>(subKey), options, access, &opened);
  if (result != nullptr) *result = opened;
  return status;
}

int32_t RegCreateKeyEx(Handle key, const char16_t* subKey, Dword options, Dword access,
                       Handle* result, Dword* disposition) {
  HKEY opened = nullptr;
  DWORD how = 0;
  // Reserved 0, no class and no security descriptor; `*disposition` tells whether the key was
  // created or an existing one was opened.
  LSTATUS status = ::RegCreateKeyExW(K(key), reinterpret_cast<LPCWSTR>(subKey), 0, nullptr, options,
                                     access, nullptr, &opened, &how);
  if (result != nullptr) *result = opened;
  if (disposition != nullptr) *disposition = how;
  return status;
}

int32_t RegQueryValueEx(Handle key, const char16_t* name, Dword* type, void* data, Dword* size) {
  DWORD kind = 0;
  // `*size` is in-out: the buffer's bytes go in, and the bytes stored, or needed, come out.
  LSTATUS status = ::RegQueryValueExW(K(key), reinterpret_cast<LPCWSTR>(name), nullptr, &kind,
                                      static_cast<BYTE*>(data), reinterpret_cast<DWORD*>(size));
  if (type != nullptr) *type = kind;
  return status;
}

int32_t RegSetValueEx(Handle key, const char16_t* name, Dword type, const void* data, Dword size) {
  return ::RegSetValueExW(K(key), reinterpret_cast<LPCWSTR>(name), 0, type,
                          static_cast<const BYTE*>(data), size);
}

int32_t RegCloseKey(Handle key) { return ::RegCloseKey(K(key)); }

}  // namespace win
