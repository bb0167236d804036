// The module's process-wide state and its identity: the handles every
// console call uses, the host's version, the module's name and version.
#pragma once

#include <cstdint>

#include "base/version.h"
#include "platform/types.h"

struct PluginStateRecord {
  win::Module ModuleHandle;
  win::Hwnd ConsoleWindow;
  win::Handle ConsoleOutput;  // "conout$"; every console call goes here
  uint32_t HostMajor;         // 10..99, or 0 when the host gives none
  uint32_t HostMinor;         // 0 whenever HostMajor is 0
  bool PseudoConsole;         // the console window's class begins with "Pseudo"
  bool TerminalOutput;        // ConsoleOutput interprets sequences (found on, or turned on)
};
extern PluginStateRecord PluginState;

inline constexpr const char16_t* kPluginName = u"Tinctor";
inline constexpr uint32_t kVersionMajor = TINCTOR_VERSION_MAJOR;
inline constexpr uint32_t kVersionMinor = TINCTOR_VERSION_MINOR;
inline constexpr uint32_t kVersionBuild = TINCTOR_VERSION_BUILD;
inline constexpr uint32_t kVersionRevision = TINCTOR_VERSION_REVISION;

// The host GUI answers window requests ("HWND", "HVIEW") only from this
// major version on.
inline constexpr uint32_t kGuiHostMajor = 28;

// Copies `variables` into `buffer` (kMessageCapacity characters) and lets
// the host replace them by their values; empty when the host cannot.
void ExpandHostVariables(char16_t* buffer, const char16_t* variables);

// Reads "%_4ver" into HostMajor and HostMinor: "MAJOR.MINOR" or
// "MAJOR,MINOR"; a major version outside 10..99 gives 0 and 0.
void ReadHostVersion();
// True unless the shell is neither transient nor in a pipe.
[[nodiscard]] bool IsTransientOrPipe();

// Prints the version line that "/??" adds to a command's help:
// "\r\n\t\t\t\tTinctor  0.87.4.1 (x86)\r\n" to standard output.
void PrintVersionLine();
