// How the simulated console's cells look: their characters and colors
// through the color table, for the terminal's view and the picture alike.
#pragma once

#include <cstdint>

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

inline int WindowWidth(const sim::Console& console) {
  return console.window.Right - console.window.Left + 1;
}
inline int WindowHeight(const sim::Console& console) {
  return console.window.Bottom - console.window.Top + 1;
}

}  // namespace host
