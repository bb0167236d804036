// @ZIRUROZ[n,fmt]: the value of console color n as text.
#pragma once

#include "platform/host_api.h"

// `buffer` holds the text between the brackets and receives the color's text
// in its place. 0 when the result is there, -1 after an error message (the
// buffer keeps its text), 1 for a null buffer.
PLUGIN_EXPORT int PLAT_STDCALL f_ziruroz(char16_t* buffer) noexcept;
