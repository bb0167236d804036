// The module's face towards the host: its process-wide state, its plug-in
// record and the exports the host calls.
#pragma once

#include <cstdint>

#include "platform/types.h"

struct PluginStateRecord {
  win::Module ModuleHandle;
  win::Hwnd ConsoleWindow;
  win::Handle ConsoleOutput;  // "conout$"; every console call goes here
  uint32_t HostMajor;         // 10..99, or 0 when the host gives none
  uint32_t HostMinor;         // 0 whenever HostMajor is 0
};
extern PluginStateRecord PluginState;

// Nine 32-bit fields on the real target: six text pointers, three numbers.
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

inline constexpr const char16_t* kPluginName = u"Tinctor";
inline constexpr uint32_t kVersionMajor = 0;
inline constexpr uint32_t kVersionMinor = 87;
inline constexpr uint32_t kVersionBuild = 4;
inline constexpr uint32_t kVersionRevision = 1;

// Reads "%_4ver" into HostMajor and HostMinor.
void ReadHostVersion();
// True unless the shell is neither transient nor in a pipe.
bool IsTransientOrPipe();

// Help texts by command name; null when the name is unknown.
const char16_t* FindCommandHelp(const char16_t* name);

#define TINCTOR_EXPORT extern "C" PLAT_EXPORT

TINCTOR_EXPORT PluginInfoRecord* PLAT_STDCALL GetPluginInfo();
TINCTOR_EXPORT int PLAT_STDCALL InitializePlugin();
TINCTOR_EXPORT int PLAT_STDCALL ShutdownPlugin(int flag);
TINCTOR_EXPORT int PLAT_STDCALL Usage(const char16_t* name, char16_t* buffer);
TINCTOR_EXPORT int PLAT_STDCALL Help(const char16_t* name);
