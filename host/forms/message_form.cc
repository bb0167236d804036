/*
 * Turns a common message box's state into a form. The constructor picks the buttons from the box's
 * type, sizes the form from the title, the text's lines and the row of buttons, and then wraps the
 * text to the width it chose. Press maps keys either to focus moves or to closing with a button's
 * result. Draw lays the text out above one row of buttons, stepping by the same width per button
 * that the constructor counted.
 */
#include "host/forms/message_form.h"

#include <algorithm>

namespace host {

namespace {

// The buttons of a box's type (its low four bits), as the system gives them.
std::vector<MessageForm::Choice> ChoicesOf(unsigned type) {
  // Any type not listed gives a lone OK button, so the list is never empty. Press's modulo and
  // front() depend on that.
  switch (type) {
    case win::kMbOkCancel: return {{u"OK", win::kIdOk}, {u"Cancel", win::kIdCancel}};
    case win::kMbAbortRetryIgnore:
      return {{u"&Abort", win::kIdAbort}, {u"&Retry", win::kIdRetry}, {u"&Ignore", win::kIdIgnore}};
    case win::kMbYesNoCancel:
      return {{u"&Yes", win::kIdYes}, {u"&No", win::kIdNo}, {u"Cancel", win::kIdCancel}};
    case win::kMbYesNo: return {{u"&Yes", win::kIdYes}, {u"&No", win::kIdNo}};
    case win::kMbRetryCancel: return {{u"&Retry", win::kIdRetry}, {u"Cancel", win::kIdCancel}};
    default: return {{u"OK", win::kIdOk}};
  }
}

// `text`'s lines, each broken at blanks (or, for a word too long, anywhere)
// to at most `width` characters.
std::vector<std::u16string> Wrapped(const std::u16string& text, size_t width) {
  std::vector<std::u16string> lines;
  for (size_t start = 0;;) {
    size_t end = text.find(u'\n', start);
    std::u16string line = text.substr(start, end == std::u16string::npos ? end : end - start);
    // A trailing carriage return is dropped, so CRLF text wraps the same as LF text.
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    while (line.size() > width) {
      // A line over `width` is cut at its last blank at or before `width`, and the blank is
      // dropped. With width 10, "hello world again" gives "hello", "world" and "again".
      size_t cut = line.rfind(u' ', width);
      // A word with no blank, or a blank only at position 0, is cut hard at `width`.
      if (cut == std::u16string::npos || cut == 0) cut = width;
      lines.push_back(line.substr(0, cut));
      line.erase(0, cut < line.size() && line[cut] == u' ' ? cut + 1 : cut);
    }
    lines.push_back(line);
    if (end == std::u16string::npos) break;
    start = end + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace

MessageForm::MessageForm(const sim::CommonDialog& state, std::u16string title, int viewRows,
                         int viewColumns)
    : title_(std::move(title)), choices_(ChoicesOf(state.buttons & win::kMbTypeMask)) {
  size_t widest = title_.size() + 4;
  // `start <= size` also visits the piece after a final line break. Each unwrapped line adds four
  // columns for frame and margins.
  for (size_t start = 0; start <= state.text.size();) {
    size_t end = state.text.find(u'\n', start);
    if (end == std::u16string::npos) end = state.text.size();
    widest = std::max(widest, end - start + 4);
    start = end + 1;
  }
  // The buttons always fit: "[ " label " ]" and two blanks between them.
  size_t buttons = 2;
  for (const Choice& choice : choices_) {
    size_t mnemonic;
    // Each button takes 6 more columns: "[ " and " ]" plus two blanks, the same step Draw takes.
    // OK and Cancel give 2 + 8 + 12 = 22.
    buttons += WithoutMarks(choice.label, mnemonic).size() + 6;
  }
  widest = std::max(widest, buttons + 2);
  Needs(static_cast<int>(buttons + 2), 0, viewRows, viewColumns);
  // The width is at least 30 columns, at most the view's width, and never under 1.
  width_ = std::max(1, std::min(static_cast<int>(std::max<size_t>(widest, 30)), viewColumns));
  lines_ = Wrapped(state.text, static_cast<size_t>(std::max(1, width_ - 4)));
  // The text gets five more rows for the frame, the margins and the button row, clipped to the
  // view.
  height_ = std::max(1, std::min(static_cast<int>(lines_.size()) + 5, viewRows));
}

int MessageForm::EscapeButton() const {
  for (int wanted : {win::kIdCancel, win::kIdOk, win::kIdNo})
    for (const Choice& choice : choices_)
      if (choice.button == wanted) return wanted;
  // Abort/Retry/Ignore has none of the three buttons. Escape then leaves it open, and a closed
  // input falls back to its first button.
  return -1;
}

FormResult MessageForm::Press(FormKey key) {
  size_t count = choices_.size();
  switch (key.kind) {
    case FormKeyKind::kEnter: return Close(choices_[focus_].button);
    case FormKeyKind::kCharacter:
    case FormKeyKind::kAlt:
      if (key.character == u' ') return Close(choices_[focus_].button);
      for (const Choice& choice : choices_)
        if (MnemonicOf(choice.label) == Lowered(key.character)) return Close(choice.button);
      return FormResult::kOpen;
    case FormKeyKind::kRight:
    case FormKeyKind::kTab:
    // The modulo is safe because `count` is at least 1, since ChoicesOf never returns an empty
    // list.
    case FormKeyKind::kDown: focus_ = (focus_ + 1) % count; return FormResult::kOpen;
    case FormKeyKind::kLeft:
    case FormKeyKind::kBackTab:
    case FormKeyKind::kUp: focus_ = (focus_ + count - 1) % count; return FormResult::kOpen;
    case FormKeyKind::kClosed:
      // Nobody is left to answer: the box closes however it can.
      return Close(EscapeButton() < 0 ? choices_.front().button : EscapeButton());
    case FormKeyKind::kEscape:
    case FormKeyKind::kInterrupt:
      if (EscapeButton() >= 0) return Close(EscapeButton());
      return FormResult::kOpen;
    default: return FormResult::kOpen;
  }
}

void MessageForm::Draw(FormCanvas& canvas) const {
  canvas.Frame(title_);
  // The buttons always show; a text taller than the view ends in "…".
  int room = std::max(0, height_ - 5);
  int shown = std::min(static_cast<int>(lines_.size()), room);
  for (int i = 0; i < shown; ++i) {
    std::u16string line = lines_[static_cast<size_t>(i)];
    if (i == shown - 1 && shown < static_cast<int>(lines_.size())) line += u" \u2026";
    canvas.Text(2 + i, 2, line);
  }
  // The button row sits two rows below the text, but stays inside the frame when the height was
  // clipped.
  int row = std::min(shown + 3, height_ - 1);
  int column = 2;
  for (size_t i = 0; i < choices_.size(); ++i) {
    std::u16string label = u"[ " + std::u16string(choices_[i].label) + u" ]";
    canvas.Label(row, column, label, kFormInk, i == focus_ ? kFormFocus : kFormFace);
    size_t mnemonic;
    // Each step is the bracketed label's shown width plus two blanks, which is 6 more than the
    // bare label, as the constructor counted.
    column += static_cast<int>(WithoutMarks(label, mnemonic).size()) + 2;
  }
}

}  // namespace host
