// The interface between the Vantor shell and its plug-ins, in both
// directions: the ten functions the shell's library exports to plug-ins, and
// what a plug-in exports to the shell (its record and its entry points).
// Texts are NUL-terminated UTF-16. The variadic functions use the C calling
// convention; the others the system's standard one. The shell's exports are
// listed for the Windows linker in platform/Vantor.def.
#pragma once

#include <cstdint>

#include "platform/types.h"

// Marks the shell's ten functions where they are defined. On Windows the
// definition file exports them; on Linux the shell's program exports them.
#if defined(_WIN32)
#define VANTOR_API
#else
#define VANTOR_API PLAT_EXPORT
#endif

// Marks a plug-in's entry points: undecorated C names the shell looks up.
#define PLUGIN_EXPORT extern "C" PLAT_EXPORT

extern "C" {

// Replaces the variables in `buffer` by their values, in place (at least
// 1024 characters of room). `flags` is 1 for plug-ins.
VANTOR_API int PLAT_STDCALL ExpandVariables(char16_t* buffer, int flags);
// Formatted text to `handle` (the standard error handle) / to standard output.
// Each returns a negative number, with the system's code set, when the text
// could not be written (a full device, a pipe whose reader has gone).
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

// A plug-in's record, which GetPluginInfo returns. Nine 32-bit fields on the
// real target: six text pointers, three numbers. `Implements` lists the
// plug-in's words separated by commas; a variable function "@name" is
// exported as "f_name", a command under its own name.
struct PluginInfoRecord {
  const char16_t* Name;
  const char16_t* Author;
  const char16_t* Email;
  const char16_t* WebPage;
  const char16_t* Description;
  const char16_t* Implements;
  uint32_t MajorVersion;
  uint32_t MinorVersion;
  uint32_t Build;
};

// The entry points a plug-in exports, as the shell calls them.
namespace plugin_api {
// GetPluginInfo: the plug-in's record; it stays valid while it is loaded.
using GetPluginInfoFunction = PluginInfoRecord*(PLAT_STDCALL*)();
// InitializePlugin: 0 when the plug-in is ready; otherwise it is unloaded.
using InitializePluginFunction = int(PLAT_STDCALL*)();
// ShutdownPlugin: called before the plug-in is unloaded.
using ShutdownPluginFunction = int(PLAT_STDCALL*)(int flag);
// Usage: the one-line syntax of the command `name` into `buffer` (1024
// characters); non-zero when the plug-in knows the command.
using UsageFunction = int(PLAT_STDCALL*)(const char16_t* name, char16_t* buffer);
// Help: shows the help of `name`; non-zero when the plug-in knows it.
using HelpFunction = int(PLAT_STDCALL*)(const char16_t* name);
// A command gets its argument text (8192 characters of room) and returns its
// result; a variable function gets its arguments in the same buffer and
// leaves its value there, returning 0 on success.
using WordFunction = int(PLAT_STDCALL*)(char16_t* text);
}  // namespace plugin_api
