/*
 * Shows a simulated dialog window's child controls as a form, scaled from dialog units to
 * character cells. The constructor collects the controls that have ids and, among them, the stops
 * that can take the focus, meaning all but group boxes. It sizes the form from the controls'
 * rectangles. Press and Mnemonic move the focus through MoveTo, which loads an edit control's text
 * into the shared field_. Edit keys write that field back to the window's title, and a push button
 * closes the form with its id. Draw reads the windows on each call, so changes show at once.
 */
#include "host/forms/resource_form.h"

#include <algorithm>

#include "platform/dialogs.h"
#include "platform/sim/world.h"
#include "platform/window.h"

namespace host {

namespace {

sim::Window& WindowOf(uint64_t handle) { return sim::TheWorld().windows[handle]; }
win::Dword KindOf(const sim::Window& window) { return window.style & win::kBsTypeMask; }
bool IsEdit(const sim::Window& window) { return window.className == u"Edit"; }
bool IsButton(const sim::Window& window) { return window.className == u"Button"; }
bool IsRadio(const sim::Window& window) {
  return IsButton(window) &&
         (KindOf(window) == win::kBsRadioButton || KindOf(window) == win::kBsAutoRadioButton);
}
bool IsPushButton(const sim::Window& window) {
  return IsButton(window) &&
         (KindOf(window) == win::kBsPushButton || KindOf(window) == win::kBsDefPushButton);
}

}  // namespace

ResourceForm::ResourceForm(uint64_t dialog, int viewRows, int viewColumns) : dialog_(dialog) {
  // Only children with a nonzero control id take part. Their order is the order the world's window
  // table yields them, and it serves as both the Tab order and the mnemonic search order.
  for (const auto& [child, window] : sim::TheWorld().windows)
    if (window.parent == dialog && window.controlId != 0) controls_.push_back(child);
  for (uint64_t child : controls_) {
    const sim::Window& window = WindowOf(child);
    if (!(IsButton(window) && KindOf(window) == win::kBsGroupBox)) stops_.push_back(child);
    // Dialog units to cells: four across make a character.
    width_ = std::max(width_, window.unitRect.right / 4 + 2);
    bottom_ = std::max(bottom_, window.unitRect.bottom);
  }
  Needs(width_ + 2, 8, viewRows, viewColumns);
  width_ = std::min(width_, viewColumns - 2);
  // Eight units down make a line, or fewer when the view is not that high.
  lines_ = std::max(4, std::min(bottom_ / 8, viewRows - 4));
  // Focusing the first stop here loads its text into field_ when it is an edit.
  if (!stops_.empty()) MoveTo(0);
}

int ResourceForm::FocusId() const {
  return stops_.empty() ? 0 : sim::TheWorld().windows[stops_[focus_]].controlId;
}

void ResourceForm::MoveTo(size_t stop) {
  focus_ = stop;
  const sim::Window& window = WindowOf(stops_[focus_]);
  if (IsEdit(window)) {
    // An edit field takes the focus with its text selected.
    field_.limit = static_cast<size_t>(std::max(0, window.limit));
    field_.Set(window.title, true);
  }
}

FormResult ResourceForm::PressButton(uint64_t control) {
  return Close(WindowOf(control).controlId);
}

FormResult ResourceForm::Mnemonic(char16_t letter) {
  letter = Lowered(letter);
  for (size_t i = 0; i < controls_.size(); ++i) {
    sim::Window& window = WindowOf(controls_[i]);
    if (IsEdit(window) || MnemonicOf(window.title) != letter) continue;
    uint64_t target = controls_[i];
    if (IsButton(window) && KindOf(window) == win::kBsGroupBox) {
      // A group box that comes last in the list has no control after it to take its letter.
      if (i + 1 >= controls_.size()) return FormResult::kOpen;
      target = controls_[i + 1];
    }
    auto stop = std::find(stops_.begin(), stops_.end(), target);
    // The control after a group box may not be a stop itself, for example another group box. The
    // key then does nothing.
    if (stop == stops_.end()) return FormResult::kOpen;
    MoveTo(static_cast<size_t>(stop - stops_.begin()));
    sim::Window& chosen = WindowOf(target);
    if (IsPushButton(chosen)) return PressButton(target);
    // This goes through Press with a typed blank, so choosing a radio button by its letter checks
    // it just as Space does.
    if (IsRadio(chosen)) Press(Typed(u' '));
    return FormResult::kOpen;
  }
  return FormResult::kOpen;
}

FormResult ResourceForm::Press(FormKey key) {
  // With no stops at all, any key cancels.
  if (stops_.empty() || Cancels(key)) return Close(win::kIdCancel);
  sim::Window& current = WindowOf(stops_[focus_]);
  switch (key.kind) {
    case FormKeyKind::kTab:
    case FormKeyKind::kDown: MoveTo((focus_ + 1) % stops_.size()); return FormResult::kOpen;
    case FormKeyKind::kBackTab:
    case FormKeyKind::kUp:
      MoveTo((focus_ + stops_.size() - 1) % stops_.size());
      return FormResult::kOpen;
    case FormKeyKind::kEnter: {
      // Enter presses the focused push button, else the default one.
      if (IsPushButton(current)) return PressButton(stops_[focus_]);
      // Enter takes the first control styled as the default push button, in controls_ order. With
      // none, the form closes as OK.
      for (uint64_t child : controls_)
        if (IsButton(WindowOf(child)) && KindOf(WindowOf(child)) == win::kBsDefPushButton)
          return PressButton(child);
      return Close(win::kIdOk);
    }
    case FormKeyKind::kAlt: return Mnemonic(key.character);
    default: break;
  }
  if (IsEdit(current)) {
    bool changed = false;
    // The window's title takes the field's text only when the field handled the key and the text
    // changed.
    if (field_.Press(key, changed) && changed) current.title = field_.text;
    return FormResult::kOpen;
  }
  if (key.kind != FormKeyKind::kCharacter) return FormResult::kOpen;
  if (key.character == u' ') {
    if (IsPushButton(current)) return PressButton(stops_[focus_]);
    if (IsRadio(current)) {
      // An automatic radio button clears the others of its group.
      for (uint64_t child : controls_)
        if (IsRadio(WindowOf(child))) WindowOf(child).checked = false;
      // Every radio button of the dialog is unchecked first, then the focused one is checked.
      current.checked = true;
    }
    return FormResult::kOpen;
  }
  // Away from an edit field, the letter alone is a mnemonic.
  return Mnemonic(key.character);
}

void ResourceForm::Draw(FormCanvas& canvas) const {
  const sim::Window& dialog = WindowOf(dialog_);
  canvas.Frame(dialog.title);
  // Scales dialog units to rows, rounding to the nearest. With 12 lines and a bottom of 100, a top
  // at 50 gives 1 + 650 / 100 = 7. bottom_ starts at 1, so it never divides by zero.
  auto rowOf = [&](int units) { return 1 + (units * lines_ + bottom_ / 2) / bottom_; };
  for (uint64_t child : controls_) {
    const sim::Window& window = WindowOf(child);
    // Group boxes show their text at their top, the others at their middle.
    int middle = (window.unitRect.top + window.unitRect.bottom) / 2;
    int row = rowOf(window.unitRect.top), line = rowOf(middle);
    int column = 1 + window.unitRect.left / 4;
    int cells = (window.unitRect.right - window.unitRect.left) / 4;
    bool focused = !stops_.empty() && stops_[focus_] == child;
    uint32_t paper = focused ? kFormFocus : kFormFace;
    if (IsEdit(window)) {
      if (focused) {
        // The focused edit draws field_ with its selection and cursor. The other edits show their
        // title from its start.
        field_.Draw(canvas, line, column, cells, true);
      } else {
        EditField shown;
        shown.Set(window.title, false);
        shown.cursor = 0;
        shown.Draw(canvas, line, column, cells, false);
      }
    } else if (IsButton(window) && KindOf(window) == win::kBsGroupBox) {
      canvas.Label(row, column, window.title);
    } else if (IsRadio(window)) {
      canvas.Label(line, column, (window.checked ? u"(*) " : u"( ) ") + window.title, kFormInk,
                   paper);
    } else {
      canvas.Label(line, column, u"[ " + window.title + u" ]", kFormInk, paper);
    }
  }
  // The help line sits under the controls at lines_ + 2, inside the lines_ + 4 that Height
  // reports.
  canvas.Text(lines_ + 2, 1, u"Tab: next. Space: choose. Enter: OK. Esc: Cancel.");
}

}  // namespace host
