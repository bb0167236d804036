#include "host/screen.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string_view>

#include "host/host.h"
#include "host/terminal/exit.h"
#include "host/terminal/inline_view.h"
#include "host/terminal/palette.h"
#include "platform/console.h"
#include "platform/utf.h"

namespace host {

namespace {

constexpr char kAlternateScreen[] = "\x1b[?1049h\x1b[H\x1b[2J";
constexpr char kMainScreen[] = "\x1b[0m\x1b[?1049l";

struct Screen {
  ScreenSetup setup;
  InlineView flow;
  TerminalView window;  // the whole window: full-screen work, or --full-window
  std::function<void(std::u16string_view)> streamOut;
  std::function<void(std::u16string_view)> streamErr;
  // The console changed since the last frame.
  bool dirty = true;
  // The alternate screen shows the window: for forms (nested), and for a
  // program that reads single keys while it handles Ctrl+C itself (the
  // editor), until it stops handling it.
  bool alternate = false;
  int forms = 0;
  bool program = false;
  uint64_t keyReads = 0;
  int programRow = 0;     // the console's cursor row at the program's last frame
  std::string exitBytes;  // what a signal would write now, as last set
};
Screen* g_screen = nullptr;

// A frame goes out in one write, not cut at the stream's buffer size.
void WriteTerminal(const std::string& bytes) {
  if (bytes.empty()) return;
  std::fflush(stdout);  // what the stream holds comes first
  const char* at = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = write(STDOUT_FILENO, at, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    at += n;
    left -= static_cast<size_t>(n);
  }
}

void TerminalSize(int& rows, int& columns) {
  rows = 1000;
  columns = 1000;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows = size.ws_row;
    columns = size.ws_col;
  }
}

bool WholeWindow() { return g_screen->setup.fullWindow || g_screen->alternate; }

// The rows and columns of the window that the terminal shows; a terminal
// smaller than the window keeps its last row to say so.
bool WindowArea(int rows, int columns, int& shownRows, int& shownColumns) {
  const sim::Console& console = sim::TheWorld().console;
  bool small = rows < WindowHeight(console) || columns < WindowWidth(console);
  shownRows = std::min(WindowHeight(console), small && rows > 1 ? rows - 1 : rows);
  shownColumns = std::min(WindowWidth(console), columns);
  return small;
}

std::string SmallTerminalNote(int rows, int columns) {
  const sim::Console& console = sim::TheWorld().console;
  std::string note = "vantor: the terminal (" + std::to_string(columns) + "x" +
                     std::to_string(rows) + ") is smaller than the console window (" +
                     std::to_string(WindowWidth(console)) + "x" +
                     std::to_string(WindowHeight(console)) + "); enlarge it to see it all";
  if (static_cast<int>(note.size()) > columns) note.resize(static_cast<size_t>(columns));
  // Saved and restored around the note: the view's cursor and colors.
  return "\x1b"
         "7\x1b[" +
         std::to_string(rows) + ";1H\x1b[0;7m" + note +
         "\x1b[0m\x1b[K\x1b"
         "8";
}

void SetExitBytes() {
  std::string bytes;
  if (g_screen->setup.fullWindow)
    bytes = g_screen->window.Leave(sim::TheWorld().console);
  else
    bytes = std::string(g_screen->alternate ? kMainScreen : "") + g_screen->flow.ExitBytes();
  // Should a signal end the shell now, the terminal is left as StopScreen
  // would leave it, with its cursor shown. Set only when they change: most
  // frames leave them as they were, and setting them masks signals.
  bytes += "\x1b[?25h";
  if (bytes == g_screen->exitBytes) return;
  g_screen->exitBytes = bytes;
  SetTerminalExitBytes(ExitSlot::kScreen, STDOUT_FILENO, bytes);
}

void EnterAlternate(std::string& out) {
  if (g_screen->alternate || g_screen->setup.fullWindow) return;
  out += kAlternateScreen;
  g_screen->alternate = true;
  g_screen->window = TerminalView(g_screen->setup.terminalPalette);
}

void LeaveAlternate(std::string& out) {
  if (!g_screen->alternate) return;
  out += kMainScreen;
  g_screen->alternate = false;
  // The terminal's cursor is back where it was on the main screen.
  g_screen->flow.LoseCursor();
}

void Draw() {
  if (g_screen == nullptr) return;
  g_screen->dirty = false;
  if (g_screen->setup.terminalPalette) SyncTerminalPalette(sim::TheWorld().console.colors);
  if (!g_screen->setup.draw) return;
  const sim::World& world = sim::TheWorld();
  const sim::Console& console = world.console;
  std::string out;
  // A program that reads single keys and handles Ctrl+C itself draws on
  // the whole window; the terminal's lines are given back when it stops.
  bool program = world.keyboard.reads != g_screen->keyReads && !world.keyboard.handlers.empty();
  g_screen->keyReads = world.keyboard.reads;
  if (program && !g_screen->program) {
    g_screen->program = true;
    EnterAlternate(out);
  } else if (g_screen->program && world.keyboard.handlers.empty()) {
    g_screen->program = false;
    if (g_screen->forms == 0) {
      LeaveAlternate(out);
      g_screen->flow.Resume(console, g_screen->programRow);
    }
  }
  if (g_screen->program) g_screen->programRow = console.cursor.Y;
  int rows, columns;
  TerminalSize(rows, columns);
  if (WholeWindow()) {
    int shownRows, shownColumns;
    bool small = WindowArea(rows, columns, shownRows, shownColumns);
    out += g_screen->window.Update(console, shownRows, shownColumns);
    if (small) out += SmallTerminalNote(rows, columns);
  } else {
    out += g_screen->flow.Update(console, rows, columns);
  }
  // Set before the frame goes out: a signal meanwhile must already find the
  // way back from the screen the frame may have switched to.
  SetExitBytes();
  WriteTerminal(out);
}

void ToConsole(std::u16string_view text) {
  std::u16string copy(text);
  win::WriteConsoleDirect(copy.c_str());
}

// A line typed for a console read, as the terminal echoed it: controls as
// "^X", the line end as the console's.
void ShowTyped(std::string_view typed) {
  const sim::Console& console = sim::TheWorld().console;
  int from = console.cursor.Y;
  std::u16string text;
  for (char16_t c : utf::FromUtf8(typed)) {
    if (c == u'\n') {
      text += u"\r\n";
    } else if (c == u'\r') {
    } else if (c < 0x20 || c == 0x7F) {
      text += u'^';
      text += static_cast<char16_t>(c ^ 0x40);
    } else {
      text += c;
    }
  }
  ToConsole(text);
  if (WholeWindow())
    g_screen->window.Invalidate();
  else
    g_screen->flow.TakeEchoed(console, from);
}

// Text a program writes to standard output or error where that is the
// terminal the console is shown on.
bool WriteToConsole(int fd, std::string_view bytes) {
  if ((fd != 1 || !g_screen->setup.outToConsole) && (fd != 2 || !g_screen->setup.errToConsole))
    return false;
  ToConsole(utf::FromUtf8(bytes));
  return true;
}

}  // namespace

