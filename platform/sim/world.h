// The simulated Windows world: plain state that tests and the vantor shell
// set up directly, a log of what the user interface showed, a queue of
// scripted answers, and failure switches by call name and count.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/types.h"

namespace sim {

struct Cell {
  char16_t ch = u' ';
  win::Word attr = 0x07;
};

struct Console {
  bool exists = true;
  int16_t width = 80;  // buffer size
  int16_t height = 300;
  win::SmallRect window{0, 0, 79, 24};  // inclusive, as the read reports it
  win::Coord cursor{0, 0};
  win::Word attributes = 0x07;
  win::Word popupAttributes = 0xF5;
  win::ColorRef colors[16] = {0x0C0C0C, 0xDA3700, 0x0EA113, 0xDD963A, 0x1F0FC5, 0x981788,
                              0x009CC1, 0xCCCCCC, 0x767676, 0xFF783B, 0x0CC616, 0xD6D661,
                              0x5648E7, 0x9E00B4, 0xA5F1F9, 0xF2F2F2};
  std::vector<Cell> cells = std::vector<Cell>(80 * 300);
  // Called after every change of cells or colors (the visible console redraws).
  std::function<void()> onChange;
};

// A lag after which a mirroring window never shows the new title.
inline constexpr uint64_t kNeverMs = UINT64_MAX;

struct Window {
  std::u16string title;
  std::u16string className;
  uint64_t parent = 0;
  bool visible = true;
  bool minimized = false;
  bool redrawFails = false;  // RedrawWindow on this window fails
  int redrawCount = 0;
  // When set, the window shows the title of that window (as the host GUI's
  // view shows the console's title) once `titleLagMs` of the clock have
  // passed since it changed; before that it shows the title it had.
  uint64_t mirrorsTitleOf = 0;
  uint64_t titleLagMs = 0;
  // The title before the last change, and when that change happened.
  bool titleChanged = false;
  std::u16string previousTitle;
  uint64_t titleChangedAt = 0;
};

struct Clipboard {
  bool hasText = false;  // the simulated clipboard holds Unicode text
  std::u16string text;
  // Without text of its own, ask the desktop's clipboard (wl-paste or xclip)
  // when a display is set. Off for tests, so that they never see it.
  bool useDesktop = false;
  bool open = false;
  std::u16string block;  // what GetClipboardData handed out, until closed
  int locks = 0;
};

// A failure switch that is on; by the call's name in World::failures. The
// names are those of failure_switches.h.
struct Failure {
  int skip = 0;          // calls that still succeed before the failures start
  int times = -1;        // failures left; -1 = every call
  win::Dword error = 5;  // the error code the failing call reports
  int fired = 0;         // calls that were made to fail
};

struct World {
  Console console;
  std::map<uint64_t, Window> windows;  // by handle number
  uint64_t consoleWindow = 0x100;
  uint64_t foregroundWindow = 0x100;
  uint64_t nextWindow = 0x200;

  std::map<std::u16string, std::u16string> environment;
  unsigned ansiCodePage = 1252;
  uint64_t clockMs = 0;
  unsigned processId = 0;  // the real process id after Reset()
  Clipboard clipboard;
  // The internet module's time-outs: connecting, and a silence while
  // receiving.
  win::Dword internetConnectTimeoutMs = 60000;
  win::Dword internetReceiveTimeoutSeconds = 30;
  win::Dword lastError = 0;
  // The largest source the module takes (4 GiB less one byte on the system).
  uint64_t largestSource = 0xFFFFFFFFu;

  // What the user interface showed, one entry per event, for tests and --log.
  std::vector<std::string> uiLog;
  // Scripted user answers (dialog buttons, fields, keys), consumed in order.
  std::deque<std::string> answers;

  std::map<std::string, Failure> failures;
  std::vector<std::string> calls;  // every simulated call, for tests that check one

  // Where message boxes are echoed for a person watching (the terminal).
  std::function<void(const std::u16string& caption, const std::u16string& text)> showMessage;
};

World& TheWorld();
// A fresh world: a new console, the console window, no failures, empty log.
void Reset();

// Records the call and says whether it is to fail now (then sets the error).
// `name` must be one of FailureSwitches(); any other stops the process.
bool CallFails(const char* name);

// Adds a window and returns its handle number.
uint64_t AddWindow(const std::u16string& title, const std::u16string& className,
                   uint64_t parent = 0, bool visible = true);

// Appends to the user-interface log (and to the log file when one is open).
void LogUi(const std::string& line);
void SetLogFile(const std::string& path);

// Takes the next scripted answer; an empty queue ends the process loudly,
// naming what asked, so a test never hangs on a dialog.
std::string TakeAnswer(const std::string& askedBy);

}  // namespace sim
