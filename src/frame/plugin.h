// The module's face towards the host: its plug-in record and the entry
// points the host calls to load, start, stop and ask it for help.
#pragma once

#include "platform/host_api.h"

PLUGIN_EXPORT PluginInfoRecord* PLAT_STDCALL GetPluginInfo();
PLUGIN_EXPORT int PLAT_STDCALL InitializePlugin();
PLUGIN_EXPORT int PLAT_STDCALL ShutdownPlugin(int flag);
PLUGIN_EXPORT int PLAT_STDCALL Usage(const char16_t* name, char16_t* buffer);
PLUGIN_EXPORT int PLAT_STDCALL Help(const char16_t* name);
