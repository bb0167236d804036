// The ten functions that the Vantor shell's library exports to its plug-ins.
// Texts are NUL-terminated UTF-16. The variadic ones use the C calling
// convention; the others the system's standard one.
#pragma once

#include "platform/types.h"

#if defined(_WIN32)
#define VANTOR_API
#else
#define VANTOR_API PLAT_EXPORT
#endif

extern "C" {

// Replaces the variables in `buffer` by their values, in place (at least
// 1024 characters of room). `flags` is 1 for plug-ins.
VANTOR_API int PLAT_STDCALL ExpandVariables(char16_t* buffer, int flags);
// Formatted text to `handle` (the standard error handle) / to standard output.
VANTOR_API int PLAT_CDECL Qprintf(win::Handle handle, const char16_t* format, ...);
VANTOR_API int PLAT_CDECL Printf(const char16_t* format, ...);
VANTOR_API int PLAT_STDCALL QPuts(const char16_t* text);
// The canonical full path of `name` in `buffer` (32768 characters), or an
// empty buffer when it has none.
VANTOR_API int PLAT_STDCALL QueryTrueName(const char16_t* name, char16_t* buffer);
// Non-zero when `name` is to be fetched over the network.
VANTOR_API int PLAT_STDCALL QueryIsURL(const char16_t* name);
// Non-zero when `path` names an existing file or directory.
VANTOR_API int PLAT_STDCALL QueryIsFileOrDirectory(const char16_t* path);
// Executes a command line in the shell.
VANTOR_API int PLAT_STDCALL Command(const char16_t* line, int flags);
// A message box with the formatted text.
VANTOR_API int PLAT_CDECL FmtMsgBox(int flags, const char16_t* title, const char16_t* format, ...);
// A request to the host GUI; the reply goes to `reply` (1024 characters).
VANTOR_API int PLAT_STDCALL VantorIPC(const char16_t* request, char16_t* reply);

}  // extern "C"
