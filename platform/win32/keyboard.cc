#include "platform/keyboard.h"

#include <conio.h>

#include "platform/win32/windows_api.h"

namespace win {

int KeyWaiting() { return ::_kbhit(); }

int ReadKey() { return ::_getch(); }

int16_t GetAsyncKeyState(int virtualKey) { return ::GetAsyncKeyState(virtualKey); }

// Our handler has the system's calling convention and argument; only the
// spelling of the 32-bit types differs.
Bool SetConsoleCtrlHandler(CtrlHandler handler, Bool add) {
  return ::SetConsoleCtrlHandler(reinterpret_cast<PHANDLER_ROUTINE>(handler), add);
}

}  // namespace win
