// The simulated dialogs: each one a window of the simulated window system,
// with its owner, place, title and controls, so that hooks and procedures
// work on it as on the system. The user in front of it (scripted or at the
// terminal) is the world's answerDialog.
#include "platform/dialogs.h"

#include <cstdio>
#include <string>

#include "platform/files.h"
#include "platform/sim/world.h"
#include "platform/system.h"
#include "platform/utf.h"
#include "platform/window.h"

namespace win {

namespace {

// The common dialogs' sizes on the system, in pixels.
constexpr int kColorDialogWidth = 454;
constexpr int kColorDialogHeight = 326;
constexpr int kFileDialogWidth = 778;
constexpr int kFileDialogHeight = 466;
constexpr int kMessageBoxWidth = 362;
constexpr int kMessageBoxHeight = 164;
// Dialog units of "MS Shell Dlg" at 8 points on a 96 dpi screen, and the
// frame and caption around a dialog's client area.
constexpr int kBaseUnitX = 6;
constexpr int kBaseUnitY = 13;
constexpr int kFrameWidth = 6;
constexpr int kFrameHeight = 29;
// System error codes passed to SetLastError: resource not found and invalid window handle.
constexpr Dword kErrorResourceNotFound = 1814;
constexpr Dword kErrorInvalidWindowHandle = 1400;

// Callers look a window up again after hooks, procedures and user answers rather than keeping the
// pointer across them.
sim::Window* Find(uint64_t handle) { return sim::FindWindow(handle); }

// The control `id` of the dialog (GetDlgItem without its switch, for the
// simulation's own use).
Hwnd FindControl(Hwnd dialog, int id) {
  // Id 0 never matches, so the dialog itself and controls without an id are never returned; a miss
  // sets invalid window handle and gives null.
  for (const auto& [handle, window] : sim::TheWorld().windows)
    if (window.parent == WindowToNumber(dialog) && window.controlId == id && id != 0)
      return WindowFromNumber(handle);
  SetLastError(kErrorInvalidWindowHandle);
  return nullptr;
}

std::string Quoted(const std::u16string& text) { return "\"" + utf::ToUtf8(text) + "\""; }

// "#rrggbb" of a COLORREF.
std::string Hex(ColorRef color) {
  // Reorders COLORREF, red in the low byte, into #rrggbb: 0x00FF8000 becomes #0080ff.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", color & 0xFF, (color >> 8) & 0xFF,
                (color >> 16) & 0xFF);
  return text;
}

// The left and top, then the width and height, of the window's rect, for the log.
std::string Place(const sim::Window& window) {
  return " at " + std::to_string(window.rect.left) + "," + std::to_string(window.rect.top) +
         " size " + std::to_string(window.rect.right - window.rect.left) + "x" +
         std::to_string(window.rect.bottom - window.rect.top);
}

std::string HexNumber(Dword value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", value);
  return text;
}

// Asks the user in front of the dialog; the button that ended it.
int AskUser(uint64_t dialog) {
  // With no answerDialog the dialog is noted as unanswered and the result is IDCANCEL, so every
  // caller treats a missing user as a cancel.
  sim::World& world = sim::TheWorld();
  if (!world.answerDialog) {
    sim::Window* window = Find(dialog);
    sim::NoteUnanswered(window == nullptr ? "a dialog" : Quoted(window->title));
    sim::LogUi("nobody answers; cancelled");
    return kIdCancel;
  }
  return world.answerDialog(dialog);
}

// When a modal dialog closes, its owner becomes active again.
void CloseDialog(uint64_t dialog) {
  sim::World& world = sim::TheWorld();
  sim::Window* window = Find(dialog);
  // The owner and foreground state are read before removal, since the window is gone afterwards.
  uint64_t owner = window == nullptr ? 0 : window->parent;
  bool wasForeground = world.foregroundWindow == dialog;
  std::vector<uint64_t> children;
  // Children are collected first and removed after the loop, so world.windows does not change
  // while it is being iterated.
  for (const auto& [handle, child] : world.windows)
    if (child.parent == dialog) children.push_back(handle);
  for (uint64_t child : children) sim::RemoveWindow(child);
  sim::RemoveWindow(dialog);
  // Foreground returns to the owner only if the dialog held it; focus returns to any owner that
  // still exists.
  if (wasForeground && Find(owner) != nullptr) world.foregroundWindow = owner;
  if (Find(owner) != nullptr) world.focusWindow = owner;
}

// No owner is allowed; an owner that is given must be an existing window.
bool OwnerUsable(Hwnd owner) { return owner == nullptr || Find(WindowToNumber(owner)) != nullptr; }

// The filter list: pairs of NUL-terminated texts, ended by an empty one.
std::vector<std::pair<std::u16string, std::u16string>> ReadFilters(const char16_t* list) {
  std::vector<std::pair<std::u16string, std::u16string>> pairs;
  if (list == nullptr) return pairs;
  // Stops at an empty description, or after a pair with an empty pattern, which is still kept:
  // u"Text\0*.txt\0\0" gives one pair.
  while (*list != 0) {
    std::u16string description = list;
    list += description.size() + 1;
    std::u16string pattern = list;
    list += pattern.size() + 1;
    pairs.emplace_back(description, pattern);
    if (pattern.empty()) break;
  }
  return pairs;
}

// True only for an existing file, not for a directory.
bool Exists(const std::u16string& path) {
  Dword attributes = GetFileAttributes(path.c_str());
  return attributes != kInvalidFileAttributes && (attributes & kFileAttributeDirectory) == 0;
}

// The system places a message box at the middle of its owner, or of the
// work area without one.
void CenterBox(uint64_t box) {
  sim::World& world = sim::TheWorld();
  // The box must exist. An owner that is hidden or minimized counts as absent: a 362-wide box over
  // an owner spanning 0..1000 gets left 500 - 181 = 319.
  sim::Window& window = *Find(box);
  sim::Window* owner = Find(window.parent);
  Rect around =
      owner != nullptr && owner->visible && !owner->minimized ? owner->rect : world.workArea;
  int width = window.rect.right - window.rect.left, height = window.rect.bottom - window.rect.top;
  window.rect.left = (around.left + around.right) / 2 - width / 2;
  window.rect.top = (around.top + around.bottom) / 2 - height / 2;
  window.rect.right = window.rect.left + width;
  window.rect.bottom = window.rect.top + height;
}

// The question the save dialog asks before a file is replaced.
bool ConfirmReplace(uint64_t owner, const std::u16string& path) {
  // The box is owned by the file dialog, so closing it gives focus back to that dialog; only Yes
  // allows the replace.
  uint64_t box =
      sim::AddDialogWindow(u"Confirm Save As", owner, kMessageBoxWidth, kMessageBoxHeight);
  sim::Window& window = *Find(box);
  window.dialog.kind = sim::DialogKind::kMessage;
  window.dialog.text = path + u" already exists.\nDo you want to replace it?";
  window.dialog.buttons = kMbYesNo;
  CenterBox(box);
  sim::LogUi("message box [Confirm Save As] " + utf::ToUtf8(window.dialog.text));
  bool yes = AskUser(box) == kIdYes;
  CloseDialog(box);
  return yes;
}

Bool RunFileDialog(OpenFileRecord* request, bool save) {
  if (sim::CallFails(save ? sim::Call::GetSaveFileNameW : sim::Call::GetOpenFileNameW)) return 0;
  // The struct size must match exactly, and the file buffer must be given with a nonzero size.
  if (request == nullptr || request->lStructSize != sizeof(OpenFileRecord) ||
      request->lpstrFile == nullptr || request->nMaxFile == 0 || !OwnerUsable(request->hwndOwner)) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  const char16_t* title = request->lpstrTitle != nullptr ? request->lpstrTitle
                          : save                         ? u"Save As"
                                                         : u"Open";
  uint64_t handle = sim::AddDialogWindow(title, WindowToNumber(request->hwndOwner),
                                         kFileDialogWidth, kFileDialogHeight);
  sim::Window* window = Find(handle);
  sim::CommonDialog& state = window->dialog;
  state.kind = save ? sim::DialogKind::kSave : sim::DialogKind::kOpen;
  const std::string kind = sim::DialogKindName(state.kind);
  state.filters = ReadFilters(request->lpstrFilter);
  // A filter index of 0 is taken as 1.
  state.filterIndex = request->nFilterIndex == 0 ? 1 : request->nFilterIndex;
  state.flags = request->Flags;
  // The initial name is read from the caller's buffer as NUL-terminated text.
  state.path = request->lpstrFile;
  std::string filters;
  for (const auto& [description, pattern] : state.filters)
    filters += (filters.empty() ? "" : "|") + utf::ToUtf8(description) + "=" + utf::ToUtf8(pattern);
  sim::LogUi(kind + " dialog " + Quoted(window->title) + " owner " +
             std::to_string(window->parent) + Place(*window) + " filters " + filters + " index " +
             std::to_string(state.filterIndex) + " flags " + HexNumber(state.flags) + " name " +
             Quoted(state.path));
  // The dialog stays open until the user gives a name it accepts or cancels.
  std::u16string chosen;
  for (;;) {
    // Any button but OK cancels and returns 0, leaving the caller's buffer as it was.
    if (AskUser(handle) != kIdOk) {
      sim::LogUi(kind + " dialog cancelled");
      CloseDialog(handle);
      return 0;
    }
    // The user's answer may have changed the dialog's path, so it is read from the window again.
    window = Find(handle);
    char16_t full[32768];
    // An empty name, or one GetFullPathName rejects, makes the dialog ask again instead of
    // returning.
    if (window->dialog.path.empty() ||
        GetFullPathName(window->dialog.path.c_str(), full, 32768) == 0) {
      sim::LogUi(kind + " dialog: no valid name");
      continue;
    }
    chosen = full;
    // With the must-exist flag a missing file asks again; with the overwrite prompt an existing
    // file asks again unless the user answers Yes.
    if ((request->Flags & kOfnFileMustExist) != 0 && !Exists(chosen)) {
      sim::LogUi(kind + " dialog: file not found " + Quoted(chosen));
      continue;
    }
    if ((request->Flags & kOfnOverwritePrompt) != 0 && Exists(chosen) &&
        !ConfirmReplace(handle, chosen))
      continue;
    break;
  }
  // The filter index is read before closing, since the user may have changed it.
  unsigned index = Find(handle)->dialog.filterIndex;
  CloseDialog(handle);
  // A buffer too small for the name and its NUL fails after the dialog has closed, leaving the
  // buffer untouched.
  if (chosen.size() + 1 > request->nMaxFile) {
    sim::LogUi(std::string(save ? "save" : "open") + " dialog: name too long for the buffer");
    return 0;
  }
  std::char_traits<char16_t>::copy(request->lpstrFile, chosen.c_str(), chosen.size() + 1);
  // C:\dir\a.txt gives nFileOffset 7 and nFileExtension 9; a name without a dot, or with a dot
  // only in a directory, gets the full length, and one ending in a dot gets 0.
  size_t slash = chosen.find_last_of(u"/\\");
  size_t nameStart = slash == std::u16string::npos ? 0 : slash + 1;
  size_t dot = chosen.find_last_of(u'.');
  request->nFileOffset = static_cast<Word>(nameStart);
  if (dot == std::u16string::npos || dot < nameStart)
    request->nFileExtension = static_cast<Word>(chosen.size());
  else
    request->nFileExtension = dot + 1 == chosen.size() ? 0 : static_cast<Word>(dot + 1);
  request->nFilterIndex = index;
  sim::LogUi(std::string(save ? "save" : "open") + " dialog chose " + Quoted(chosen));
  return 1;
}

// Handles the messages that posted or sent messages bring to the controls.
intptr_t Deliver(uint64_t target, unsigned message, WParam wParam, LParam) {
  // Only kEmLimitText to an Edit control has an effect, storing the limit with 0 taken as
  // 0x7FFFFFFE; every message returns 0.
  sim::Window* window = Find(target);
  if (window == nullptr) return 0;
  if (message == kEmLimitText && window->className == u"Edit") {
    window->limit = wParam == 0 ? 0x7FFFFFFE : static_cast<int>(wParam);
    return 0;
  }
  return 0;
}

// Delivers posted messages in order until the queue is empty.
void DeliverPosted() {
  sim::World& world = sim::TheWorld();
  while (!world.posted.empty()) {
    sim::World::Posted message = world.posted.front();
    world.posted.pop_front();
    Deliver(message.window, message.message, message.wParam, message.lParam);
  }
}

// One line per control of the dialog that has a nonzero id, adding an Edit's limit and a checked
// mark.
void LogDialog(const char* prefix, uint64_t handle) {
  sim::World& world = sim::TheWorld();
  for (const auto& [child, control] : world.windows) {
    if (control.parent != handle || control.controlId == 0) continue;
    std::string line = std::string(prefix) + std::to_string(control.controlId) + " " +
                       utf::ToUtf8(control.className) + " " + Quoted(control.title);
    if (control.className == u"Edit") line += " limit " + std::to_string(control.limit);
    if (control.checked) line += " checked";
    sim::LogUi(line);
  }
}

}  // namespace

