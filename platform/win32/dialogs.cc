/*
 * Implements the colour chooser, the file-name dialogs and modal dialogs on Windows, along with
 * plain forwards for dialog items, messages and message boxes. ChooseColor and the file dialogs
 * build a fresh system record from ours, run the system call, then copy back only the fields the
 * dialog reports. Our callbacks are reached through system-side forwarders: the callback to call
 * is kept in a global context for the length of the modal call, and the previous context is put
 * back afterwards, so a dialog opened from inside another finds its own. Static assertions hold
 * our records to the system's layout.
 */
#include "platform/dialogs.h"

#include <cstddef>

#include "platform/win32/windows_api.h"

namespace win {

// The button kinds are the system's values.
static_assert(kBsTypeMask == BS_TYPEMASK && kBsPushButton == BS_PUSHBUTTON &&
              kBsDefPushButton == BS_DEFPUSHBUTTON && kBsRadioButton == BS_RADIOBUTTON &&
              kBsGroupBox == BS_GROUPBOX && kBsAutoRadioButton == BS_AUTORADIOBUTTON);

// Our records are handed to the system as they stand: they must lie exactly
// like the system's.
static_assert(sizeof(ChooseColorRecord) == sizeof(CHOOSECOLORW));
// 36 bytes is the record's size when pointers take 4 bytes, so this assertion holds only in a
// 32-bit build.
static_assert(sizeof(ChooseColorRecord) == 36);
static_assert(offsetof(ChooseColorRecord, rgbResult) == offsetof(CHOOSECOLORW, rgbResult));
static_assert(offsetof(ChooseColorRecord, lpCustColors) == offsetof(CHOOSECOLORW, lpCustColors));
static_assert(offsetof(ChooseColorRecord, Flags) == offsetof(CHOOSECOLORW, Flags));
static_assert(offsetof(ChooseColorRecord, lCustData) == offsetof(CHOOSECOLORW, lCustData));
static_assert(offsetof(ChooseColorRecord, lpfnHook) == offsetof(CHOOSECOLORW, lpfnHook));
static_assert(offsetof(ChooseColorRecord, lpTemplateName) ==
              offsetof(CHOOSECOLORW, lpTemplateName));
static_assert(sizeof(OpenFileRecord) == sizeof(OPENFILENAMEW));
// Likewise 88 bytes is the 32-bit size of the system's file-name record.
static_assert(sizeof(OpenFileRecord) == 88);
static_assert(offsetof(OpenFileRecord, lpstrFilter) == offsetof(OPENFILENAMEW, lpstrFilter));
static_assert(offsetof(OpenFileRecord, nFilterIndex) == offsetof(OPENFILENAMEW, nFilterIndex));
static_assert(offsetof(OpenFileRecord, lpstrFile) == offsetof(OPENFILENAMEW, lpstrFile));
static_assert(offsetof(OpenFileRecord, nMaxFile) == offsetof(OPENFILENAMEW, nMaxFile));
static_assert(offsetof(OpenFileRecord, lpstrTitle) == offsetof(OPENFILENAMEW, lpstrTitle));
static_assert(offsetof(OpenFileRecord, Flags) == offsetof(OPENFILENAMEW, Flags));
static_assert(offsetof(OpenFileRecord, nFileOffset) == offsetof(OPENFILENAMEW, nFileOffset));
static_assert(offsetof(OpenFileRecord, nFileExtension) == offsetof(OPENFILENAMEW, nFileExtension));
static_assert(offsetof(OpenFileRecord, lpstrDefExt) == offsetof(OPENFILENAMEW, lpstrDefExt));
static_assert(offsetof(OpenFileRecord, pvReserved) == offsetof(OPENFILENAMEW, pvReserved));
static_assert(offsetof(OpenFileRecord, FlagsEx) == offsetof(OPENFILENAMEW, FlagsEx));

namespace {

HWND H(Hwnd w) { return static_cast<HWND>(w); }

// The system calls the backend's own callbacks, which call ours. A modal
// dialog runs inside the call that opened it, so the one being run is kept
// here, and the one before it put back afterwards.
struct ColorHookContext {
  // The caller's hook, called with the system's dialog handle and messages.
  ColorHookProc hook;
  // Our record, handed to the hook at WM_INITDIALOG in place of the system's copy.
  ChooseColorRecord* request;
};
// Context of the innermost running ChooseColor that has a hook; null when there is none.
ColorHookContext* g_colorHook = nullptr;

// With no context it returns 0, which tells the system's dialog to handle the message itself.
UINT_PTR CALLBACK ForwardColorHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_colorHook == nullptr) return 0;
  // At initialisation the hook receives our record, which the system's copy mirrors.
  if (message == WM_INITDIALOG) lParam = reinterpret_cast<LPARAM>(g_colorHook->request);
  return g_colorHook->hook(dialog, message, wParam, lParam);
}

