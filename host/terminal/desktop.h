// What a person's desktop gives the shell besides the terminal: its
// clipboard and real time.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// The desktop clipboard's text through wl-paste or xclip; false when there
// is no desktop, no tool, or no text.
bool ReadDesktopClipboard(std::u16string& text);

// Waits `ms` milliseconds of real time, or until a break is requested.
void SleepRealTime(uint32_t ms);

}  // namespace host
