// The ZIRUROZ command.
#pragma once

#include "frame/plugin.h"

// The export for ZIRUROZ: 0 on success, 1 for argument errors and a failed
// console write, 2 when loading, reading the console or saving fails.
TINCTOR_EXPORT int PLAT_STDCALL ziruroz(char16_t* text);

// The text from the last "." that no "/", "\" or ":" follows; null when none.
const char16_t* FileExtension(const char16_t* path);