struct DialogContext {
  DialogProc procedure;
};
DialogContext* g_dialog = nullptr;

// With no procedure set it returns FALSE, meaning the message was not handled.
INT_PTR CALLBACK ForwardDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return g_dialog == nullptr ? FALSE : g_dialog->procedure(dialog, message, wParam, lParam);
}

// Starts from a zeroed system record and copies our fields across; lStructSize is always the
// system's own size whatever our record says, and the hook and template fields stay zero.
void ToSystem(const OpenFileRecord& ours, OPENFILENAMEW& system) {
  system = OPENFILENAMEW{};
  system.lStructSize = sizeof system;
  system.hwndOwner = H(ours.hwndOwner);
  system.hInstance = static_cast<HINSTANCE>(ours.hInstance);
  system.lpstrFilter = reinterpret_cast<LPCWSTR>(ours.lpstrFilter);
  system.lpstrCustomFilter = reinterpret_cast<LPWSTR>(ours.lpstrCustomFilter);
  system.nMaxCustFilter = ours.nMaxCustFilter;
  system.nFilterIndex = ours.nFilterIndex;
  system.lpstrFile = reinterpret_cast<LPWSTR>(ours.lpstrFile);
  system.nMaxFile = ours.nMaxFile;
  system.lpstrFileTitle = reinterpret_cast<LPWSTR>(ours.lpstrFileTitle);
  system.nMaxFileTitle = ours.nMaxFileTitle;
  system.lpstrInitialDir = reinterpret_cast<LPCWSTR>(ours.lpstrInitialDir);
  system.lpstrTitle = reinterpret_cast<LPCWSTR>(ours.lpstrTitle);
  system.Flags = ours.Flags;
  system.lpstrDefExt = reinterpret_cast<LPCWSTR>(ours.lpstrDefExt);
  system.lCustData = ours.lCustData;
  system.FlagsEx = ours.FlagsEx;
}

// Only the fields the dialog reports back are copied; the chosen path and file title are already
// in the caller's buffers, because those pointers were shared with the system record.
void FromSystem(const OPENFILENAMEW& system, OpenFileRecord& ours) {
  ours.nFilterIndex = system.nFilterIndex;
  ours.Flags = system.Flags;
  ours.nFileOffset = system.nFileOffset;
  ours.nFileExtension = system.nFileExtension;
}

}  // namespace

