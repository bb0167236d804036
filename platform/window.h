// Windows of the user interface: visibility, texts, classes, parents,
// repainting and message boxes.
#pragma once

#include "platform/types.h"

namespace win {

constexpr unsigned kRdwInvalidate = 0x0001;
constexpr unsigned kRdwAllChildren = 0x0080;
constexpr unsigned kRdwUpdateNow = 0x0100;

constexpr unsigned kMbOk = 0x0000;
constexpr unsigned kMbIconError = 0x0010;
constexpr unsigned kMbIconInformation = 0x0040;
constexpr int kIdOk = 1;

Bool IsWindow(Hwnd window);
Bool IsWindowVisible(Hwnd window);
Bool IsIconic(Hwnd window);
Bool RedrawWindow(Hwnd window, unsigned flags);
Hwnd GetParent(Hwnd window);
Hwnd GetForegroundWindow();

// EnumChildWindows: calls `callback` for each child (depth first) until it
// returns false.
using EnumWindowsCallback = Bool (*)(Hwnd window, void* context);
Bool EnumChildWindows(Hwnd parent, EnumWindowsCallback callback, void* context);

int GetWindowText(Hwnd window, char16_t* buffer, int capacity);
Bool SetWindowText(Hwnd window, const char16_t* text);
// RealGetWindowClassW: the number of characters copied.
unsigned RealGetWindowClass(Hwnd window, char16_t* buffer, unsigned capacity);

// MessageBoxW: the button the user chose (kIdOk for an OK box).
int MessageBox(Hwnd owner, const char16_t* text, const char16_t* caption, unsigned type);

// Window handles travel through the host as decimal numbers.
Hwnd WindowFromNumber(uint64_t number);
uint64_t WindowToNumber(Hwnd window);

}  // namespace win
