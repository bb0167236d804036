#include "host/terminal/view.h"

#include <algorithm>
#include <string_view>

#include "host/terminal/palette.h"
#include "platform/utf.h"

namespace host {

namespace {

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

}  // namespace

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
    sgrKnown_ = false;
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
      // The sequence is built only when the colors change: most cells of a
      // frame share the colors of the cell before them.
      if (!sgrKnown_ || now.foreground != sgrLook_.foreground ||
          now.background != sgrLook_.background || now.underline != sgrLook_.underline) {
        std::string sgr = Sgr(now.foreground, now.background, now.underline);
        if (sgr != sgr_) out += sgr_ = sgr;
        sgrLook_ = now;
        sgrKnown_ = true;
      }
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
    if (sgr != sgr_) {
      out += sgr_ = sgr;
      sgrKnown_ = false;  // the console's colors, which no look was taken for
    }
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

}  // namespace host
