// How the simulated console's cells look: their characters and colors
// through the color table, for the terminal's view and the picture alike.
#pragma once

#include <cstdint>
#include <utility>

#include "host/printable.h"
#include "platform/sim/world.h"

namespace host {

// How one cell looks: its character and its colors as RGB values (or, for
// a view in the terminal's palette, as palette indices).
struct CellLook {
  char16_t ch;
  uint32_t foreground;
  uint32_t background;
  bool underline;
  bool operator==(const CellLook&) const = default;
};

// A palette index stands in a look's color with this bit, which no RGB
// value has.
constexpr uint32_t kPaletteIndex = 0x1000000;

// Color `index` of the console as a look holds it: its RGB value, or with
// `indices` the index itself.
uint32_t Shade(const sim::Console& console, int index, bool indices);

// The cell at `column`, `row` of the buffer; outside it, a blank in the
// default colors.
CellLook LookOf(const sim::Console& console, int column, int row, bool indices = false);

// The console's sixteen colors as looks hold them, taken once for the many
// cells of a frame.
class Shades {
 public:
  Shades(const sim::Console& console, bool indices);
  uint32_t operator[](int index) const { return shade_[index & 0x0F]; }
  // How `cell` looks, as LookOf gives it.
  CellLook Of(const sim::Cell& cell) const {
    int foreground = cell.attr & 0x0F;
    int background = (cell.attr >> 4) & 0x0F;
    if (cell.attr & kReverseVideo) std::swap(foreground, background);
    return {Visible(cell.ch), shade_[foreground], shade_[background],
            (cell.attr & kUnderscore) != 0};
  }
  // A cell outside the buffer: a blank in the default colors.
  CellLook Blank() const { return {u' ', shade_[7], shade_[0], false}; }

  static constexpr win::Word kReverseVideo = 0x4000;
  static constexpr win::Word kUnderscore = 0x8000;

 private:
  uint32_t shade_[16];
};

inline int WindowWidth(const sim::Console& console) {
  return console.window.Right - console.window.Left + 1;
}
inline int WindowHeight(const sim::Console& console) {
  return console.window.Bottom - console.window.Top + 1;
}

}  // namespace host