Bool ChooseColor(ChooseColorRecord* request) {
  if (sim::CallFails(sim::Call::ChooseColorW)) return 0;
  // The custom colors must be given: sixteen are copied in and, on OK, copied back out.
  if (request == nullptr || request->lStructSize != sizeof(ChooseColorRecord) ||
      request->lpCustColors == nullptr || !OwnerUsable(request->hwndOwner)) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  uint64_t handle = sim::AddDialogWindow(u"Color", WindowToNumber(request->hwndOwner),
                                         kColorDialogWidth, kColorDialogHeight);
  sim::Window* window = Find(handle);
  window->dialog.kind = sim::DialogKind::kColor;
  window->dialog.flags = request->Flags;
  // Without the kCcRgbInit flag the dialog starts at color 0.
  window->dialog.color = (request->Flags & kCcRgbInit) != 0 ? request->rgbResult : 0;
  for (int i = 0; i < 16; ++i) window->dialog.custom[i] = request->lpCustColors[i];
  // The hook gets kWmInitDialog with the request as lParam before the log line is written, so its
  // changes show there; the window is then looked up again.
  if ((request->Flags & kCcEnableHook) != 0 && request->lpfnHook != nullptr)
    request->lpfnHook(WindowFromNumber(handle), kWmInitDialog, 0,
                      reinterpret_cast<LParam>(request));
  window = Find(handle);
  std::string custom;
  for (ColorRef color : window->dialog.custom) custom += (custom.empty() ? "" : ",") + Hex(color);
  sim::LogUi("color dialog " + Quoted(window->title) + " owner " + std::to_string(window->parent) +
             Place(*window) + " initial " + Hex(window->dialog.color) + " custom " + custom +
             " flags " + HexNumber(request->Flags));
  // Only OK copies the color and custom colors back; otherwise the request stays as given.
  bool chosen = AskUser(handle) == kIdOk;
  window = Find(handle);
  if (chosen) {
    request->rgbResult = window->dialog.color;
    for (int i = 0; i < 16; ++i) request->lpCustColors[i] = window->dialog.custom[i];
    sim::LogUi("color dialog chose " + Hex(request->rgbResult));
  } else {
    sim::LogUi("color dialog cancelled");
  }
  CloseDialog(handle);
  return chosen;
}