void StartScreen(const ScreenSetup& setup) {
  if (g_screen != nullptr) return;
  g_screen = new Screen{setup, InlineView(setup.terminalPalette),
                        TerminalView(setup.terminalPalette), TheState().out, TheState().err};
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
      g_screen->window.Invalidate();
      g_screen->flow.LoseCursor();
      ToConsole(std::u16string(line) + u"\r\n");
    };
  }
  if (setup.draw || setup.terminalPalette) {
    // A write only marks the console changed; the frame is drawn once the
    // program waits (for a key, a sleep, a download, a read) or ends, so a
    // redraw of many writes reaches the terminal as one frame, with the
    // palette's change beside it.
    sim::World& world = sim::TheWorld();
    g_screen->keyReads = world.keyboard.reads;
    if (setup.framePerWrite) {
      world.console.onChange = Draw;
    } else {
      world.console.onChange = [] { g_screen->dirty = true; };
      world.beforeWait = [] {
        if (g_screen->dirty) Draw();
      };
    }
    if (setup.draw && setup.echoInput) world.typedAtTerminal = ShowTyped;
    if (setup.draw) world.writeToConsole = WriteToConsole;
    if (setup.draw && !setup.fullWindow) {
      // Rows flow inline cut at the terminal's width: said once, up front.
      int rows, columns;
      TerminalSize(rows, columns);
      if (columns < world.console.width)
        WriteTerminal("vantor: the terminal has " + std::to_string(columns) +
                      " columns; the console's rows have " + std::to_string(world.console.width) +
                      " and are cut at the terminal's edge\r\n");
    }
    Draw();
  }
}

bool DrawnViewSize(int& rows, int& columns) {
  if (g_screen == nullptr || !g_screen->setup.draw) return false;
  int terminalRows, terminalColumns;
  TerminalSize(terminalRows, terminalColumns);
  WindowArea(terminalRows, terminalColumns, rows, columns);
  return rows > 0 && columns > 0;
}

void RedrawScreen() {
  if (g_screen == nullptr || !g_screen->setup.draw) return;
  g_screen->window.Invalidate();
  g_screen->flow.LoseCursor();
  Draw();
}

void ClearAndRedrawScreen() {
  if (g_screen == nullptr || !g_screen->setup.draw) return;
  if (WholeWindow()) {
    g_screen->window = TerminalView(g_screen->setup.terminalPalette);
    Draw();
    return;
  }
  int rows, columns;
  TerminalSize(rows, columns);
  g_screen->dirty = false;
  std::string out = g_screen->flow.Redraw(sim::TheWorld().console, rows, columns);
  SetExitBytes();
  WriteTerminal(out);
}

void EnterFullScreen() {
  if (g_screen == nullptr || !g_screen->setup.draw) return;
  if (g_screen->forms++ > 0) return;
  std::string out;
  EnterAlternate(out);
  SetExitBytes();
  WriteTerminal(out);
  Draw();
}

void LeaveFullScreen() {
  if (g_screen == nullptr || !g_screen->setup.draw || g_screen->forms == 0) return;
  if (--g_screen->forms > 0 || g_screen->program) return;
  std::string out;
  LeaveAlternate(out);
  SetExitBytes();
  WriteTerminal(out);
  Draw();
}

void StopScreen() {
  if (g_screen == nullptr) return;
  sim::World& world = sim::TheWorld();
  world.console.onChange = nullptr;
  world.beforeWait = nullptr;
  world.typedAtTerminal = nullptr;
  world.writeToConsole = nullptr;
  // The last frame: the view and the palette as the console ends.
  if (g_screen->dirty) Draw();
  if (g_screen->setup.draw) {
    std::string out;
    if (g_screen->setup.fullWindow) {
      out = g_screen->window.Leave(world.console);
    } else {
      bool resume = g_screen->alternate && g_screen->program;
      LeaveAlternate(out);
      if (resume) g_screen->flow.Resume(world.console, g_screen->programRow);
      out += g_screen->flow.Leave(world.console);
    }
    WriteTerminal(out);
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
