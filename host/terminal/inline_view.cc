#include "host/terminal/inline_view.h"

#include <algorithm>

#include "host/terminal/view.h"

namespace host {

namespace {

// A blank in the console's own background shows as the terminal's own
// blank: rows are not painted out to the console's width.
bool PlainBlank(const CellLook& look, uint32_t background) {
  return look.ch == u' ' && look.background == background && !look.underline;
}

// Console row `row` as the terminal shows it, into `looks`: up to its last
// cell that is not a plain blank, and at most `columns` cells.
void RowLooks(const sim::Console& console, const Shades& shades, int row, int columns,
              std::vector<CellLook>& looks) {
  looks.clear();
  if (row < 0 || row >= console.height) return;
  uint32_t background = shades[0];
  int width = std::min<int>(console.width, columns);
  const sim::Cell* cells = &console.cells[static_cast<size_t>(row) * console.width];
  size_t kept = 0;
  for (int column = 0; column < width; ++column) {
    looks.push_back(shades.Of(cells[column]));
    if (!PlainBlank(looks.back(), background)) kept = looks.size();
  }
  looks.resize(kept);
}

bool SameColors(const CellLook& a, const CellLook& b) {
  return a.foreground == b.foreground && a.background == b.background && a.underline == b.underline;
}

bool RowHasText(const sim::Console& console, int row) {
  if (row < 0 || row >= console.height) return false;
  const sim::Cell* cell = &console.cells[static_cast<size_t>(row) * console.width];
  for (int column = 0; column < console.width; ++column)
    if (cell[column].ch != u' ' && cell[column].ch != 0) return true;
  return false;
}

}  // namespace

void InlineView::MoveTo(std::string& out, int64_t line, int column) {
  if (line < line_) out += "\x1b[" + std::to_string(line_ - line) + "A";
  if (line > line_) out += "\x1b[" + std::to_string(line - line_) + "B";
  line_ = line;
  if (column == column_) return;
  out += column == 0 ? std::string("\r") : "\x1b[" + std::to_string(column + 1) + "G";
  column_ = column;
}

void InlineView::Reach(std::string& out, int64_t line, int rows) {
  int64_t last = top_ + static_cast<int64_t>(lines_.size()) - 1;
  if (line <= last) return;
  MoveTo(out, last, column_ < 0 ? 0 : column_);
  // New lines take the current background where the terminal erases with
  // it: the default colors first.
  if (!sgr_.empty()) out += "\x1b[0m";
  sgr_.clear();
  for (; last < line; ++last) {
    out += "\r\n";
    lines_.emplace_back();
    while (static_cast<int64_t>(lines_.size()) > rows) {
      lines_.erase(lines_.begin());
      ++top_;
    }
  }
  line_ = line;
  column_ = 0;
}

void InlineView::Follow(const sim::Console& console) {
  if (!started_) {
    started_ = true;
    scrolled_ = console.scrolledRows;
    shift_ = -static_cast<int64_t>(console.cursor.Y);
    firstLine_ = top_ = line_ = 0;
    lines_.assign(1, {});
    // The terminal's cursor is taken to stand at a line's start, as a
    // program started from a shell finds it.
    column_ = 0;
  }
  // Rows the buffer scrolled up by are on the same lines as before.
  shift_ += static_cast<int64_t>(console.scrolledRows - scrolled_);
  scrolled_ = console.scrolledRows;
}

std::string InlineView::Update(const sim::Console& console, int rows, int columns) {
  if (rows <= 0 || columns <= 0) return {};
  height_ = rows;
  Follow(console);
  std::string out;
  int cursorRow = console.cursor.Y;
  // A program that put its cursor above what the terminal still shows of
  // the flow (a cleared console, say) goes on below it.
  int64_t shownFrom = std::max(firstLine_, top_);
  if (LineOf(cursorRow) < shownFrom) {
    int64_t last = top_ + static_cast<int64_t>(lines_.size()) - 1;
    int64_t next = lines_.back().empty() ? last : last + 1;
    shift_ = next - cursorRow;
    firstLine_ = next;
    shownFrom = std::max(firstLine_, top_);
  }
  // The rows to draw: the flow's up to the cursor's, those below it in the
  // window that hold text, and those drawn before.
  int bottom = cursorRow;
  for (int row = std::min<int>(console.window.Bottom, console.height - 1); row > cursorRow; --row) {
    if (RowHasText(console, row)) {
      bottom = row;
      break;
    }
  }
  int64_t lastDrawn = top_ + static_cast<int64_t>(lines_.size()) - 1;
  int64_t lastLine = std::max(LineOf(bottom), lastDrawn);
  // Every line from the oldest the terminal still shows: new ones are drawn
  // before they scroll away, so the terminal keeps all of them.
  const Shades shades(console, paletteIndices_);
  std::vector<CellLook>& now = rowLooks_;  // kept: no allocation a row
  for (int64_t line = shownFrom; line <= lastLine; ++line) {
    RowLooks(console, shades, static_cast<int>(line - shift_), columns, now);
    Reach(out, line, rows);
    if (line < top_) continue;
    std::vector<CellLook>& before = lines_[static_cast<size_t>(line - top_)];
    size_t first = 0;
    while (first < now.size() && first < before.size() && now[first] == before[first]) ++first;
    if (first == now.size() && first == before.size()) continue;
    MoveTo(out, line, static_cast<int>(first));
    // The sequence is formatted only where the colors change along the row.
    const CellLook* colors = nullptr;
    for (size_t column = first; column < now.size(); ++column) {
      if (colors == nullptr || !SameColors(now[column], *colors)) {
        sgrScratch_.clear();
        AppendSgr(sgrScratch_, now[column].foreground, now[column].background,
                  now[column].underline);
        if (sgrScratch_ != sgr_) out += sgr_ = sgrScratch_;
        colors = &now[column];
      }
      AppendUtf8(out, now[column].ch);
      // A character that may take two columns leaves the cursor uncertain;
      // so does the last column, where the terminal waits to wrap.
      column_ = now[column].ch < 0x1100 && static_cast<int>(column) + 1 < columns
                    ? static_cast<int>(column) + 1
                    : -1;
    }
    if (before.size() > now.size()) {
      MoveTo(out, line, static_cast<int>(now.size()));
      if (!sgr_.empty()) out += "\x1b[0m";
      sgr_.clear();
      out += "\x1b[K";
    }
    before.assign(now.begin(), now.end());
  }
  // The cursor where the console has it, in the console's colors, so that
  // what the terminal echoes shows in them.
  int64_t cursorLine = LineOf(cursorRow);
  Reach(out, cursorLine, rows);
  int cursorColumn = std::clamp<int>(console.cursor.X, 0, columns - 1);
  if (cursorLine != line_ || cursorColumn != column_) MoveTo(out, cursorLine, cursorColumn);
  sgrScratch_.clear();
  AppendSgr(sgrScratch_, shades[console.attributes & 0x0F],
            shades[(console.attributes >> 4) & 0x0F], false);
  if (sgrScratch_ != sgr_) out += sgr_ = sgrScratch_;
  return out;
}

void InlineView::TakeEchoed(const sim::Console& console, int from) {
  if (!started_) return;
  Follow(console);
  int64_t cursorLine = LineOf(console.cursor.Y);
  int64_t lastDrawn = top_ + static_cast<int64_t>(lines_.size()) - 1;
  for (int64_t line = lastDrawn + 1; line <= cursorLine; ++line) lines_.emplace_back();
  // The echo scrolled the terminal: the lines above its top are gone.
  while (static_cast<int64_t>(lines_.size()) > height_) {
    lines_.erase(lines_.begin());
    ++top_;
  }
  const Shades shades(console, paletteIndices_);
  for (int64_t line = std::max<int64_t>(LineOf(from), top_); line <= cursorLine; ++line)
    RowLooks(console, shades, static_cast<int>(line - shift_), console.width,
             lines_[static_cast<size_t>(line - top_)]);
  line_ = cursorLine;
  column_ = console.cursor.X;
  // The terminal echoed in the colors it had; the line ends there reset
  // nothing, so they are taken as unknown.
  sgr_ = "?";
}

void InlineView::Resume(const sim::Console& console, int fromRow) {
  if (!started_) return;
  Follow(console);
  int64_t last = top_ + static_cast<int64_t>(lines_.size()) - 1;
  // The terminal's cursor is back where it was; the flow goes on at the
  // start of the line after it, or on it when nothing is drawn there.
  int64_t at = std::clamp(line_, top_, last);
  int64_t next = lines_[static_cast<size_t>(at - top_)].empty() ? at : at + 1;
  shift_ = next - std::min<int>(fromRow, console.cursor.Y);
  firstLine_ = next;
  sgr_ = "?";
}

std::string InlineView::Redraw(const sim::Console& console, int rows, int columns) {
  if (!started_ || rows <= 0) return Update(console, rows, columns);
  Follow(console);
  int64_t last = top_ + static_cast<int64_t>(lines_.size()) - 1;
  int64_t newTop = std::max(std::min(firstLine_, last), std::max(top_, last - rows + 1));
  // The terminal's first line becomes `newTop`, every line blank.
  lines_.assign(static_cast<size_t>(last - newTop + 1), {});
  top_ = newTop;
  line_ = top_;
  column_ = 0;
  sgr_.clear();
  return "\x1b[0m\x1b[H\x1b[2J" + Update(console, rows, columns);
}

std::string InlineView::ExitBytes() const {
  int64_t below = top_ + static_cast<int64_t>(lines_.size()) - 1 - line_;
  return "\x1b[0m" + (below > 0 ? "\x1b[" + std::to_string(below) + "B" : std::string()) + "\r\n";
}

std::string InlineView::Leave(const sim::Console& console) {
  if (!started_) return {};
  Follow(console);
  std::string out;
  int64_t target = LineOf(console.cursor.Y) + (console.cursor.X > 0 ? 1 : 0);
  // Below whatever was drawn under the cursor as well.
  for (int64_t line = top_ + static_cast<int64_t>(lines_.size()) - 1; line >= target; --line) {
    if (line >= top_ && !lines_[static_cast<size_t>(line - top_)].empty()) {
      target = line + 1;
      break;
    }
  }
  Reach(out, target, 1 << 30);
  MoveTo(out, target, 0);
  if (!sgr_.empty()) out += "\x1b[0m";
  sgr_.clear();
  return out;
}

}  // namespace host
