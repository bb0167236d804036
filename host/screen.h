// The simulated console made visible: drawn on the terminal in its own
// colors while the shell runs, or saved as an SVG picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sim/world.h"

namespace host {

// How one cell looks: its character and its colors as RGB values.
struct CellLook {
  char16_t ch;
  uint32_t foreground;
  uint32_t background;
  bool underline;
  bool operator==(const CellLook&) const = default;
};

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
    atRow_ = atColumn_ = -1;
  }
  // Puts the terminal's cursor at the start of the line after the console's
  // output, resets the colors and clears the rest of the terminal.
  std::string Leave(const sim::Console& console) const;

 private:
  bool paletteIndices_;
  std::vector<CellLook> shown_;  // empty: the terminal's contents are unknown
  int width_ = 0;
  int height_ = 0;
  int firstRow_ = 0;  // the window's first row that the terminal shows
  std::string sgr_;   // the terminal's current colors
  int atRow_ = -1;    // the terminal's cursor, when known
  int atColumn_ = -1;
  int cursorRow_ = -1;
  int cursorColumn_ = -1;
};

// An SVG picture of the console's window: every cell's background, its
// character in its foreground color, both through the color table.
std::string ConsoleSvg(const sim::Console& console);

// Where the shell's output goes while the console is shown.
struct ScreenSetup {
  bool draw = false;          // draw the console on the terminal of standard output
  bool outToConsole = false;  // standard output is written into the console
  bool errToConsole = false;
  bool outToStream = true;  // ... and (also) to the process's streams
  bool errToStream = true;
  bool echoInput = false;        // lines read at the prompt appear in the console
  bool terminalPalette = false;  // the terminal's palette is the color table
  bool framePerWrite = false;    // a frame after every console write (to compare)
};

// Routes the shell's output as `setup` says and starts drawing.
void StartScreen(const ScreenSetup& setup);
// The console view's size on the terminal (rows, columns), when it is drawn
// there; false otherwise.
bool DrawnViewSize(int& rows, int& columns);
// Draws the whole console view again (after a form covered part of it).
void RedrawScreen();

// Leaves the terminal with its cursor below the console's output and its
// colors reset. Nothing when the screen was not started.
void StopScreen();

}  // namespace host
