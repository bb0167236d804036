/*
 * Turns a console cell into a look: the low four bits of its attribute pick the foreground and the
 * next four the background, both looked up in the console's color table as RGB or kept as palette
 * indices. LookOf does this per call, while Shades reads the sixteen colors once and applies them
 * to many cells.
 */
#include "host/console_look.h"

namespace host {

namespace {

uint32_t Rgb(win::ColorRef color) {
  // The low and third bytes trade places, so 0x00332211 becomes 0x112233.
  return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

}  // namespace

uint32_t Shade(const sim::Console& console, int index, bool indices) {
  return indices ? kPaletteIndex | static_cast<uint32_t>(index) : Rgb(console.colors[index]);
}

Shades::Shades(const sim::Console& console, bool indices) {
  for (int index = 0; index < 16; ++index) shade_[index] = Shade(console, index, indices);
}

CellLook LookOf(const sim::Console& console, int column, int row, bool indices) {
  CellLook look{u' ', Shade(console, 7, indices), Shade(console, 0, indices), false};
  // Cells outside the buffer read as a blank in colors 7 and 0.
  if (column < 0 || row < 0 || column >= console.width || row >= console.height) return look;
  // The buffer is row-major, `width` cells per row.
  const sim::Cell& cell =
      console.cells[static_cast<size_t>(row) * static_cast<size_t>(console.width) +
                    static_cast<size_t>(column)];
  int foreground = cell.attr & 0x0F;
  int background = (cell.attr >> 4) & 0x0F;
  // Attribute 0x4017 gives foreground 7 and background 1, then reversed, foreground 1 on
  // background 7.
  if (cell.attr & Shades::kReverseVideo) std::swap(foreground, background);
  return {Visible(cell.ch), Shade(console, foreground, indices),
          Shade(console, background, indices), (cell.attr & Shades::kUnderscore) != 0};
}

}  // namespace host
