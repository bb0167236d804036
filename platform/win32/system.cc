/*
 * Forwards process-wide services to the system: the last-error code, message text for an error,
 * the code page and character tests, timing, the environment and loading modules. Text travels as
 * UTF-16 through pointer casts.
 */
#include "platform/system.h"

#include "platform/win32/windows_api.h"

namespace win {

namespace {

wchar_t* W(char16_t* s) { return reinterpret_cast<wchar_t*>(s); }
const wchar_t* W(const char16_t* s) { return reinterpret_cast<const wchar_t*>(s); }

}  // namespace

Dword GetLastError() { return ::GetLastError(); }
void SetLastError(Dword code) { ::SetLastError(code); }

Dword FormatSystemMessage(Dword code, char16_t* buffer, Dword capacity, bool includeInternet) {
  // Empties the buffer first, so a lookup that finds nothing leaves no stale text behind.
  if (buffer == nullptr || capacity == 0) return 0;
  buffer[0] = 0;
  // The low byte 0xFF tells the system to add no line breaks of its own.
  DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | 0xFF;
  HMODULE internet = nullptr;
  if (includeInternet) {
    internet = ::GetModuleHandleW(L"wininet.dll");
    // The internet module's messages are searched, before the system's, only when that module is
    // already loaded.
    if (internet != nullptr) flags |= FORMAT_MESSAGE_FROM_HMODULE;
  }
  return ::FormatMessageW(flags, internet, code, 0, W(buffer), capacity, nullptr);
}

unsigned GetAnsiCodePage() { return ::GetACP(); }

bool IsSystemSpace(char16_t c) {
  WORD type = 0;
  wchar_t text = static_cast<wchar_t>(c);
  // Uses the system's character table, so non-ASCII blanks count as spaces too.
  return ::GetStringTypeW(CT_CTYPE1, &text, 1, &type) && (type & C1_SPACE) != 0;
}

char16_t CharUpper(char16_t c) {
  wchar_t text[2] = {static_cast<wchar_t>(c), 0};
  ::CharUpperBuffW(text, 1);
  return static_cast<char16_t>(text[0]);
}

void Sleep(Dword ms) { ::Sleep(ms); }
// Wraps to 0 after about 49.7 days.
Dword GetTickCount() { return ::GetTickCount(); }
Dword GetCurrentProcessId() { return ::GetCurrentProcessId(); }

Dword GetEnvironmentVariable(const char16_t* name, char16_t* buffer, Dword capacity) {
  return ::GetEnvironmentVariableW(W(name), W(buffer), capacity);
}

Dword GetModuleFileName(Module module, char16_t* buffer, Dword capacity) {
  return ::GetModuleFileNameW(static_cast<HMODULE>(module), W(buffer), capacity);
}

Module LoadLibrary(const char16_t* path) { return ::LoadLibraryW(W(path)); }

void* GetProcAddress(Module module, const char* name) {
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(module), name));
}

void FreeLibrary(Module module) { ::FreeLibrary(static_cast<HMODULE>(module)); }

}  // namespace win
