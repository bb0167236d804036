// Dialogs: the common color, open and save dialogs, modal dialog boxes built
// from the module's own dialog resources, and the messages the module sends
// to a dialog's controls. Records and callbacks are our own, laid out and
// called exactly as the system's (the Win32 backend checks that at compile
// time), so that a record can be handed over as it stands.
#pragma once

#include <cstdint>

#include "platform/types.h"
#include "platform/window.h"

namespace win {

using WParam = uintptr_t;
using LParam = intptr_t;

// The color dialog's hook: sees the dialog's messages first; a non-zero
// result means the message was handled and the dialog skips its own handling.
// At kWmInitDialog, `lParam` is the ChooseColorRecord.
using ColorHookProc = uintptr_t(PLAT_STDCALL*)(Hwnd dialog, unsigned message, WParam wParam,
                                               LParam lParam);
// A dialog box's procedure: true when it handled the message. At
// kWmInitDialog, `lParam` is the parameter given to DialogBoxParam.
using DialogProc = intptr_t(PLAT_STDCALL*)(Hwnd dialog, unsigned message, WParam wParam,
                                           LParam lParam);

constexpr unsigned kWmClose = 0x0010;
constexpr unsigned kWmInitDialog = 0x0110;
// The low word of wParam is the control's id: kIdOk, kIdCancel (also Esc
// and the close box) or another control's.
constexpr unsigned kWmCommand = 0x0111;
constexpr unsigned kEmLimitText = 0x00C5;  // wParam: the most characters an edit field takes
constexpr unsigned kBstChecked = 1;
// A button's kind: the low four bits of its style.
constexpr Dword kBsTypeMask = 0x000F;
constexpr Dword kBsPushButton = 0x0000;
constexpr Dword kBsDefPushButton = 0x0001;
constexpr Dword kBsRadioButton = 0x0004;
constexpr Dword kBsGroupBox = 0x0007;
constexpr Dword kBsAutoRadioButton = 0x0009;

// CHOOSECOLORW: 36 bytes on the 32-bit system.
struct ChooseColorRecord {
  Dword lStructSize;
  Hwnd hwndOwner;
  Handle hInstance;
  ColorRef rgbResult;
  ColorRef* lpCustColors;  // sixteen custom colors
  Dword Flags;
  LParam lCustData;  // handed to the hook inside the record
  ColorHookProc lpfnHook;
  const char16_t* lpTemplateName;
};
constexpr Dword kCcRgbInit = 0x001;
constexpr Dword kCcFullOpen = 0x002;
constexpr Dword kCcEnableHook = 0x010;
constexpr Dword kCcAnyColor = 0x100;

// OPENFILENAMEW, the full-size record with the trailing reserved and extension
// fields: 88 bytes on the 32-bit system. The filter is pairs of description
// and pattern, each NUL-terminated, ended by an empty text.
struct OpenFileRecord {
  Dword lStructSize;
  Hwnd hwndOwner;
  Handle hInstance;
  const char16_t* lpstrFilter;
  char16_t* lpstrCustomFilter;
  Dword nMaxCustFilter;
  Dword nFilterIndex;  // 1 for the first pair
  char16_t* lpstrFile;
  Dword nMaxFile;
  char16_t* lpstrFileTitle;
  Dword nMaxFileTitle;
  const char16_t* lpstrInitialDir;
  const char16_t* lpstrTitle;
  Dword Flags;
  Word nFileOffset;     // where the name begins in lpstrFile
  Word nFileExtension;  // where the extension begins (behind the dot); 0 without one
  const char16_t* lpstrDefExt;
  LParam lCustData;
  void* lpfnHook;
  const char16_t* lpTemplateName;
  void* pvReserved;
  Dword dwReserved;
  Dword FlagsEx;
};
constexpr Dword kOfnOverwritePrompt = 0x00000002;
constexpr Dword kOfnNoChangeDir = 0x00000008;
constexpr Dword kOfnFileMustExist = 0x00001000;

// ChooseColorW: true when the user chose a color (in rgbResult).
Bool ChooseColor(ChooseColorRecord* request);
// GetOpenFileNameW / GetSaveFileNameW: true when the user chose a name (in
// lpstrFile); false when cancelled or when the dialog failed.
Bool GetOpenFileName(OpenFileRecord* request);
Bool GetSaveFileName(OpenFileRecord* request);

// DialogBoxParamW with the dialog resource `resourceId` of `instance`: runs
// the dialog until its procedure calls EndDialog, and returns that result;
// -1 when the dialog could not be made.
intptr_t DialogBoxParam(Module instance, int resourceId, Hwnd owner, DialogProc procedure,
                        LParam parameter);
Bool EndDialog(Hwnd dialog, intptr_t result);
Hwnd GetDlgItem(Hwnd dialog, int id);
// GetDlgItemTextW: the number of characters copied (at most capacity - 1).
unsigned GetDlgItemText(Hwnd dialog, int id, char16_t* buffer, int capacity);
Bool SetDlgItemText(Hwnd dialog, int id, const char16_t* text);
// Checks `check` and clears the other radio buttons from `first` to `last`.
Bool CheckRadioButton(Hwnd dialog, int first, int last, int check);
unsigned IsDlgButtonChecked(Hwnd dialog, int id);
Bool PostMessage(Hwnd window, unsigned message, WParam wParam, LParam lParam);
intptr_t SendMessage(Hwnd window, unsigned message, WParam wParam, LParam lParam);

// One control of a dialog template, in dialog units.
struct DialogItem {
  const char16_t* className;  // "Button", "Edit", "Static"
  const char16_t* text;
  int id;  // -1: none
  Dword style;
  int16_t x, y, cx, cy;
};

// A dialog template as a resource script describes it. The module's own
// dialogs are written once as such tables; the Windows build compiles the
// same description into the module's resources.
struct DialogTemplate {
  int resourceId;
  Dword style;
  const char16_t* caption;
  const char16_t* font;
  int16_t pointSize;
  int16_t x, y, cx, cy;
  const DialogItem* items;
  int itemCount;
};

// The module's own dialog templates (defined with its resources).
extern const DialogTemplate* const kModuleDialogs[];
extern const int kModuleDialogCount;

}  // namespace win
