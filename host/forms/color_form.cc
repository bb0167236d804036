/*
 * Runs the color dialog as a terminal form over the dialog state's color. Tab and the arrows move
 * the focus among the five parts. What is typed is read as a color, and Left/Right either nudge
 * one channel or step through the custom colors. Enter closes with OK only when the field names a
 * color. Each change made outside the field ends in Follow, which rewrites the field from the
 * color so the two agree.
 */
#include "host/forms/color_form.h"

#include <algorithm>
#include <cstdio>

#include "host/color_answer.h"
#include "platform/utf.h"

namespace host {

namespace {

// The count of Part's members: the focus wraps modulo it.
constexpr int kParts = 5;

// The colors keep red in the low byte, as Draw reads them, and the canvas wants 0xRRGGBB: a color
// of 0x0000FF becomes 0xFF0000.
uint32_t Rgb(win::ColorRef color) {
  return (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF);
}

std::u16string HexText(win::ColorRef color) {
  char text[8];
  // "#%06x" of the reordered value, so pure red reads "#ff0000".
  std::snprintf(text, sizeof text, "#%06x", Rgb(color));
  return utf::FromUtf8(text);
}

std::u16string Decimal(unsigned value) { return utf::FromUtf8(std::to_string(value)); }

}  // namespace

bool ReadTypedColor(std::u16string_view typed, const win::ColorRef (&custom)[16],
                    win::ColorRef& color) {
  std::string text = utf::ToUtf8(typed);
  size_t first = text.find_first_not_of(" \t");
  // "$" followed by one or two digits from 0 to 15, with blanks allowed around them. "$7" takes
  // custom color 7, while "$", "$16" and "$1a" fail and leave `color` as it was.
  if (first != std::string::npos && text[first] == '$') {
    size_t end = text.find_last_not_of(" \t") + 1;
    std::string digits = text.substr(first + 1, end - first - 1);
    if (digits.empty() || digits.size() > 2 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
      return false;
    int index = std::stoi(digits);
    if (index > 15) return false;
    color = custom[index];
    return true;
  }
  uint32_t parsed = 0;
  // Every other text goes to ReadColorAnswer, and `color` changes only when that succeeds.
  if (!ReadColorAnswer(text, parsed)) return false;
  color = parsed;
  return true;
}

ColorForm::ColorForm(sim::CommonDialog& state, std::u16string title, int viewRows, int viewColumns)
    : state_(state),
      title_(std::move(title)),
      width_(std::min(58, viewColumns)),
      height_(std::min(15, viewRows)) {
  // The form shrinks to the view; when 58 by 15 does not fit, Show marks its last row.
  Needs(58, 15, viewRows, viewColumns);
  field_.limit = 40;
  // The field's text stands selected, as in the system's dialog, until
  // something is typed: typing replaces it.
  Follow();
}

void ColorForm::Follow() {
  field_.Set(HexText(state_.color), true);
  note_.clear();
}

FormResult ColorForm::Press(FormKey key) {
  win::ColorRef& color = state_.color;
  if (key.kind == FormKeyKind::kEnter) {
    // On success ReadTypedColor has already stored the color. On failure the note quotes the text
    // and the focus goes back to the field.
    if (ReadTypedColor(field_.text, state_.custom, color)) return Close(win::kIdOk);
    note_ = u"Not a color: \"" + field_.text + u"\"";
    focus_ = Part::kTyped;
    return FormResult::kOpen;
  }
  if (Cancels(key)) return Close(win::kIdCancel);
  int focus = static_cast<int>(focus_);
  if (key.kind == FormKeyKind::kTab || key.kind == FormKeyKind::kDown) {
    // Wraps around: Tab from kCustom goes to kTyped, and Up from kTyped goes to kCustom through
    // the added kParts - 1.
    focus_ = static_cast<Part>((focus + 1) % kParts);
    return FormResult::kOpen;
  }
  if (key.kind == FormKeyKind::kBackTab || key.kind == FormKeyKind::kUp) {
    focus_ = static_cast<Part>((focus + kParts - 1) % kParts);
    return FormResult::kOpen;
  }
  if (focus_ == Part::kTyped) {
    bool changed = false;
    if (field_.Press(key, changed) && changed) {
      // The swatch follows what is typed as soon as it names a color.
      ReadTypedColor(field_.text, state_.custom, color);
      note_.clear();
    }
    return FormResult::kOpen;
  }
  if (focus_ == Part::kCustom) {
    if (key.kind == FormKeyKind::kLeft || key.kind == FormKeyKind::kRight) {
      // Left adds 15 modulo 16, which is one step back: from 0 it goes to 15.
      custom_ = (custom_ + (key.kind == FormKeyKind::kLeft ? 15 : 1)) % 16;
      color = state_.custom[custom_];
      Follow();
    }
    return FormResult::kOpen;
  }
  // Only a channel can have the focus here. Left/Right step it by 1 and PageUp/PageDown by 16.
  int step = key.kind == FormKeyKind::kLeft       ? -1
             : key.kind == FormKeyKind::kRight    ? 1
             : key.kind == FormKeyKind::kPageDown ? -16
             : key.kind == FormKeyKind::kPageUp   ? 16
                                                  : 0;
  if (step == 0) return FormResult::kOpen;
  // The shift is 0 for red, 8 for green and 16 for blue.
  int shift = (focus - static_cast<int>(Part::kRed)) * 8;
  // The clamp keeps the step inside the channel: 250 + 16 gives 255 and does not carry into the
  // next byte.
  int part = std::clamp(static_cast<int>(color >> shift & 0xFF) + step, 0, 255);
  color = (color & ~(0xFFu << shift)) | static_cast<uint32_t>(part) << shift;
  Follow();
  return FormResult::kOpen;
}

void ColorForm::Draw(FormCanvas& canvas) const {
  win::ColorRef color = state_.color;
  unsigned parts[3] = {color & 0xFF, color >> 8 & 0xFF, color >> 16 & 0xFF};
  canvas.Frame(title_);
  // The swatch, 14 cells wide, fills rows 2 to 6.
  for (int row = 2; row <= 6; ++row) canvas.Fill(row, 2, 14, Rgb(color));
  canvas.Text(2, 18, u"Color:");
  field_.Draw(canvas, 2, 25, 22, focus_ == Part::kTyped);
  const char16_t* names[3] = {u"Red:", u"Green:", u"Blue:"};
  for (int i = 0; i < 3; ++i) {
    bool focused = static_cast<int>(focus_) == static_cast<int>(Part::kRed) + i;
    canvas.Text(3 + i, 18, names[i]);
    canvas.Text(3 + i, 25, u" " + Decimal(parts[i]) + u" ", kFormInk,
                focused ? kFormFocus : kFormField);
  }
  canvas.Text(6, 18, HexText(color));
  canvas.Text(7, 18, note_, kFormNote);
  canvas.Text(8, 2, u"Custom colors:", focus_ == Part::kCustom ? kFormTitle : kFormInk);
  for (int i = 0; i < 16; ++i) {
    // Two rows of eight slots, 7 cells each, so custom color 9 sits at row 10, column 9.
    int row = 9 + i / 8, column = 2 + (i % 8) * 7;
    std::u16string number = Decimal(static_cast<unsigned>(i));
    bool chosen = focus_ == Part::kCustom && i == custom_;
    canvas.Text(row, column, (chosen ? u">" : u" ") + number, chosen ? kFormTitle : kFormInk);
    // The swatch starts after the number, which is one or two characters wide.
    canvas.Fill(row, column + 1 + static_cast<int>(number.size()), 3, Rgb(state_.custom[i]));
  }
  canvas.Text(12, 2, u"Type a W3C name, #rgb, #rrggbb, r,g,b or $n. Tab: next part;");
  canvas.Text(13, 2, u"Left/Right: change it. Enter: OK. Esc: Cancel.");
}

}  // namespace host
