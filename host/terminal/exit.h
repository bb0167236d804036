// What the terminal is given back when the shell is ended by a signal
// (SIGHUP, SIGINT, SIGQUIT, SIGTERM): its modes as they were at the start,
// and the bytes that the screen and the terminal palette leave for that
// moment (colors reset, the cursor shown below the view, the palette given
// back). Installed before anything changes the terminal.
#pragma once

#include <string_view>

namespace host {

enum class ExitSlot { kScreen, kPalette, kCount };

void InstallTerminalExit();
// While on, SIGINT (Ctrl+C at the terminal while a command runs) is the
// console's break: it ends what the command waits for, not the shell.
void SetInterruptIsBreak(bool on);
// The bytes written to `fd` for `slot` when a signal ends the shell; an
// empty text clears the slot. Texts longer than a few KB are cut.
void SetTerminalExitBytes(ExitSlot slot, int fd, std::string_view bytes);

}  // namespace host
