/*
 * Draws forms into a grid of cells, turns the grid into terminal escape bytes, and edits a field's
 * text by key. Label, Fill and Frame all write through Text, which clips to the grid and passes
 * each character through Visible. RenderForm writes each row with one color sequence per run of
 * equal cells. Form::Show draws a form, then overwrites its last row with a notice when Needs
 * found the view too small.
 */
#include "host/forms/form.h"

#include <algorithm>

#include "host/printable.h"
#include "platform/utf.h"

namespace host {

// At least one cell each way, so the clamping in At always finds a cell.
FormCanvas::FormCanvas(int width, int height)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      cells_(static_cast<size_t>(width_) * static_cast<size_t>(height_)) {}

void FormCanvas::Text(int row, int column, std::u16string_view text, uint32_t ink, uint32_t paper) {
  if (row < 0 || row >= height_) return;
  for (size_t i = 0; i < text.size(); ++i) {
    int at = column + static_cast<int>(i);
    // Past the right edge the rest is dropped; cells left of column 0 are skipped, so text may
    // start off the grid.
    if (at >= width_) return;
    if (at < 0) continue;
    char16_t c = text[i];
    // One cell is one character: half of a pair shows as the replacement.
    if (c >= 0xD800 && c < 0xE000) c = u'\uFFFD';
    FormCell& cell = cells_[static_cast<size_t>(row * width_ + at)];
    cell = {Visible(c), ink, paper, false};
  }
}

std::u16string WithoutMarks(std::u16string_view text, size_t& mnemonic) {
  std::u16string shown;
  mnemonic = std::u16string::npos;
  for (size_t i = 0; i < text.size(); ++i) {
    // An "&" at the very end stays as it is. "&&" adds one "&" and marks nothing, and only the
    // first marked character counts: "Save &As" gives "Save As" with the mnemonic at 5.
    if (text[i] == u'&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != u'&' && mnemonic == std::u16string::npos) mnemonic = shown.size();
    }
    shown += text[i];
  }
  return shown;
}

// Only A to Z are lowered.
char16_t Lowered(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

char16_t MnemonicOf(std::u16string_view text) {
  size_t mnemonic;
  std::u16string shown = WithoutMarks(text, mnemonic);
  // "&Open" gives 'o'.
  return mnemonic == std::u16string::npos ? 0 : Lowered(shown[mnemonic]);
}

void FormCanvas::Label(int row, int column, std::u16string_view text, uint32_t ink,
                       uint32_t paper) {
  size_t mnemonic;
  std::u16string shown = WithoutMarks(text, mnemonic);
  Text(row, column, shown, ink, paper);
  if (mnemonic == std::u16string::npos || row < 0 || row >= height_) return;
  int at = column + static_cast<int>(mnemonic);
  // The underline goes on after Text has written the cell.
  if (at >= 0 && at < width_) cells_[static_cast<size_t>(row * width_ + at)].underline = true;
}

void FormCanvas::Fill(int row, int column, int count, uint32_t paper) {
  // A negative count draws nothing.
  Text(row, column, std::u16string(static_cast<size_t>(std::max(0, count)), u' '), kFormInk, paper);
}

void FormCanvas::Frame(std::u16string_view title) {
  for (int row = 0; row < height_; ++row) Fill(row, 0, width_, kFormFace);
  // The face first, then the bar over row 0, with the title from column 1.
  Fill(0, 0, width_, kFormTitle);
  Text(0, 1, title, kFormTitleInk, kFormTitle);
}

void FormCanvas::SetCursor(int row, int column) {
  // A place outside the grid hides the cursor, but the place is still stored.
  cursorShown_ = row >= 0 && row < height_ && column >= 0 && column < width_;
  cursorRow_ = row;
  cursorColumn_ = column;
}

const FormCell& FormCanvas::At(int row, int column) const {
  // Out-of-range reads return the nearest edge cell.
  row = std::clamp(row, 0, height_ - 1);
  column = std::clamp(column, 0, width_ - 1);
  return cells_[static_cast<size_t>(row * width_ + column)];
}

std::u16string FormCanvas::Row(int row) const {
  std::u16string text;
  if (row < 0 || row >= height_) return text;
  for (int column = 0; column < width_; ++column) text += At(row, column).character;
  return text;
}

int FormCanvas::Find(std::u16string_view text) const {
  for (int row = 0; row < height_; ++row) {
    size_t at = Row(row).find(text);
    // With width 58, text found at row 2, column 18 gives 134. Text is searched one row at a time,
    // so text running across two rows is not found.
    if (at != std::u16string::npos) return row * width_ + static_cast<int>(at);
  }
  return -1;
}

namespace {

std::string Rgb(uint32_t value) {
  // The terminal's "r;g;b" from 0xRRGGBB.
  return std::to_string(value >> 16 & 0xFF) + ";" + std::to_string(value >> 8 & 0xFF) + ";" +
         std::to_string(value & 0xFF);
}

std::string MoveTo(int row, int column) {
  // The terminal counts rows and columns from 1.
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

}  // namespace

std::string RenderForm(const FormCanvas& canvas, int top, int left) {
  // The cursor is hidden while the cells are written.
  std::string bytes = "\x1b[?25l";
  for (int row = 0; row < canvas.height(); ++row) {
    bytes += MoveTo(top + row, left);
    const FormCell* last = nullptr;
    std::u16string run;
    for (int column = 0; column < canvas.width(); ++column) {
      const FormCell& cell = canvas.At(row, column);
      // The run so far is flushed and a new color sequence written only when ink, paper or
      // underline change.
      if (last == nullptr || cell.ink != last->ink || cell.paper != last->paper ||
          cell.underline != last->underline) {
        bytes += utf::ToUtf8(run);
        run.clear();
        // Each sequence starts with 0, so an underline from the run before does not carry over.
        bytes += "\x1b[0;38;2;" + Rgb(cell.ink) + ";48;2;" + Rgb(cell.paper) +
                 (cell.underline ? ";4m" : "m");
        last = &cell;
      }
      run += cell.character;
    }
    bytes += utf::ToUtf8(run);
  }
  // Attributes are reset after the form, and the cursor is moved and shown only when the canvas
  // has one in sight.
  bytes += "\x1b[0m";
  if (canvas.cursorShown())
    bytes += MoveTo(top + canvas.cursorRow(), left + canvas.cursorColumn()) + "\x1b[?25h";
  return bytes;
}

void Form::Show(FormCanvas& canvas) const {
  Draw(canvas);
  if (!cut_) return;
  int last = canvas.height() - 1;
  // The last row is cleared and replaced by the notice.
  canvas.Fill(last, 0, canvas.width(), kFormFace);
  canvas.Text(last, 0, u"The terminal is too small for all of this form.", kFormNote);
}

void EditField::Set(std::u16string_view value, bool select) {
  // The value is cut to the limit, and the cursor goes to its end.
  text = std::u16string(value.substr(0, limit));
  cursor = text.size();
  selected = select;
}

bool EditField::Press(FormKey key, bool& changed) {
  changed = false;
  bool wasSelected = selected;
  switch (key.kind) {
    case FormKeyKind::kCharacter:
      if (wasSelected) {
        // A character typed over a selection first clears the text, then goes in at 0.
        changed = !text.empty();
        text.clear();
        cursor = 0;
      }
      selected = false;
      // Typing stops at the field's limit, as the system's edit field does.
      if (text.size() >= limit) return true;
      text.insert(cursor++, 1, key.character);
      changed = true;
      return true;
    case FormKeyKind::kBackspace:
    case FormKeyKind::kDelete:
      selected = false;
      // Either deletion key over a selection clears the whole text.
      if (wasSelected) {
        changed = !text.empty();
        text.clear();
        cursor = 0;
      } else if (key.kind == FormKeyKind::kBackspace && cursor > 0) {
        text.erase(--cursor, 1);
        changed = true;
      } else if (key.kind == FormKeyKind::kDelete && cursor < text.size()) {
        text.erase(cursor, 1);
        changed = true;
      }
      return true;
    case FormKeyKind::kLeft:
      selected = false;
      if (cursor > 0) --cursor;
      return true;
    case FormKeyKind::kRight:
      selected = false;
      if (cursor < text.size()) ++cursor;
      return true;
    case FormKeyKind::kHome:
      selected = false;
      cursor = 0;
      return true;
    case FormKeyKind::kEnd:
      selected = false;
      cursor = text.size();
      return true;
    // Keys the field does not take are left for the form.
    default: return false;
  }
}

void EditField::Draw(FormCanvas& canvas, int row, int column, int width, bool focused) const {
  if (width <= 0) return;
  // The text from where the cursor (one cell after the text at its end)
  // stays in sight.
  size_t visible = static_cast<size_t>(width);
  // With width 10 and the cursor at 25, the text from 16 to 25 shows, and the cursor sits 9 cells
  // in.
  size_t first = cursor + 1 > visible ? cursor + 1 - visible : 0;
  std::u16string shown = text.substr(first, visible);
  uint32_t paper = focused ? kFormFocus : kFormField;
  canvas.Fill(row, column, width, paper);
  // A selected text in a focused field is drawn in the selection colors.
  canvas.Text(row, column, shown, focused && selected ? kFormField : kFormInk,
              focused && selected ? kFormTitle : paper);
  if (focused) canvas.SetCursor(row, column + static_cast<int>(cursor - first));
}

}  // namespace host
