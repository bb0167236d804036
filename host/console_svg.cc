/*
 * Draws the console's visible window as SVG on a fixed grid of 9 by 18 pixel cells. For each row
 * it first emits background rectangles, merging neighbouring cells of one background, then text
 * elements for runs of non-blank cells that share foreground and underline. Colors come from
 * LookOf as RGB, so the picture follows the console's color table. Window cells that lie outside
 * the buffer come out as blanks in the default colors.
 */
#include "host/console_svg.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "host/console_look.h"
#include "platform/utf.h"

namespace host {

namespace {

// Each cell holds one UTF-16 unit, converted on its own.
std::string Utf8(char16_t c) { return utf::ToUtf8(std::u16string_view(&c, 1)); }

}  // namespace

std::string ConsoleSvg(const sim::Console& console) {
  constexpr int kCellWidth = 9;
  constexpr int kCellHeight = 18;
  constexpr int kBaseline = 14;
  // A window whose edges cross gives zero rows or columns, so an empty picture.
  int width = std::max(WindowWidth(console), 0);
  int height = std::max(WindowHeight(console), 0);
  auto color = [](uint32_t rgb) {
    char text[8];
    // LookOf is called here without indices, so colors stay below 0x1000000, and "#rrggbb" with
    // its terminator fills the eight bytes exactly.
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
      // Backgrounds A, A, B give one rectangle at x 0, 18 wide, then one at x 18, 9 wide.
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
      // A blank needs no text, since its background is already drawn.
      if (look.ch == u' ') {
        ++column;
        continue;
      }
      std::string positions, text;
      int end = column;
      // The run starts at `column` itself, so its first cell always joins.
      for (; end < width; ++end) {
        CellLook next = LookOf(console, console.window.Left + end, y);
        if (next.ch == u' ' || next.foreground != look.foreground ||
            next.underline != look.underline)
          break;
        if (!positions.empty()) positions += ' ';
        // A run over columns 3 and 4 gives x="27 36".
        positions += std::to_string(end * kCellWidth);
        // Only these three characters need escaping inside element text.
        if (next.ch == u'&')
          text += "&amp;";
        else if (next.ch == u'<')
          text += "&lt;";
        else if (next.ch == u'>')
          text += "&gt;";
        else
          text += Utf8(next.ch);
      }
      // The baseline sits 14 pixels into the 18-pixel cell.
      svg += "<text x=\"" + positions + "\" y=\"" + std::to_string(row * kCellHeight + kBaseline) +
             "\" fill=\"" + color(look.foreground) + "\"" +
             (look.underline ? " text-decoration=\"underline\"" : "") + ">" + text + "</text>\n";
      column = end;
    }
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace host
