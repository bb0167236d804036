#include "host/terminal/view.h"

#include <algorithm>

#include "host/terminal/palette.h"

namespace host {

namespace {

void AppendNumber(std::string& out, uint32_t value) {
  char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) out += digits[--n];
}

// The terminal's SGR number for a palette color: 30-37 and 90-97 for the
// foreground (40-47, 100-107 for the background), in the terminal's order.
int PaletteSgr(uint32_t shade, int base) {
  int ansi = AnsiIndex(static_cast<int>(shade & 0x0F));
  return ansi < 8 ? base + ansi : base + 60 + ansi - 8;
}

void AppendRgb(std::string& out, uint32_t value) {
  AppendNumber(out, (value >> 16) & 0xFF);
  out += ';';
  AppendNumber(out, (value >> 8) & 0xFF);
  out += ';';
  AppendNumber(out, value & 0xFF);
}

bool SameCell(const sim::Cell& a, const sim::Cell& b) { return a.ch == b.ch && a.attr == b.attr; }

bool SameColors(const CellLook& a, const CellLook& b) {
  return a.foreground == b.foreground && a.background == b.background && a.underline == b.underline;
}

}  // namespace

void AppendSgr(std::string& out, uint32_t foreground, uint32_t background, bool underline) {
  if (foreground & kPaletteIndex) {
    out += "\x1b[0;";
    AppendNumber(out, static_cast<uint32_t>(PaletteSgr(foreground, 30)));
    out += ';';
    AppendNumber(out, static_cast<uint32_t>(PaletteSgr(background, 40)));
  } else {
    out += "\x1b[0;38;2;";
    AppendRgb(out, foreground);
    out += ";48;2;";
    AppendRgb(out, background);
  }
  if (underline) out += ";4";
  out += 'm';
}

std::string Sgr(uint32_t foreground, uint32_t background, bool underline) {
  std::string out;
  AppendSgr(out, foreground, background, underline);
  return out;
}

void AppendUtf8(std::string& out, char16_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
    return;
  }
  uint32_t code = c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c;
  if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  }
  out += static_cast<char>(0x80 | (code & 0x3F));
}

void AppendMoveTo(std::string& out, int row, int column) {
  out += "\x1b[";
  AppendNumber(out, static_cast<uint32_t>(row + 1));
  out += ';';
  AppendNumber(out, static_cast<uint32_t>(column + 1));
  out += 'H';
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
    shownCells_.clear();
    sgrKnown_ = false;
    atRow_ = atColumn_ = -1;
    width_ = width;
    height_ = height;
    firstRow_ = firstRow;
  }

  // Most frames change few cells. While the color table stays as it was,
  // a cell whose character and attributes are those of the last frame looks
  // as it did, so plain cells are compared first (whole rows at once) and
  // only the cells that differ are looked up; the colors are looked up once
  // a frame.
  const Shades shades(console, paletteIndices_);
  const CellLook blank = shades.Blank();
  size_t area = static_cast<size_t>(width) * static_cast<size_t>(height);
  int top = console.window.Top + firstRow;
  bool cellsKnown = shownCells_.size() == area && cellsLeft_ == console.window.Left &&
                    cellsTop_ == top && bufferWidth_ == console.width &&
                    bufferHeight_ == console.height &&
                    (paletteIndices_ ||
                     std::equal(std::begin(shownColors_), std::end(shownColors_), console.colors));
  if (!cellsKnown) {
    shownCells_.assign(area, sim::Cell{0, 0});
    cellsLeft_ = console.window.Left;
    cellsTop_ = top;
    bufferWidth_ = console.width;
    bufferHeight_ = console.height;
  }
  if (!paletteIndices_) std::copy(console.colors, console.colors + 16, shownColors_);
  // Cells outside the buffer, which show as blanks, all hold this.
  constexpr sim::Cell kOutside{0, 0};
  for (int row = 0; row < height; ++row) {
    int bufferRow = top + row;
    bool rowInside = bufferRow >= 0 && bufferRow < console.height;
    const sim::Cell* cells =
        rowInside ? &console.cells[static_cast<size_t>(bufferRow) * console.width] : nullptr;
    CellLook* shown = &shown_[static_cast<size_t>(row) * static_cast<size_t>(width)];
    sim::Cell* shownCells = &shownCells_[static_cast<size_t>(row) * static_cast<size_t>(width)];
    int left = console.window.Left;
    bool rowWhole = rowInside && left >= 0 && left + width <= console.width;
    if (cellsKnown && rowWhole &&
        std::equal(cells + left, cells + left + width, shownCells, SameCell))
      continue;
    for (int column = 0; column < width; ++column) {
      int bufferColumn = left + column;
      bool inside = rowInside && bufferColumn >= 0 && bufferColumn < console.width;
      const sim::Cell& cell = inside ? cells[bufferColumn] : kOutside;
      if (cellsKnown && SameCell(cell, shownCells[column])) continue;
      shownCells[column] = cell;
      CellLook now = inside ? shades.Of(cell) : blank;
      CellLook& before = shown[column];
      if (before == now) continue;
      if (row != atRow_ || column != atColumn_) AppendMoveTo(out, row, column);
      if (!sgrKnown_ || !SameColors(now, sgrLook_)) {
        AppendSgr(out, now.foreground, now.background, now.underline);
        sgrLook_ = now;
        sgrKnown_ = true;
      }
      AppendUtf8(out, now.ch);
      before = now;
      atRow_ = row;
      // A character that may take two columns leaves the cursor uncertain.
      atColumn_ = now.ch < 0x1100 ? column + 1 : -1;
    }
  }

  int cursorColumn = console.cursor.X - console.window.Left;
  int shownRow = cursorRow - firstRow;
  // The console's current colors, so that typed text shows in them.
  CellLook current{0, shades[console.attributes & 0x0F], shades[(console.attributes >> 4) & 0x0F],
                   false};
  bool colorsDiffer = !sgrKnown_ || !SameColors(current, sgrLook_);
  bool cursorMoved = shownRow != cursorRow_ || cursorColumn != cursorColumn_;
  if (!out.empty() || cursorMoved || colorsDiffer) {
    bool inside = shownRow >= 0 && shownRow < height && cursorColumn >= 0 && cursorColumn < width;
    if (inside && (shownRow != atRow_ || cursorColumn != atColumn_)) {
      AppendMoveTo(out, shownRow, cursorColumn);
      atRow_ = shownRow;
      atColumn_ = cursorColumn;
    }
    if (colorsDiffer) {
      AppendSgr(out, current.foreground, current.background, false);
      sgrLook_ = current;
      sgrKnown_ = true;
    }
    cursorRow_ = shownRow;
    cursorColumn_ = cursorColumn;
  }
  return out;
}

std::string TerminalView::Leave(const sim::Console& console) const {
  int row = console.cursor.Y - console.window.Top - firstRow_ + (console.cursor.X > 0 ? 1 : 0);
  row = std::clamp(row, 0, height_);
  std::string out;
  AppendMoveTo(out, row, 0);
  return out + "\x1b[0m\x1b[J";
}

}  // namespace host
