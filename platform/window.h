// Windows of the user interface: visibility, texts, classes, parents,
// repainting and message boxes.
#pragma once

#include "platform/types.h"

namespace win {

constexpr unsigned kRdwInvalidate = 0x0001;
constexpr unsigned kRdwAllChildren = 0x0080;
constexpr unsigned kRdwUpdateNow = 0x0100;

// A message box's buttons (the type's low four bits) and icon.
constexpr unsigned kMbOk = 0x0000;
constexpr unsigned kMbOkCancel = 0x0001;
constexpr unsigned kMbAbortRetryIgnore = 0x0002;
constexpr unsigned kMbYesNoCancel = 0x0003;
constexpr unsigned kMbYesNo = 0x0004;
constexpr unsigned kMbRetryCancel = 0x0005;
constexpr unsigned kMbTypeMask = 0x000F;
constexpr unsigned kMbIconError = 0x0010;
constexpr unsigned kMbIconInformation = 0x0040;
// The buttons that end a message box or a dialog (IDOK ...): the result of
// MessageBox and the control ids of a dialog's buttons. Esc and the close
// box are Cancel.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdAbort = 3;
constexpr int kIdRetry = 4;
constexpr int kIdIgnore = 5;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

Bool IsWindow(Hwnd window);
// IsWindowVisible: non-zero when the window and every window above it (its
// parent, the parent's parent ...) are visible; a minimised window counts as
// visible.
Bool IsWindowVisible(Hwnd window);
Bool IsIconic(Hwnd window);
Bool RedrawWindow(Hwnd window, unsigned flags);
// GetParent: the parent of a child window; null (error 1400) for no window,
// null for a window without one.
Hwnd GetParent(Hwnd window);
// GetForegroundWindow: null when no window has the focus (for a moment while
// it passes).
Hwnd GetForegroundWindow();

// EnumChildWindows: calls `callback` for each child (depth first) until it
// returns false.
using EnumWindowsCallback = Bool (*)(Hwnd window, void* context);
Bool EnumChildWindows(Hwnd parent, EnumWindowsCallback callback, void* context);

// GetWindowTextW: the title, cut to `capacity` - 1 characters; the number of
// characters copied, 0 for none or on failure.
int GetWindowText(Hwnd window, char16_t* buffer, int capacity);
Bool SetWindowText(Hwnd window, const char16_t* text);
// RealGetWindowClassW: the number of characters copied.
unsigned RealGetWindowClass(Hwnd window, char16_t* buffer, unsigned capacity);

// MessageBoxW: the button the user chose (kIdOk for an OK box).
int MessageBox(Hwnd owner, const char16_t* text, const char16_t* caption, unsigned type);

struct Rect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

Bool IsZoomed(Hwnd window);
Bool GetWindowRect(Hwnd window, Rect* rect);

constexpr unsigned kSwpNoSize = 0x0001;
constexpr unsigned kSwpNoMove = 0x0002;
constexpr unsigned kSwpNoZOrder = 0x0004;
constexpr unsigned kSwpShowWindow = 0x0040;
// SetWindowPos; `insertAfter` null puts the window at the top of the z-order.
Bool SetWindowPos(Hwnd window, Hwnd insertAfter, int x, int y, int cx, int cy, unsigned flags);
// SetFocus: the window that had the keyboard focus, or null.
Hwnd SetFocus(Hwnd window);
Bool BringWindowToTop(Hwnd window);

constexpr int kSwShowMaximized = 3;
constexpr int kSwRestore = 9;
// ShowWindow: whether the window was visible before.
Bool ShowWindow(Hwnd window, int command);
Bool SetForegroundWindow(Hwnd window);
// GetWindowThreadProcessId: the window's thread, and its process in `*process`
// when given; 0 for no window.
Dword GetWindowThreadProcessId(Hwnd window, Dword* process);
Dword GetCurrentThreadId();
Bool AttachThreadInput(Dword attach, Dword attachTo, Bool doAttach);
Bool AllowSetForegroundWindow(Dword processId);

// ANIMATIONINFO: the minimize and restore animation.
struct AnimationInfo {
  unsigned cbSize;  // 8
  int iMinAnimate;
};
constexpr unsigned kSpiGetWorkArea = 0x0030;               // pv: Rect*
constexpr unsigned kSpiGetAnimation = 0x0048;              // pv: AnimationInfo*
constexpr unsigned kSpiSetAnimation = 0x0049;              // pv: AnimationInfo*
constexpr unsigned kSpiGetForegroundLockTimeout = 0x2000;  // pv: Dword*
constexpr unsigned kSpiSetForegroundLockTimeout = 0x2001;  // pv: the value itself
constexpr unsigned kSpifSendChange = 0x0002;
Bool SystemParametersInfo(unsigned action, unsigned parameter, void* value, unsigned update);

// Window handles travel through the host as decimal numbers.
Hwnd WindowFromNumber(uint64_t number);
uint64_t WindowToNumber(Hwnd window);

}  // namespace win
