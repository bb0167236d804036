/*
 * Forwards window calls to the system, turning the opaque Hwnd into HWND and the char16_t buffers
 * into wchar_t. The static asserts pin the header's message box and button constants, and the
 * sizes of Rect and AnimationInfo, to the system's, so values and structures pass through
 * unchanged. Child enumeration is the one bridge with logic: an EnumContext on the caller's stack
 * carries the plain callback and its context through the system's single LPARAM to Forward.
 */
#include "platform/window.h"

#include "platform/win32/windows_api.h"

namespace win {

// The system's own values, handed over as they stand.
static_assert(kMbOk == MB_OK && kMbOkCancel == MB_OKCANCEL && kMbYesNo == MB_YESNO &&
              kMbTypeMask == MB_TYPEMASK && kMbIconError == MB_ICONERROR &&
              kMbIconInformation == MB_ICONINFORMATION);
// A mismatch here stops the build rather than giving MessageBox results the wrong meaning.
static_assert(kIdOk == IDOK && kIdCancel == IDCANCEL && kIdAbort == IDABORT &&
              kIdRetry == IDRETRY && kIdIgnore == IDIGNORE && kIdYes == IDYES && kIdNo == IDNO);
static_assert(kMbAbortRetryIgnore == MB_ABORTRETRYIGNORE && kMbYesNoCancel == MB_YESNOCANCEL &&
              kMbRetryCancel == MB_RETRYCANCEL);

namespace {

HWND H(Hwnd w) { return static_cast<HWND>(w); }

struct EnumContext {
  EnumWindowsCallback callback;
  void* context;
};

// Runs for each child window the system reports and returns the caller's answer, so a false result
// ends the enumeration.
BOOL CALLBACK Forward(HWND window, LPARAM parameter) {
  auto* context = reinterpret_cast<EnumContext*>(parameter);
  return context->callback(window, context->context);
}

}  // namespace

Hwnd WindowFromNumber(uint64_t number) {
  // Goes through uintptr_t so a 64-bit number round-trips on 64-bit builds; on 32-bit builds the
  // upper half is dropped.
  return reinterpret_cast<Hwnd>(static_cast<uintptr_t>(number));
}
uint64_t WindowToNumber(Hwnd window) { return reinterpret_cast<uintptr_t>(window); }

Bool IsWindow(Hwnd window) { return ::IsWindow(H(window)); }
Bool IsWindowVisible(Hwnd window) { return ::IsWindowVisible(H(window)); }
Bool IsIconic(Hwnd window) { return ::IsIconic(H(window)); }
Bool RedrawWindow(Hwnd window, unsigned flags) {
  return ::RedrawWindow(H(window), nullptr, nullptr, flags);
}
Hwnd GetParent(Hwnd window) { return ::GetParent(H(window)); }
Hwnd GetForegroundWindow() { return ::GetForegroundWindow(); }

Bool EnumChildWindows(Hwnd parent, EnumWindowsCallback callback, void* context) {
  EnumContext forward{callback, context};
  // `forward` lives only for this call, which is enough because the system calls Forward before
  // returning.
  return ::EnumChildWindows(H(parent), Forward, reinterpret_cast<LPARAM>(&forward));
}

int GetWindowText(Hwnd window, char16_t* buffer, int capacity) {
  return ::GetWindowTextW(H(window), reinterpret_cast<wchar_t*>(buffer), capacity);
}

Bool SetWindowText(Hwnd window, const char16_t* text) {
  return ::SetWindowTextW(H(window), reinterpret_cast<const wchar_t*>(text));
}

unsigned RealGetWindowClass(Hwnd window, char16_t* buffer, unsigned capacity) {
  return ::RealGetWindowClassW(H(window), reinterpret_cast<wchar_t*>(buffer), capacity);
}

Bool IsZoomed(Hwnd window) { return ::IsZoomed(H(window)); }

Bool GetWindowRect(Hwnd window, Rect* rect) {
  // Rect has the same four 32-bit fields in the same order, so the system writes straight into the
  // caller's Rect.
  static_assert(sizeof(Rect) == sizeof(RECT));
  return ::GetWindowRect(H(window), reinterpret_cast<RECT*>(rect));
}

Bool SetWindowPos(Hwnd window, Hwnd insertAfter, int x, int y, int cx, int cy, unsigned flags) {
  return ::SetWindowPos(H(window), H(insertAfter), x, y, cx, cy, flags);
}

Hwnd SetFocus(Hwnd window) { return ::SetFocus(H(window)); }
Bool BringWindowToTop(Hwnd window) { return ::BringWindowToTop(H(window)); }
Bool ShowWindow(Hwnd window, int command) { return ::ShowWindow(H(window), command); }
Bool SetForegroundWindow(Hwnd window) { return ::SetForegroundWindow(H(window)); }

Dword GetWindowThreadProcessId(Hwnd window, Dword* process) {
  return ::GetWindowThreadProcessId(H(window), reinterpret_cast<DWORD*>(process));
}

Dword GetCurrentThreadId() { return ::GetCurrentThreadId(); }

Bool AttachThreadInput(Dword attach, Dword attachTo, Bool doAttach) {
  return ::AttachThreadInput(attach, attachTo, doAttach);
}

Bool AllowSetForegroundWindow(Dword processId) { return ::AllowSetForegroundWindow(processId); }

Bool SystemParametersInfo(unsigned action, unsigned parameter, void* value, unsigned update) {
  // `value` is handed over untouched; its meaning depends on `action`.
  static_assert(sizeof(AnimationInfo) == sizeof(ANIMATIONINFO));
  return ::SystemParametersInfoW(action, parameter, value, update);
}

}  // namespace win
