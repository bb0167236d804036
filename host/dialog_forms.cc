// The dialogs put to the person at the terminal: each form is drawn over the
// console view, where the dialog's window lies over the console window, and
// from the dialog's own state (its title, controls, color or name), which
// the keys change; so what the terminal shows is what the world holds. The
// forms themselves are state (host/forms/); here are the keys read and the
// frames written.
#include "host/dialog_forms.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "host/dialog_user.h"
#include "host/forms/color_form.h"
#include "host/forms/file_form.h"
#include "host/forms/form.h"
#include "host/forms/message_form.h"
#include "host/forms/resource_form.h"
#include "host/screen.h"
#include "host/terminal/keys.h"
#include "platform/sim/world.h"
#include "platform/window.h"

namespace host {

namespace {

// The one place that knows the terminal's key decoder: one key it read, in
// the forms' terms; the interrupt and quit keys cancel a form as Esc does.
FormKey ReadFormKey() {
  for (;;) {
    TerminalKey key = ReadTerminalInput(-1);
    switch (key.kind) {
      case TerminalKey::Kind::kNone: continue;
      case TerminalKey::Kind::kEnd: return Pressed(FormKeyKind::kClosed);
      case TerminalKey::Kind::kInterrupt:
      case TerminalKey::Kind::kQuit: return Pressed(FormKeyKind::kInterrupt);
      case TerminalKey::Kind::kExtended:
        switch (key.code) {
          case 0x48: return Pressed(FormKeyKind::kUp);
          case 0x50: return Pressed(FormKeyKind::kDown);
          case 0x4D: return Pressed(FormKeyKind::kRight);
          case 0x4B: return Pressed(FormKeyKind::kLeft);
          case 0x49: return Pressed(FormKeyKind::kPageUp);
          case 0x51: return Pressed(FormKeyKind::kPageDown);
          case 0x47: return Pressed(FormKeyKind::kHome);
          case 0x4F: return Pressed(FormKeyKind::kEnd);
          case 0x53: return Pressed(FormKeyKind::kDelete);
          case 0x3C: return Pressed(FormKeyKind::kF2);
          case 0x0F: return Pressed(FormKeyKind::kBackTab);
          default: continue;
        }
      case TerminalKey::Kind::kCharacter: break;
    }
    char32_t c = key.character;
    // Characters beyond the first plane are not typed into a form's fields;
    // no other control is a key of a form.
    bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
    if (key.alt) {
      if (control || c > 0xFFFF) continue;
      return {FormKeyKind::kAlt, static_cast<char16_t>(c)};
    }
    if (c == '\r' || c == '\n') return Pressed(FormKeyKind::kEnter);
    if (c == '\t') return Pressed(FormKeyKind::kTab);
    if (c == 0x08 || c == 0x7F) return Pressed(FormKeyKind::kBackspace);
    if (c == 0x1B) return Pressed(FormKeyKind::kEscape);
    if (c == 0x03) return Pressed(FormKeyKind::kInterrupt);
    if (control || c > 0xFFFF) continue;
    return Typed(static_cast<char16_t>(c));
  }
}

// The form a dialog is put to the person as, by the dialog's kind (the one
// place that reads it); `name` gets the kind as the log names it.
std::unique_ptr<Form> FormFor(uint64_t handle, sim::Window& dialog, int rows, int columns,
                              std::string& name) {
  sim::DialogKind kind = dialog.dialog.kind;
  name = sim::DialogKindName(kind);
  switch (kind) {
    case sim::DialogKind::kColor:
      return std::make_unique<ColorForm>(dialog.dialog, dialog.title, rows, columns);
    case sim::DialogKind::kOpen:
    case sim::DialogKind::kSave:
      return std::make_unique<FileForm>(dialog.dialog, dialog.title, rows, columns);
    case sim::DialogKind::kMessage:
      return std::make_unique<MessageForm>(dialog.dialog, dialog.title, rows, columns);
    case sim::DialogKind::kNone:
    case sim::DialogKind::kResource: break;
  }
  return std::make_unique<ResourceForm>(handle, rows, columns);
}

// Where the dialog's window lies over the console window, in cells: the
// top left corner of a form `width` x `height` there, inside the view.
void Place(const sim::Window& dialog, int width, int height, int rows, int columns, int& top,
           int& left) {
  sim::World& world = sim::TheWorld();
  const sim::Window& console = world.windows[world.consoleWindow];
  int pixelsWide = std::max(1, console.rect.right - console.rect.left);
  int pixelsHigh = std::max(1, console.rect.bottom - console.rect.top);
  int middleX = (dialog.rect.left + dialog.rect.right) / 2 - console.rect.left;
  int middleY = (dialog.rect.top + dialog.rect.bottom) / 2 - console.rect.top;
  left = std::clamp(middleX * columns / pixelsWide - width / 2, 0, std::max(0, columns - width));
  top = std::clamp(middleY * rows / pixelsHigh - height / 2, 0, std::max(0, rows - height));
}

// Puts the dialog to the person: draws its form, gives it each key, until a
// key closes it.
int RunForm(uint64_t handle) {
  // What the console holds shows behind the form.
  sim::Waiting();
  sim::Window* dialog = sim::FindWindow(handle);
  if (dialog == nullptr) return win::kIdCancel;
  // The form reads raw keys; the terminal is left as it was found.
  bool wasRaw = TerminalIsRaw();
  int rows = 25, columns = 80;
  DrawnViewSize(rows, columns);
  std::string kind;
  std::unique_ptr<Form> form = FormFor(handle, *dialog, rows, columns, kind);
  int top = 0, left = 0;
  Place(*dialog, form->Width(), form->Height(), rows, columns, top, left);
  for (;;) {
    FormCanvas canvas(form->Width(), form->Height());
    form->Show(canvas);
    std::string bytes = RenderForm(canvas, top, left);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
    if (form->Press(ReadFormKey()) == FormResult::kClosed) break;
  }
  int button = form->Button();
  if (!wasRaw) RestoreTerminal();
  std::fputs("\x1b[?25h", stdout);
  RedrawScreen();
  sim::LogUi(kind + " form closed with " + std::to_string(button));
  return button;
}

}  // namespace

void StartDialogForms() { SetInteractiveUser(RunForm); }

}  // namespace host