int MessageBox(Hwnd owner, const char16_t* text, const char16_t* caption, unsigned type) {
  if (sim::CallFails(sim::Call::MessageBoxW)) return 0;
  // A null caption shows as "Error" and a null text as empty.
  std::u16string shownCaption = caption == nullptr ? u"Error" : caption;
  std::u16string shownText = text == nullptr ? u"" : text;
  sim::World& world = sim::TheWorld();
  // An owner that is not an existing window gives an ownerless box, centered on the work area.
  uint64_t ownerNumber = Find(WindowToNumber(owner)) == nullptr ? 0 : WindowToNumber(owner);
  uint64_t box =
      sim::AddDialogWindow(shownCaption, ownerNumber, kMessageBoxWidth, kMessageBoxHeight);
  Find(box)->dialog.kind = sim::DialogKind::kMessage;
  Find(box)->dialog.text = shownText;
  CenterBox(box);
  // Only the button bits of type are kept.
  Find(box)->dialog.buttons = type & kMbTypeMask;
  sim::LogUi("message box [" + utf::ToUtf8(shownCaption) + "] " + utf::ToUtf8(shownText));
  // showMessage lets a front end display the box before the user is asked.
  if (world.showMessage) world.showMessage(shownCaption, shownText);
  int button = AskUser(box);
  CloseDialog(box);
  // An OK box ends with OK however it is closed.
  return (type & kMbTypeMask) == kMbOk ? kIdOk : button;
}

