// The simulated console drawn on a real terminal.
#pragma once

#include <string>
#include <vector>

#include "host/console_look.h"
#include "platform/sim/world.h"

namespace host {

// The terminal's sequence that selects a look's colors (palette indices or
// 24-bit values) and underline, from the default rendition on.
std::string Sgr(uint32_t foreground, uint32_t background, bool underline);
// The same, added to `out` with no allocation of its own.
void AppendSgr(std::string& out, uint32_t foreground, uint32_t background, bool underline);
// A cell's character in UTF-8 (a lone surrogate as U+FFFD), added to `out`.
void AppendUtf8(std::string& out, char16_t c);
// ESC [ row+1 ; column+1 H, added to `out`.
void AppendMoveTo(std::string& out, int row, int column);

// What the terminal shows of the console's window, so that a redraw sends
// only the cells that changed. A change of the color table changes the
// colors of every cell that uses the entry, so those cells are sent again.
class TerminalView {
 public:
  // With `paletteIndices`, cells are drawn with the terminal's sixteen
  // palette colors instead of RGB values: the terminal's palette is then the
  // console's color table, and a change of the table changes no cell.
  explicit TerminalView(bool paletteIndices = false) : paletteIndices_(paletteIndices) {}
  // The escape sequences that bring the terminal from what it shows to the
  // console's window as it is now, ending with the terminal's cursor on the
  // console's cursor and the console's current colors selected (so that
  // typed text shows in them). At most `rows` x `columns` cells are drawn.
  std::string Update(const sim::Console& console, int rows, int columns);
  // The terminal's contents are unknown (after it echoed input, say): the
  // next update draws every cell.
  void Invalidate() {
    shown_.clear();
    shownCells_.clear();
    atRow_ = atColumn_ = -1;
  }
  // Puts the terminal's cursor at the start of the line after the console's
  // output, resets the colors and clears the rest of the terminal.
  std::string Leave(const sim::Console& console) const;

 private:
  bool paletteIndices_;
  std::vector<CellLook> shown_;  // empty: the terminal's contents are unknown
  // The buffer's cells and colors that `shown_` was taken from, so that a
  // frame compares plain cells and looks up only the ones that changed;
  // empty when unknown.
  std::vector<sim::Cell> shownCells_;
  win::ColorRef shownColors_[16] = {};
  // Where in the buffer, of what size, they were taken.
  int cellsLeft_ = 0;
  int cellsTop_ = 0;
  int bufferWidth_ = 0;
  int bufferHeight_ = 0;
  int width_ = 0;
  int height_ = 0;
  int firstRow_ = 0;  // the window's first row that the terminal shows
  // The terminal's current colors, when known: those of `sgrLook_` (its
  // character aside).
  bool sgrKnown_ = false;
  CellLook sgrLook_{};
  int atRow_ = -1;  // the terminal's cursor, when known
  int atColumn_ = -1;
  int cursorRow_ = -1;
  int cursorColumn_ = -1;
};

}  // namespace host
