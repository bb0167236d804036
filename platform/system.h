// Process-wide system services: error codes and their texts, the ANSI code
// page, character classification, time, environment and modules.
#pragma once

#include <cstddef>

#include "platform/types.h"

namespace win {

Dword GetLastError();
void SetLastError(Dword code);

// The system's message text for `code` (FORMAT_MESSAGE_FROM_SYSTEM with
// inserts ignored and the maximum-width mask 255: no line breaks). When
// `includeInternet` is set and the internet module is loaded, its message
// table is searched as well. Returns the number of characters written
// (0 when the system has no text; the buffer then holds an empty string).
// A text longer than the buffer is no text: 0 with error 122.
Dword FormatSystemMessage(Dword code, char16_t* buffer, Dword capacity, bool includeInternet);

// The process's ANSI code page (GetACP).
unsigned GetAnsiCodePage();

// True for characters above U+00FF that the system's character-type
// classification calls a space (GetStringTypeW, C1_SPACE).
bool IsSystemSpace(char16_t c);

// Sleep for `ms` milliseconds; the simulated backend advances a virtual clock.
void Sleep(Dword ms);
// Milliseconds since some fixed start (GetTickCount).
Dword GetTickCount();

Dword GetCurrentProcessId();

// HeapAlloc / HeapFree on the process heap. Null when no memory is left.
void* HeapAlloc(size_t bytes);
void HeapFree(void* block);

// GetEnvironmentVariableW: the length copied, without the NUL; when the
// buffer (`capacity` characters) is too small, the capacity needed, NUL
// included; 0 when the variable is not set (error 203) or empty.
Dword GetEnvironmentVariable(const char16_t* name, char16_t* buffer, Dword capacity);

// GetModuleFileNameW: the module's own file name (null: the program's).
// Returns its length without the NUL; a name that does not fit is cut to
// `capacity` - 1 characters and `capacity` is returned (error 122). 0 on
// failure.
Dword GetModuleFileName(Module module, char16_t* buffer, Dword capacity);

// LoadLibraryW / GetProcAddress / FreeLibrary, for the host loading the module.
Module LoadLibrary(const char16_t* path);
void* GetProcAddress(Module module, const char* name);
void FreeLibrary(Module module);

}  // namespace win

namespace win {

// The upper-case form of one UTF-16 unit, as the system's CharUpperW gives it.
char16_t CharUpper(char16_t c);

}  // namespace win