Bool GetOpenFileName(OpenFileRecord* request) { return RunFileDialog(request, false); }
Bool GetSaveFileName(OpenFileRecord* request) { return RunFileDialog(request, true); }

intptr_t DialogBoxParam(Module instance, int resourceId, Hwnd owner, DialogProc procedure,
                        LParam parameter) {
  if (sim::CallFails(sim::Call::DialogBoxParamW)) return -1;
  const DialogTemplate* pattern = sim::FindModuleDialog(instance, resourceId);
  if (pattern == nullptr) {
    SetLastError(kErrorResourceNotFound);
    return -1;
  }
  if (procedure == nullptr || !OwnerUsable(owner)) {
    SetLastError(kErrorInvalidWindowHandle);
    return -1;
  }
  // Dialog units become pixels as quarters and eighths of the base units, plus the frame: a
  // 200x100 template gives 200*6/4+6 = 306 by 100*13/8+29 = 191.
  int width = pattern->cx * kBaseUnitX / 4 + kFrameWidth;
  int height = pattern->cy * kBaseUnitY / 8 + kFrameHeight;
  uint64_t handle = sim::AddDialogWindow(pattern->caption, WindowToNumber(owner), width, height);
  {
    sim::Window& window = *Find(handle);
    window.dialog.kind = sim::DialogKind::kResource;
    window.style = pattern->style;
    // The dialog itself has id 0, so FindControl never returns it.
    window.controlId = 0;
  }
  for (int i = 0; i < pattern->itemCount; ++i) {
    const DialogItem& item = pattern->items[i];
    uint64_t control = sim::AddWindow(item.text, item.className, handle);
    sim::Window& child = *Find(control);
    child.controlId = item.id;
    child.style = item.style;
    // Controls keep their template rectangle in dialog units.
    child.unitRect = {item.x, item.y, item.x + item.cx, item.y + item.cy};
    child.thread = sim::TheWorld().currentThread;
  }
  Hwnd dialog = WindowFromNumber(handle);
  // kWmInitDialog with the caller's parameter comes before anything is logged, and messages the
  // procedure posted are delivered right after it.
  procedure(dialog, kWmInitDialog, 0, parameter);
  DeliverPosted();
  sim::Window* window = Find(handle);
  sim::LogUi("dialog " + std::to_string(resourceId) + " " + Quoted(window->title) + " owner " +
             std::to_string(window->parent) + Place(*window));
  LogDialog("  control ", handle);
  // Loops until EndDialog marks the window ended, sending each button the user picks as
  // kWmCommand.
  while (!Find(handle)->ended) {
    int button = AskUser(handle);
    // The command comes from the button pressed (its handle; null for Esc).
    Hwnd pressed = FindControl(dialog, button);
    procedure(dialog, kWmCommand, static_cast<WParam>(button), reinterpret_cast<LParam>(pressed));
    DeliverPosted();
    // A button other than OK that did not end the dialog closes it with IDCANCEL; after an OK that
    // did not end it, the user is asked again.
    if (!Find(handle)->ended && button != kIdOk) {
      // Nobody is left to press anything: the dialog is closed.
      sim::LogUi("dialog " + std::to_string(resourceId) +
                 " closed without its procedure ending it");
      Find(handle)->endResult = kIdCancel;
      break;
    }
  }
  window = Find(handle);
  // endResult holds what EndDialog set, or IDCANCEL from a forced close.
  intptr_t result = window->endResult;
  sim::LogUi("dialog " + std::to_string(resourceId) + " ended with " + std::to_string(result));
  LogDialog("  control ", handle);
  CloseDialog(handle);
  return result;
}

