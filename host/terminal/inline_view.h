// The simulated console drawn inline, as any command-line program's output:
// its rows from where the terminal's cursor stood on, the terminal scrolling
// as they grow, and nothing above them touched. Only rows the terminal still
// shows are redrawn when the console changes them; rows that scrolled away
// stay as they were written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/console_look.h"
#include "platform/sim/world.h"

namespace host {

class InlineView {
 public:
  // With `paletteIndices`, cells are drawn in the terminal's sixteen palette
  // colors instead of RGB values.
  explicit InlineView(bool paletteIndices = false) : paletteIndices_(paletteIndices) {}

  // The bytes that bring the terminal's lines to the console's rows as they
  // are now, for a terminal of `rows` x `columns`, ending with the cursor on
  // the console's cursor in the console's current colors. The first update
  // takes the line the terminal's cursor stands on (at its start) as the
  // console's cursor row.
  std::string Update(const sim::Console& console, int rows, int columns);

  // The terminal itself showed text the console now holds too (it echoed a
  // line typed for a read): the console's rows from `from` to its cursor
  // are taken as shown, with the terminal's cursor at the console's.
  void TakeEchoed(const sim::Console& console, int from);
  // The terminal's cursor column and colors are unknown (it echoed a key,
  // say, or gave back a screen).
  void LoseCursor() {
    column_ = -1;
    sgr_ = "?";
  }
  // What puts the terminal right when a signal ends the shell now: the
  // default colors, the cursor at the start of the line after the output.
  std::string ExitBytes() const;
  // The terminal was given back after full-screen work: its cursor is where
  // it was, and the console's rows from `fromRow` on (where the work's
  // cursor stood last) continue the flow below what was drawn; the rows
  // above it (the full-screen work) are no part of it.
  void Resume(const sim::Console& console, int fromRow);
  // Clears the terminal and draws the flow's last rows again from its top
  // (Ctrl+L).
  std::string Redraw(const sim::Console& console, int rows, int columns);
  // Puts the terminal's cursor at the start of the line after the output,
  // with the default colors, for what the terminal shows next.
  std::string Leave(const sim::Console& console);

 private:
  // The terminal's line of console row `row`.
  int64_t LineOf(int row) const { return row + shift_; }
  // Moves the terminal's cursor to `line` (one it shows) and `column`.
  void MoveTo(std::string& out, int64_t line, int column);
  // Adds lines below the last one drawn until `line` is on the terminal.
  void Reach(std::string& out, int64_t line, int rows);
  void Follow(const sim::Console& console);

  bool paletteIndices_;
  bool started_ = false;
  uint64_t scrolled_ = 0;  // the console's scrolledRows seen last
  // Terminal lines count from 0, the line the first update started on.
  int64_t shift_ = 0;      // console row r is drawn on line r + shift_
  int64_t firstLine_ = 0;  // the flow's first line; the lines above are not ours
  int64_t top_ = 0;        // the first line of `lines_`, the oldest still on screen
  std::vector<std::vector<CellLook>> lines_;  // what the lines show, trailing blanks cut
  int64_t height_ = 1 << 30;                  // the terminal's rows at the last update
  int64_t line_ = 0;                          // the terminal's cursor
  int column_ = 0;                            // -1: unknown
  std::string sgr_;                           // the terminal's colors; empty: the default
  // Reused from frame to frame, so that a frame allocates nothing a row.
  std::vector<CellLook> rowLooks_;
  std::string sgrScratch_;
};

}  // namespace host
