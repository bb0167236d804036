// Keys typed at the console and its control events. Keys arrive the way the
// C library's console input gives them: one 8-bit code a key, without echo;
// a function or cursor key arrives as a lead code 0 or 0xE0 and then its
// scan code.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace win {

constexpr int kVkMenu = 0x12;  // either Alt key

// Console control events.
constexpr Dword kCtrlCEvent = 0;
constexpr Dword kCtrlBreakEvent = 1;
constexpr Dword kCtrlCloseEvent = 2;

// _kbhit: non-zero when a key is waiting in the console input.
int KeyWaiting();
// _getch: the next code of the console input, without echo; waits for a key.
int ReadKey();

// GetAsyncKeyState: the high bit (0x8000) is set while the key is down.
int16_t GetAsyncKeyState(int virtualKey);

// The system calls a control handler on a thread of its own; the most
// recently added handler first, until one returns true.
using CtrlHandler = Bool(PLAT_STDCALL*)(Dword event);
// SetConsoleCtrlHandler: adds (`add` true) or removes a handler.
Bool SetConsoleCtrlHandler(CtrlHandler handler, Bool add);

}  // namespace win
