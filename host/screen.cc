#include "host/screen.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "host/host.h"
#include "host/printable.h"
#include "host/terminal_exit.h"
#include "host/terminal_palette.h"
#include "platform/console.h"
#include "platform/utf.h"

namespace host {

namespace {

constexpr win::Word kReverseVideo = 0x4000;
constexpr win::Word kUnderscore = 0x8000;

uint32_t Rgb(win::ColorRef color) {
  return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

// A palette index stands in a look's color with this bit, which no RGB
// value has.
constexpr uint32_t kPaletteIndex = 0x1000000;

// Color `index` of the console as a look holds it: its RGB value, or with
// `indices` the index itself.
uint32_t Shade(const sim::Console& console, int index, bool indices) {
  return indices ? kPaletteIndex | static_cast<uint32_t>(index) : Rgb(console.colors[index]);
}

CellLook LookOf(const sim::Console& console, int column, int row, bool indices = false) {
  CellLook look{u' ', Shade(console, 7, indices), Shade(console, 0, indices), false};
  if (column < 0 || row < 0 || column >= console.width || row >= console.height) return look;
  const sim::Cell& cell =
      console.cells[static_cast<size_t>(row) * static_cast<size_t>(console.width) +
                    static_cast<size_t>(column)];
  int foreground = cell.attr & 0x0F;
  int background = (cell.attr >> 4) & 0x0F;
  if (cell.attr & kReverseVideo) std::swap(foreground, background);
  return {Visible(cell.ch), Shade(console, foreground, indices),
          Shade(console, background, indices), (cell.attr & kUnderscore) != 0};
}

std::string Utf8(char16_t c) { return utf::ToUtf8(std::u16string_view(&c, 1)); }

std::string MoveTo(int row, int column) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

// The terminal's SGR number for a palette color: 30-37 and 90-97 for the
// foreground (40-47, 100-107 for the background), in the terminal's order.
int PaletteSgr(uint32_t shade, int base) {
  int ansi = AnsiIndex(static_cast<int>(shade & 0x0F));
  return ansi < 8 ? base + ansi : base + 60 + ansi - 8;
}

std::string Sgr(uint32_t foreground, uint32_t background, bool underline) {
  if (foreground & kPaletteIndex)
    return "\x1b[0;" + std::to_string(PaletteSgr(foreground, 30)) + ";" +
           std::to_string(PaletteSgr(background, 40)) + (underline ? ";4" : "") + "m";
  auto rgb = [](uint32_t value) {
    return std::to_string((value >> 16) & 0xFF) + ";" + std::to_string((value >> 8) & 0xFF) + ";" +
           std::to_string(value & 0xFF);
  };
  return "\x1b[0;38;2;" + rgb(foreground) + ";48;2;" + rgb(background) + (underline ? ";4" : "") +
         "m";
}

int WindowWidth(const sim::Console& console) {
  return console.window.Right - console.window.Left + 1;
}
int WindowHeight(const sim::Console& console) {
  return console.window.Bottom - console.window.Top + 1;
}

}  // namespace

std::string TerminalView::Update(const sim::Console& console, int rows, int columns) {
  int width = std::min(WindowWidth(console), columns);
  int height = std::min(WindowHeight(console), rows);
  if (width <= 0 || height <= 0) return {};
  // A terminal lower than the window shows the rows that hold the cursor.
  int cursorRow = console.cursor.Y - console.window.Top;
  int firstRow = std::clamp(cursorRow - height + 1, 0, WindowHeight(console) - height);

  std::string out;
  bool resized = width != width_ || height != height_ || firstRow != firstRow_;
  if (resized || shown_.empty()) {
    // Whatever the terminal showed may lie outside the new area.
    if (resized) out += "\x1b[0m\x1b[H\x1b[2J";
    // No real cell shows NUL, so every cell differs from these.
    shown_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), CellLook{});
    sgr_.clear();
    atRow_ = atColumn_ = -1;
    width_ = width;
    height_ = height;
    firstRow_ = firstRow;
  }

  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      CellLook now = LookOf(console, console.window.Left + column,
                            console.window.Top + firstRow + row, paletteIndices_);
      CellLook& before = shown_[static_cast<size_t>(row) * static_cast<size_t>(width) +
                                static_cast<size_t>(column)];
      if (before == now) continue;
      if (row != atRow_ || column != atColumn_) out += MoveTo(row, column);
      std::string sgr = Sgr(now.foreground, now.background, now.underline);
      if (sgr != sgr_) out += sgr_ = sgr;
      out += Utf8(now.ch);
      before = now;
      atRow_ = row;
      // A character that may take two columns leaves the cursor uncertain.
      atColumn_ = now.ch < 0x1100 ? column + 1 : -1;
    }
  }

  int cursorColumn = console.cursor.X - console.window.Left;
  int shownRow = cursorRow - firstRow;
  std::string sgr = Sgr(Shade(console, console.attributes & 0x0F, paletteIndices_),
                        Shade(console, (console.attributes >> 4) & 0x0F, paletteIndices_), false);
  bool cursorMoved = shownRow != cursorRow_ || cursorColumn != cursorColumn_;
  if (!out.empty() || cursorMoved || sgr != sgr_) {
    bool inside = shownRow >= 0 && shownRow < height && cursorColumn >= 0 && cursorColumn < width;
    if (inside && (shownRow != atRow_ || cursorColumn != atColumn_)) {
      out += MoveTo(shownRow, cursorColumn);
      atRow_ = shownRow;
      atColumn_ = cursorColumn;
    }
    if (sgr != sgr_) out += sgr_ = sgr;
    cursorRow_ = shownRow;
    cursorColumn_ = cursorColumn;
  }
  return out;
}

