/*
 * Two helpers that place and raise dialog windows. CenterOnParent centers a window over its
 * parent, or over the desktop work area when the parent is minimized or hidden, then shows and
 * focuses it. ForceForeground raises a window with window animation turned off. From a thread that
 * does not own the foreground window, it also attaches to that thread's input and sets the
 * foreground lock time-out to zero. Each changed setting is restored afterwards.
 */
#include "commands/dialog_windows.h"

#include <cstdint>

#include "platform/system.h"
#include "platform/window.h"

// Returns -1 without a parent, 0 when a rectangle cannot be read or has no area, and 1 after
// moving the window.
int CenterOnParent(win::Hwnd window) {
  win::Hwnd parent = win::GetParent(window);
  if (parent == nullptr) return -1;
  win::Rect own{};
  win::Rect reference{};
  if (!win::GetWindowRect(window, &own)) return 0;
  bool onDesktop = win::IsIconic(parent) || !win::IsWindowVisible(parent);
  if (onDesktop ? !win::SystemParametersInfo(win::kSpiGetWorkArea, 0, &reference, 0)
                : !win::GetWindowRect(parent, &reference))
    return 0;
  int width = own.right - own.left;
  int height = own.bottom - own.top;
  int referenceWidth = reference.right - reference.left;
  int referenceHeight = reference.bottom - reference.top;
  if (width <= 0 || height <= 0 || referenceWidth <= 0 || referenceHeight <= 0) return 0;
  // A reference at left 100 with width 800 and a window 300 wide give left = 100 + 400 - 150 =
  // 350.
  int left = reference.left + referenceWidth / 2 - width / 2;
  int top = reference.top + referenceHeight / 2 - height / 2;
  win::SetWindowPos(window, nullptr, left, top, 0, 0, win::kSwpNoSize | win::kSwpShowWindow);
  win::SetFocus(window);
  return 1;
}

int ForceForeground(win::Hwnd window) {
  if (window == nullptr) return -1;
  win::Dword foregroundThread = win::GetWindowThreadProcessId(win::GetForegroundWindow(), nullptr);
  win::Dword currentThread = win::GetCurrentThreadId();
  win::AnimationInfo animation{sizeof(win::AnimationInfo), 0};
  bool animationRead =
      win::SystemParametersInfo(win::kSpiGetAnimation, sizeof animation, &animation, 0) != 0;
  if (animationRead) {
    win::AnimationInfo off{sizeof(win::AnimationInfo), 0};
    win::SystemParametersInfo(win::kSpiSetAnimation, sizeof off, &off, 0);
  }
  win::Dword lockTimeout = 0;
  // A time-out that could not be read is never changed: it could not be put back.
  bool lockTimeoutRead =
      win::SystemParametersInfo(win::kSpiGetForegroundLockTimeout, 0, &lockTimeout, 0) != 0;
  int show = win::IsZoomed(window) ? win::kSwShowMaximized : win::kSwRestore;
  // When the foreground belongs to this thread, the window is raised directly. Otherwise, the
  // time-out is set to zero (passed as a null value) for the raise and then set back.
  if (foregroundThread == currentThread) {
    win::BringWindowToTop(window);
    win::ShowWindow(window, show);
    win::SetForegroundWindow(window);
  } else {
    bool attached = win::AttachThreadInput(foregroundThread, currentThread, 1) != 0;
    if (lockTimeoutRead)
      win::SystemParametersInfo(win::kSpiSetForegroundLockTimeout, 0, nullptr,
                                win::kSpifSendChange);
    win::AllowSetForegroundWindow(win::GetCurrentProcessId());
    win::BringWindowToTop(window);
    win::ShowWindow(window, show);
    win::SetForegroundWindow(window);
    if (lockTimeoutRead)
      win::SystemParametersInfo(win::kSpiSetForegroundLockTimeout, 0,
                                reinterpret_cast<void*>(static_cast<uintptr_t>(lockTimeout)),
                                win::kSpifSendChange);
    if (attached) win::AttachThreadInput(foregroundThread, currentThread, 0);
  }
  if (animationRead)
    win::SystemParametersInfo(win::kSpiSetAnimation, sizeof animation, &animation, 0);
  // Returns 0 in every case, whether or not the window came to the front.
  return 0;
}
