// The ZIRUROZ command.
#pragma once

#include "platform/host_api.h"

// The export for ZIRUROZ: 0 on success, 1 for argument errors and a failed
// console write, 2 when loading, reading the console or saving fails.
PLUGIN_EXPORT int PLAT_STDCALL ziruroz(char16_t* text) noexcept;
