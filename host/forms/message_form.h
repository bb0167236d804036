// A message box as a form: its text, wrapped to the view, and its buttons,
// the first one the default; a button's underlined letter presses it.
#pragma once

#include <string>
#include <vector>

#include "host/forms/form.h"
#include "platform/sim/world.h"

namespace host {

class MessageForm : public Form {
 public:
  MessageForm(const sim::CommonDialog& state, std::u16string title, int viewRows, int viewColumns);

  FormResult Press(FormKey key) override;
  void Draw(FormCanvas& canvas) const override;
  int Width() const override { return width_; }
  int Height() const override { return height_; }

  // The buttons' labels ("&" before a mnemonic) and results, in order.
  struct Choice {
    const char16_t* label;
    int button;
  };
  const std::vector<Choice>& Choices() const { return choices_; }
  size_t Focus() const { return focus_; }

 private:
  // What Esc (and Ctrl+C, and the end of input) means: Cancel, else OK, else
  // No; -1 where the box has none of them.
  int EscapeButton() const;

  std::u16string title_;
  std::vector<std::u16string> lines_;
  std::vector<Choice> choices_;
  size_t focus_ = 0;
  int width_;
  int height_;
};

}  // namespace host
