// The editor in process, its keys made as it goes: the time from a key to
// the repainted console after a color edit (the color dialog answered at
// once), and of a whole redraw, for an 80 x 25 console and a 120 x 3000
// buffer (target: an edit under 1 ms on 80 x 25); and the memory of
// 100,000 edits with undo and redo, which should grow only by the history
// and drop when the redo steps are freed.
#include <malloc.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "base/module_state.h"
#include "editor/paledit_cmd.h"
#include "frame/plugin.h"
#include "host/dialog_user.h"
#include "host/host.h"
#include "platform/sim/world.h"

namespace {

using Clock = std::chrono::steady_clock;

size_t HeapInUse() { return mallinfo2().uordblks; }

// Keys one at a time: `next` says which (empty: the run is over, Esc).
void MakeKeys(std::function<std::string()> next) {
  sim::World& world = sim::TheWorld();
  world.keyboard.refill = [next, &world] {
    // The world's logs would grow with every key; only the editor's memory
    // is to be seen.
    world.uiLog.clear();
    world.calls.clear();
    std::string keys = next();
    std::string error;
    sim::ParseKeyNames(keys.empty() ? "Esc" : keys, world.keyboard.keys, error);
  };
}

void FreshWorld(int16_t width, int16_t height) {
  sim::Reset();
  host::ResetState();
  host::TheState().out = [](std::u16string_view) {};
  host::TheState().err = [](std::u16string_view) {};
  host::TheState().variables[u"NOLOADMSG"] = u"1";
  sim::Console& console = sim::TheWorld().console;
  console.width = width;
  console.height = height;
  console.window = {0, 0, static_cast<int16_t>(width - 1), 24};
  console.cells.assign(static_cast<size_t>(width) * height, sim::Cell{});
  sim::TheWorld().answerDialog = host::AnswerFromScript;
  PluginState = PluginStateRecord{};
  InitializePlugin();
}

int RunEditor() {
  char16_t text[8192] = u"";
  return paledit(text);
}

// Each edit: the digit, then the dialog's answer.
void AnswerColor(unsigned n) {
  char color[16];
  std::snprintf(color, sizeof color, "#%06x", n & 0xFFFFFF);
  sim::TheWorld().answers[answers::Kind::kColor].push_back(color);
}

void TimeEdits(const char* label, int16_t width, int16_t height) {
  constexpr unsigned kEdits = 20000;
  FreshWorld(width, height);
  unsigned made = 0;
  Clock::time_point start{};
  MakeKeys([&] {
    if (made == 0) start = Clock::now();  // the screen is drawn: the edits begin
    if (made == kEdits) return std::string();
    AnswerColor(++made);
    return std::string(1, "0123456789ABCDEF"[made % 16]);
  });
  RunEditor();
  const double us =
      std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kEdits;
  std::printf("%-52s %8.2f us/edit\n", label, us);
  ShutdownPlugin(0);
}

void MeasureHistory() {
  constexpr unsigned kEdits = 100000;
  FreshWorld(80, 300);
  size_t before = 0, afterEdits = 0, afterUndo = 0, afterNewEdit = 0;
  unsigned step = 0;
  MakeKeys([&] {
    ++step;
    if (step == 1) before = HeapInUse();
    if (step <= kEdits) {
      AnswerColor(step);
      return std::string(1, "0123456789ABCDEF"[step % 16]);
    }
    if (step == kEdits + 1) afterEdits = HeapInUse();
    if (step <= kEdits + kEdits / 2) return std::string("Ctrl+Z");
    if (step == kEdits + kEdits / 2 + 1) {
      afterUndo = HeapInUse();
      AnswerColor(1);
      return std::string("1");  // frees the 50,000 redo steps
    }
    if (step == kEdits + kEdits / 2 + 2) {
      afterNewEdit = HeapInUse();
      return std::string("F8 Ctrl+Y Ctrl+Y");
    }
    return std::string();
  });
  RunEditor();
  const size_t afterLeave = HeapInUse();
  std::printf("%u edits: heap +%zu bytes, %.1f bytes an entry\n", kEdits, afterEdits - before,
              static_cast<double>(afterEdits - before) / kEdits);
  std::printf("%u undos: heap +%zd bytes\n", kEdits / 2,
              static_cast<ptrdiff_t>(afterUndo - afterEdits));
  std::printf("a new edit frees the %u redo steps: heap %+zd bytes\n", kEdits / 2,
              static_cast<ptrdiff_t>(afterNewEdit - afterUndo));
  std::printf("after leaving: heap %+zd bytes against the start\n",
              static_cast<ptrdiff_t>(afterLeave - before));
  ShutdownPlugin(0);
}

}  // namespace

// F5 draws the whole screen again, the whole buffer blanked first.
void TimeRedraws(const char* label, int16_t width, int16_t height) {
  constexpr unsigned kRedraws = 500;
  FreshWorld(width, height);
  unsigned made = 0;
  Clock::time_point start{};
  MakeKeys([&] {
    if (made == 0) start = Clock::now();
    return made++ == kRedraws ? std::string() : std::string("F5");
  });
  RunEditor();
  const double us =
      std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kRedraws;
  std::printf("%-52s %8.2f us/redraw\n", label, us);
  ShutdownPlugin(0);
}

int main() {
  TimeEdits("key to repainted console, 80 x 25 console", 80, 25);
  TimeEdits("key to repainted console, 120 x 3000 buffer", 120, 3000);
  TimeRedraws("F5 to the redrawn screen, 80 x 25 console", 80, 25);
  TimeRedraws("F5 to the redrawn screen, 120 x 3000 buffer", 120, 3000);
  MeasureHistory();
  return 0;
}