std::string TerminalView::Leave(const sim::Console& console) const {
  int row = console.cursor.Y - console.window.Top - firstRow_ + (console.cursor.X > 0 ? 1 : 0);
  row = std::clamp(row, 0, height_);
  return MoveTo(row, 0) + "\x1b[0m\x1b[J";
}

std::string ConsoleSvg(const sim::Console& console) {
  constexpr int kCellWidth = 9;
  constexpr int kCellHeight = 18;
  constexpr int kBaseline = 14;
  int width = std::max(WindowWidth(console), 0);
  int height = std::max(WindowHeight(console), 0);
  auto color = [](uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", rgb);
    return std::string(text);
  };
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                    std::to_string(width * kCellWidth) + "\" height=\"" +
                    std::to_string(height * kCellHeight) +
                    "\" font-family=\"'DejaVu Sans Mono', Consolas, monospace\" "
                    "font-size=\"15\" shape-rendering=\"crispEdges\">\n";
  for (int row = 0; row < height; ++row) {
    int y = console.window.Top + row;
    // Backgrounds, one rectangle per run of cells of one color.
    for (int column = 0; column < width;) {
      uint32_t background = LookOf(console, console.window.Left + column, y).background;
      int end = column + 1;
      while (end < width && LookOf(console, console.window.Left + end, y).background == background)
        ++end;
      svg += "<rect x=\"" + std::to_string(column * kCellWidth) + "\" y=\"" +
             std::to_string(row * kCellHeight) + "\" width=\"" +
             std::to_string((end - column) * kCellWidth) + "\" height=\"" +
             std::to_string(kCellHeight) + "\" fill=\"" + color(background) + "\"/>\n";
      column = end;
    }
    // Characters, one text per run of non-blank cells of one look; every
    // character gets its own position so that the grid holds in any font.
    for (int column = 0; column < width;) {
      CellLook look = LookOf(console, console.window.Left + column, y);
      if (look.ch == u' ') {
        ++column;
        continue;
      }
      std::string positions, text;
      int end = column;
      for (; end < width; ++end) {
        CellLook next = LookOf(console, console.window.Left + end, y);
        if (next.ch == u' ' || next.foreground != look.foreground ||
            next.underline != look.underline)
          break;
        if (!positions.empty()) positions += ' ';
        positions += std::to_string(end * kCellWidth);
        if (next.ch == u'&')
          text += "&amp;";
        else if (next.ch == u'<')
          text += "&lt;";
        else if (next.ch == u'>')
          text += "&gt;";
        else
          text += Utf8(next.ch);
      }
      svg += "<text x=\"" + positions + "\" y=\"" + std::to_string(row * kCellHeight + kBaseline) +
             "\" fill=\"" + color(look.foreground) + "\"" +
             (look.underline ? " text-decoration=\"underline\"" : "") + ">" + text + "</text>\n";
      column = end;
    }
  }
  svg += "</svg>\n";
  return svg;
}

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
