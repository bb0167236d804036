// The window calls, forwarded to the system.
#include "platform/window.h"

#include "platform/win32/system_api.h"

namespace win {

namespace {

HWND ToHwnd(Hwnd window) { return static_cast<HWND>(window); }

// The system calls back with its own convention and a number for context.
struct Enumeration {
  EnumWindowsCallback callback;
  void* context;
};

BOOL CALLBACK ForwardChild(HWND window, LPARAM context) {
  const Enumeration* enumeration = reinterpret_cast<const Enumeration*>(context);
  return enumeration->callback(window, enumeration->context);
}

}  // namespace

Bool IsWindow(Hwnd window) { return ::IsWindow(ToHwnd(window)); }

Bool IsWindowVisible(Hwnd window) { return ::IsWindowVisible(ToHwnd(window)); }

Bool IsIconic(Hwnd window) { return ::IsIconic(ToHwnd(window)); }

Bool RedrawWindow(Hwnd window, unsigned flags) {
  return ::RedrawWindow(ToHwnd(window), nullptr, nullptr, flags);
}

Hwnd GetParent(Hwnd window) { return ::GetParent(ToHwnd(window)); }

Hwnd GetForegroundWindow() { return ::GetForegroundWindow(); }

Bool EnumChildWindows(Hwnd parent, EnumWindowsCallback callback, void* context) {
  Enumeration enumeration{callback, context};
  return ::EnumChildWindows(ToHwnd(parent), ForwardChild, reinterpret_cast<LPARAM>(&enumeration));
}

int GetWindowText(Hwnd window, char16_t* buffer, int capacity) {
  return ::GetWindowTextW(ToHwnd(window), reinterpret_cast<WCHAR*>(buffer), capacity);
}

Bool SetWindowText(Hwnd window, const char16_t* text) {
  return ::SetWindowTextW(ToHwnd(window), reinterpret_cast<const WCHAR*>(text));
}

unsigned RealGetWindowClass(Hwnd window, char16_t* buffer, unsigned capacity) {
  return ::RealGetWindowClassW(ToHwnd(window), reinterpret_cast<WCHAR*>(buffer), capacity);
}

int MessageBox(Hwnd owner, const char16_t* text, const char16_t* caption, unsigned type) {
  return ::MessageBoxW(ToHwnd(owner), reinterpret_cast<const WCHAR*>(text),
                       reinterpret_cast<const WCHAR*>(caption), type);
}

Hwnd WindowFromNumber(uint64_t number) {
  return reinterpret_cast<Hwnd>(static_cast<uintptr_t>(number));
}

uint64_t WindowToNumber(Hwnd window) { return reinterpret_cast<uintptr_t>(window); }

}  // namespace win
