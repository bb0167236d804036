// A dialog of the module's resources as a form, laid out as its template
// says: the group boxes' texts over their edit fields, the radio buttons,
// the push buttons. Tab and the arrows move between them; a control's
// underlined letter (with Alt, or alone away from an edit field) goes to it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/forms/form.h"

namespace host {

class ResourceForm : public Form {
 public:
  // The dialog window `dialog` of the simulated world and its controls,
  // whose texts and checks the form changes.
  ResourceForm(uint64_t dialog, int viewRows, int viewColumns);

  FormResult Press(FormKey key) override;
  void Draw(FormCanvas& canvas) const override;
  int Width() const override { return width_ + 2; }
  int Height() const override { return lines_ + 4; }

  // The control with the focus (its id); 0 when the dialog has none.
  int FocusId() const;

 private:
  void MoveTo(size_t stop);
  // The mnemonic `letter`'s control: a group box's goes to the control after
  // it, a radio button is chosen, a push button pressed.
  FormResult Mnemonic(char16_t letter);
  FormResult PressButton(uint64_t control);

  uint64_t dialog_;
  std::vector<uint64_t> controls_;
  std::vector<uint64_t> stops_;  // the controls one can move to
  size_t focus_ = 0;
  EditField field_;  // the focused edit field's text as it is edited
  int width_ = 0;
  int bottom_ = 1;  // of the lowest control, in dialog units
  int lines_ = 4;
};

}  // namespace host