// Only marks the window; DialogBoxParam sees the mark after the procedure returns. Any window
// flagged as a dialog is accepted.
Bool EndDialog(Hwnd dialog, intptr_t result) {
  if (sim::CallFails(sim::Call::EndDialog)) return 0;
  sim::Window* window = Find(WindowToNumber(dialog));
  if (window == nullptr || !window->isDialog) {
    SetLastError(kErrorInvalidWindowHandle);
    return 0;
  }
  window->ended = true;
  window->endResult = result;
  return 1;
}

Hwnd GetDlgItem(Hwnd dialog, int id) {
  if (sim::CallFails(sim::Call::GetDlgItem)) return nullptr;
  return FindControl(dialog, id);
}

unsigned GetDlgItemText(Hwnd dialog, int id, char16_t* buffer, int capacity) {
  if (buffer == nullptr || capacity <= 0) return 0;
  // The buffer is emptied before the failure check, so even a failing call leaves an empty text.
  buffer[0] = 0;
  if (sim::CallFails(sim::Call::GetDlgItemTextW)) return 0;
  sim::Window* control = Find(WindowToNumber(FindControl(dialog, id)));
  if (control == nullptr) return 0;
  // The title is cut to capacity - 1, and the count returned excludes the NUL: capacity 4 and
  // title "Hello" give "Hel" and 3.
  size_t n = std::min<size_t>(control->title.size(), static_cast<size_t>(capacity - 1));
  std::char_traits<char16_t>::copy(buffer, control->title.data(), n);
  buffer[n] = 0;
  return static_cast<unsigned>(n);
}

