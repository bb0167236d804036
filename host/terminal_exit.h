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
// The bytes written to `fd` for `slot` when a signal ends the shell; an
// empty text clears the slot. Texts longer than a few KB are cut.
void SetTerminalExitBytes(ExitSlot slot, int fd, std::string_view bytes);

}  // namespace host