// A null request is passed to the system as null and its result returned.
Bool ChooseColor(ChooseColorRecord* request) {
  if (request == nullptr) return ::ChooseColorW(nullptr);
  CHOOSECOLORW system{};
  system.lStructSize = sizeof system;
  system.hwndOwner = H(request->hwndOwner);
  system.hInstance = static_cast<HWND>(request->hInstance);
  system.rgbResult = request->rgbResult;
  system.lpCustColors = reinterpret_cast<COLORREF*>(request->lpCustColors);
  system.Flags = request->Flags;
  system.lCustData = request->lCustData;
  system.lpTemplateName = reinterpret_cast<LPCWSTR>(request->lpTemplateName);
  // The context lives in this stack frame and is valid only while ::ChooseColorW runs, which is
  // why g_colorHook is put back to `outer` right after the call.
  ColorHookContext context{request->lpfnHook, request};
  ColorHookContext* outer = g_colorHook;
  // Without a hook, lpfnHook stays null and g_colorHook keeps the outer context.
  if (request->lpfnHook != nullptr) {
    system.lpfnHook = ForwardColorHook;
    g_colorHook = &context;
  }
  BOOL chosen = ::ChooseColorW(&system);
  g_colorHook = outer;
  // Only the chosen colour is copied back; the custom colours are written by the system straight
  // into the caller's array through the shared pointer.
  request->rgbResult = system.rgbResult;
  return chosen;
}

// Converts the record, runs the dialog and copies back the reported fields even when it fails or
// is cancelled.
Bool GetOpenFileName(OpenFileRecord* request) {
  if (request == nullptr) return ::GetOpenFileNameW(nullptr);
  OPENFILENAMEW system;
  ToSystem(*request, system);
  BOOL chosen = ::GetOpenFileNameW(&system);
  FromSystem(system, *request);
  return chosen;
}

Bool GetSaveFileName(OpenFileRecord* request) {
  if (request == nullptr) return ::GetSaveFileNameW(nullptr);
  OPENFILENAMEW system;
  ToSystem(*request, system);
  BOOL chosen = ::GetSaveFileNameW(&system);
  FromSystem(system, *request);
  return chosen;
}

intptr_t DialogBoxParam(Module instance, int resourceId, Hwnd owner, DialogProc procedure,
                        LParam parameter) {
  DialogContext context{procedure};
  DialogContext* outer = g_dialog;
  // Installed before the call because the system calls the procedure while DialogBoxParamW runs,
  // starting with WM_INITDIALOG; putting `outer` back afterwards returns control to an enclosing
  // dialog's procedure.
  g_dialog = &context;
  INT_PTR result =
      ::DialogBoxParamW(static_cast<HINSTANCE>(instance), MAKEINTRESOURCEW(resourceId), H(owner),
                        procedure == nullptr ? nullptr : ForwardDialog, parameter);
  g_dialog = outer;
  return result;
}

Bool EndDialog(Hwnd dialog, intptr_t result) { return ::EndDialog(H(dialog), result); }
Hwnd GetDlgItem(Hwnd dialog, int id) { return ::GetDlgItem(H(dialog), id); }

// Returns the number of characters copied; `capacity` counts the terminating NUL.
unsigned GetDlgItemText(Hwnd dialog, int id, char16_t* buffer, int capacity) {
  return ::GetDlgItemTextW(H(dialog), id, reinterpret_cast<wchar_t*>(buffer), capacity);
}

Bool SetDlgItemText(Hwnd dialog, int id, const char16_t* text) {
  return ::SetDlgItemTextW(H(dialog), id, reinterpret_cast<const wchar_t*>(text));
}

Bool CheckRadioButton(Hwnd dialog, int first, int last, int check) {
  return ::CheckRadioButton(H(dialog), first, last, check);
}

unsigned IsDlgButtonChecked(Hwnd dialog, int id) { return ::IsDlgButtonChecked(H(dialog), id); }

// Queues the message and returns at once, whereas SendMessage below waits for the window procedure
// and returns its result.
Bool PostMessage(Hwnd window, unsigned message, WParam wParam, LParam lParam) {
  return ::PostMessageW(H(window), message, wParam, lParam);
}

intptr_t SendMessage(Hwnd window, unsigned message, WParam wParam, LParam lParam) {
  return ::SendMessageW(H(window), message, wParam, lParam);
}

int MessageBox(Hwnd owner, const char16_t* text, const char16_t* caption, unsigned type) {
  return ::MessageBoxW(H(owner), reinterpret_cast<const wchar_t*>(text),
                       reinterpret_cast<const wchar_t*>(caption), type);
}

}  // namespace win