Bool SetDlgItemText(Hwnd dialog, int id, const char16_t* text) {
  if (sim::CallFails(sim::Call::SetDlgItemTextW)) return 0;
  sim::Window* control = Find(WindowToNumber(FindControl(dialog, id)));
  if (control == nullptr) return 0;
  // A null text sets an empty title.
  control->title = text == nullptr ? u"" : text;
  return 1;
}

Bool CheckRadioButton(Hwnd dialog, int first, int last, int check) {
  if (sim::CallFails(sim::Call::CheckRadioButton)) return 0;
  if (Find(WindowToNumber(dialog)) == nullptr) {
    SetLastError(kErrorInvalidWindowHandle);
    return 0;
  }
  // Every control with an id in [first, last] is set or cleared, so a check id outside the range
  // clears them all.
  for (auto& [handle, window] : sim::TheWorld().windows)
    if (window.parent == WindowToNumber(dialog) && window.controlId >= first &&
        window.controlId <= last)
      window.checked = window.controlId == check;
  return 1;
}

unsigned IsDlgButtonChecked(Hwnd dialog, int id) {
  // A button that cannot be asked reads as not checked, as on the system.
  if (sim::CallFails(sim::Call::IsDlgButtonChecked)) return 0;
  sim::Window* control = Find(WindowToNumber(FindControl(dialog, id)));
  return control != nullptr && control->checked ? kBstChecked : 0;
}

// The message is only queued; DialogBoxParam delivers it through DeliverPosted after the procedure
// returns.
Bool PostMessage(Hwnd window, unsigned message, WParam wParam, LParam lParam) {
  if (sim::CallFails(sim::Call::PostMessageW)) return 0;
  if (Find(WindowToNumber(window)) == nullptr) {
    SetLastError(kErrorInvalidWindowHandle);
    return 0;
  }
  sim::TheWorld().posted.push_back({WindowToNumber(window), message, wParam, lParam});
  return 1;
}

// Delivered at once, with no call-failure check.
intptr_t SendMessage(Hwnd window, unsigned message, WParam wParam, LParam lParam) {
  return Deliver(WindowToNumber(window), message, wParam, lParam);
}

}  // namespace win
