// @PICKCOLOR[color,fmt,title]: the color dialog, opened on a color, and the
// chosen color as text.
#pragma once

#include "platform/dialogs.h"
#include "platform/host_api.h"

// `buffer` holds the text between the brackets (8192 characters of room) and
// receives the chosen color, or "0" when the dialog was cancelled: then 0.
// -1 after an error message (the buffer keeps no result), 1 for a null buffer.
PLUGIN_EXPORT int PLAT_STDCALL f_pickcolor(char16_t* buffer) noexcept;

// The color dialog's hook: at initialisation it sets the title carried in
// the request's lCustData (when there is one), centres the dialog over its
// owner and brings it to the front when the owner cannot be seen. Returns 0
// for every message, so the dialog keeps its own handling.
uintptr_t PLAT_STDCALL PickColorHook(win::Hwnd dialog, unsigned message, win::WParam wParam,
                                     win::LParam lParam) noexcept;

// The color dialog's flags: initial color, opened fully, the hook, any color.
inline constexpr win::Dword kColorDialogFlags =
    win::kCcRgbInit | win::kCcFullOpen | win::kCcEnableHook | win::kCcAnyColor;
