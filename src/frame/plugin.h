// The module's face towards the host: its plug-in record and the entry
// points the host calls to load, start, stop and ask it for help. No export
// lets an exception out (each is noexcept; plugin.cc checks them all).
#pragma once

#include "platform/host_api.h"

PLUGIN_EXPORT PluginInfoRecord* PLAT_STDCALL GetPluginInfo() noexcept;
PLUGIN_EXPORT int PLAT_STDCALL InitializePlugin() noexcept;
PLUGIN_EXPORT int PLAT_STDCALL ShutdownPlugin(int flag) noexcept;
PLUGIN_EXPORT int PLAT_STDCALL Usage(const char16_t* name, char16_t* buffer) noexcept;
PLUGIN_EXPORT int PLAT_STDCALL Help(const char16_t* name) noexcept;
