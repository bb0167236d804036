#include "host/screen.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "host/host.h"
#include "host/terminal/exit.h"
#include "host/terminal/palette.h"
#include "platform/console.h"
#include "platform/utf.h"

namespace host {

namespace {

struct Screen {
  ScreenSetup setup;
  TerminalView view;
  std::function<void(std::u16string_view)> streamOut;
  std::function<void(std::u16string_view)> streamErr;
  // The console changed since the last frame.
  bool dirty = true;
};
Screen* g_screen = nullptr;

void WriteTerminal(const std::string& bytes) {
  if (bytes.empty()) return;
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

void Draw() {
  if (g_screen == nullptr) return;
  g_screen->dirty = false;
  if (g_screen->setup.terminalPalette) SyncTerminalPalette(sim::TheWorld().console.colors);
  if (!g_screen->setup.draw) return;
  int rows = 1000, columns = 1000;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows = size.ws_row;
    columns = size.ws_col;
  }
  WriteTerminal(g_screen->view.Update(sim::TheWorld().console, rows, columns));
  // Should a signal end the shell now, the terminal is left as StopScreen
  // would leave it, with its cursor shown.
  SetTerminalExitBytes(ExitSlot::kScreen, STDOUT_FILENO,
                       g_screen->view.Leave(sim::TheWorld().console) + "\x1b[?25h");
}

void ToConsole(std::u16string_view text) {
  std::u16string copy(text);
  win::WriteConsoleDirect(copy.c_str());
}

}  // namespace

void StartScreen(const ScreenSetup& setup) {
  if (g_screen != nullptr) return;
  g_screen = new Screen{setup, TerminalView(setup.terminalPalette), TheState().out, TheState().err};
  State& state = TheState();
  state.out = [](std::u16string_view text) {
    if (g_screen->setup.outToConsole) ToConsole(text);
    if (g_screen->setup.outToStream) g_screen->streamOut(text);
  };
  state.err = [](std::u16string_view text) {
    if (g_screen->setup.errToConsole) ToConsole(text);
    if (g_screen->setup.errToStream) g_screen->streamErr(text);
  };
  if (setup.echoInput) {
    state.echo = [](std::u16string_view line) {
      // The terminal echoed the line itself and may have scrolled.
      g_screen->view.Invalidate();
      ToConsole(std::u16string(line) + u"\r\n");
    };
  }
  if (setup.draw || setup.terminalPalette) {
    // A write only marks the console changed; the frame is drawn once the
    // program waits (for a key, a sleep, a download, a read) or ends, so a
    // redraw of many writes reaches the terminal as one frame, with the
    // palette's change beside it.
    sim::World& world = sim::TheWorld();
    if (setup.framePerWrite) {
      world.console.onChange = Draw;
    } else {
      world.console.onChange = [] { g_screen->dirty = true; };
      world.beforeWait = [] {
        if (g_screen->dirty) Draw();
      };
    }
    Draw();
  }
}

bool DrawnViewSize(int& rows, int& columns) {
  if (g_screen == nullptr || !g_screen->setup.draw) return false;
  const sim::Console& console = sim::TheWorld().console;
  rows = WindowHeight(console);
  columns = WindowWidth(console);
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows = std::min(rows, static_cast<int>(size.ws_row));
    columns = std::min(columns, static_cast<int>(size.ws_col));
  }
  return rows > 0 && columns > 0;
}

void RedrawScreen() {
  if (g_screen == nullptr || !g_screen->setup.draw) return;
  g_screen->view.Invalidate();
  Draw();
}

void StopScreen() {
  if (g_screen == nullptr) return;
  sim::TheWorld().console.onChange = nullptr;
  sim::TheWorld().beforeWait = nullptr;
  // The last frame: the view and the palette as the console ends.
  if (g_screen->dirty) Draw();
  if (g_screen->setup.draw) {
    WriteTerminal(g_screen->view.Leave(sim::TheWorld().console));
    SetTerminalExitBytes(ExitSlot::kScreen, -1, {});
  }
  State& state = TheState();
  state.out = g_screen->streamOut;
  state.err = g_screen->streamErr;
  state.echo = nullptr;
  delete g_screen;
  g_screen = nullptr;
}

}  // namespace host
