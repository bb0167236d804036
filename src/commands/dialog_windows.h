// The placement and activation of every dialog the module shows (their
// owner is GetHostWindow, of the console's ziruroz).
#pragma once

#include "platform/types.h"

// Places `window` at the middle of its owner, or of the desktop's work area
// when the owner is hidden or minimized, on top and with the keyboard focus.
// -1 without an owner, 0 when it could not be placed, 1 when placed.
int CenterOnParent(win::Hwnd window);

// Brings `window` to the foreground even when another program's window has
// it, putting back the system settings it changes for the moment of the
// switch. -1 for a null window, else 0.
int ForceForeground(win::Hwnd window);
