/*
 * Simulates windows over the world's window table: lookup, visibility, titles, position, z order,
 * focus, the foreground rules and a few system parameters. Window handles are world window numbers
 * cast to pointers, converted by WindowFromNumber and WindowToNumber. Most calls first let
 * sim::CallFails force a failure, then look the window up and set the invalid-window error when it
 * is missing. Changes are written to the UI log, and foreground changes consult the attached-input
 * pairs that AttachThreadInput keeps.
 */
#include "platform/window.h"

#include <algorithm>

#include "platform/sim/world.h"
#include "platform/system.h"
#include "platform/utf.h"

namespace win {

namespace {

// A handle that names no window gives null without touching the last error; FindOrFail is the
// variant that sets it.
sim::Window* Find(Hwnd window) { return sim::FindWindow(WindowToNumber(window)); }

sim::Window* FindOrFail(Hwnd window) {
  sim::Window* found = Find(window);
  if (found == nullptr) SetLastError(1400);  // ERROR_INVALID_WINDOW_HANDLE
  return found;
}

// Enumerates the children of `parent`, depth first; false when stopped.
bool EnumerateBelow(uint64_t parent, EnumWindowsCallback callback, void* context) {
  // Children are gathered before any callback runs, so a callback that changes the window table
  // does not disturb the loop over this level. A false from the callback ends the whole walk.
  std::vector<uint64_t> children;
  for (const auto& [handle, window] : sim::TheWorld().windows)
    if (window.parent == parent) children.push_back(handle);
  for (uint64_t child : children) {
    if (!callback(WindowFromNumber(child), context)) return false;
    // Each child's own children follow it at once, so parents come before their descendants.
    if (!EnumerateBelow(child, callback, context)) return false;
  }
  return true;
}

// The title a window shows now; a mirroring window follows its source late.
const std::u16string& ShownTitle(const sim::Window& window) {
  // A window takes another's title only when it names a source and a lag other than kNeverMs. A
  // missing source gives the window's own title, and a source whose title never changed gives the
  // source's title at once.
  if (window.mirrorsTitleOf == 0 || window.titleLagMs == sim::kNeverMs) return window.title;
  const sim::Window* source = Find(WindowFromNumber(window.mirrorsTitleOf));
  if (source == nullptr) return window.title;
  if (!source->titleChanged) return source->title;
  uint64_t now = sim::TheWorld().clockMs;
  // With a 500 ms lag and a change at 1000, the previous title shows at 1400 and the new one from
  // 1500.
  return now - source->titleChangedAt >= window.titleLagMs ? source->title : source->previousTitle;
}

// How the log names a window: its title in quotes.
std::string Named(const sim::Window& window) { return "\"" + utf::ToUtf8(window.title) + "\""; }

// A thread counts as attached to itself, and a pair counts in both directions whichever order it
// was attached in.
bool InputAttached(Dword a, Dword b) {
  if (a == b) return true;
  for (const auto& [from, to] : sim::TheWorld().attachedInput)
    if ((from == a && to == b) || (from == b && to == a)) return true;
  return false;
}

}  // namespace

Hwnd WindowFromNumber(uint64_t number) {
  return reinterpret_cast<Hwnd>(static_cast<uintptr_t>(number));
}

uint64_t WindowToNumber(Hwnd window) { return reinterpret_cast<uintptr_t>(window); }

Bool IsWindow(Hwnd window) {
  if (sim::CallFails(sim::Call::IsWindow)) return 0;
  return Find(window) != nullptr;
}

Bool IsWindowVisible(Hwnd window) {
  if (sim::CallFails(sim::Call::IsWindowVisible)) return 0;
  // A window shows only when everything above it shows; a parent chain that
  // comes back to itself is cut after as many steps as there are windows.
  sim::Window* found = Find(window);
  for (size_t steps = 0; found != nullptr && steps <= sim::TheWorld().windows.size(); ++steps) {
    if (!found->visible) return 0;
    if (found->parent == 0 || found->isDialog) return 1;  // a dialog is owned, not a child
    found = Find(WindowFromNumber(found->parent));
  }
  // Hitting the step limit while still on a window counts as visible, while running into a missing
  // parent counts as hidden.
  return found != nullptr;
}

Bool IsIconic(Hwnd window) {
  if (sim::CallFails(sim::Call::IsIconic)) return 0;
  sim::Window* found = Find(window);
  return found != nullptr && found->minimized;
}

Bool RedrawWindow(Hwnd window, unsigned flags) {
  if (sim::CallFails(sim::Call::RedrawWindow)) return 0;
  sim::Window* found = FindOrFail(window);
  if (found == nullptr) return 0;
  // A window can be set to refuse redraws, which then fail with the invalid-window code even
  // though the window exists.
  if (found->redrawFails) {
    SetLastError(1400);
    return 0;
  }
  ++found->redrawCount;
  // Every load of colors repaints: its line is made only for a log that is kept.
  if (sim::UiLogWanted())
    sim::LogUi("redraw " + utf::ToUtf8(found->title) + " flags " + std::to_string(flags));
  return 1;
}

Hwnd GetParent(Hwnd window) {
  if (sim::CallFails(sim::Call::GetParent)) return nullptr;
  sim::Window* found = FindOrFail(window);
  // A top-level window has parent number 0 and so yields null.
  return found == nullptr ? nullptr : WindowFromNumber(found->parent);
}

Hwnd GetForegroundWindow() {
  if (sim::CallFails(sim::Call::GetForegroundWindow)) return nullptr;
  return WindowFromNumber(sim::TheWorld().foregroundWindow);
}

Bool EnumChildWindows(Hwnd parent, EnumWindowsCallback callback, void* context) {
  if (sim::CallFails(sim::Call::EnumChildWindows)) return 0;
  if (callback == nullptr || FindOrFail(parent) == nullptr) return 0;
  // The walk's own result is ignored, so a callback that stops early still gets 1.
  EnumerateBelow(WindowToNumber(parent), callback, context);
  return 1;
}

int GetWindowText(Hwnd window, char16_t* buffer, int capacity) {
  // No buffer means 0 without an error. A buffer is emptied first, so every failure below returns
  // an empty string.
  if (buffer == nullptr || capacity <= 0) return 0;
  buffer[0] = 0;
  if (sim::CallFails(sim::Call::GetWindowTextW)) return 0;
  sim::Window* found = FindOrFail(window);
  if (found == nullptr) return 0;
  const std::u16string& title = ShownTitle(*found);
  // Long titles are cut to fit with a terminator: a 12-unit title in capacity 8 copies 7 units and
  // returns 7.
  size_t n = std::min<size_t>(title.size(), static_cast<size_t>(capacity - 1));
  std::copy_n(title.data(), n, buffer);
  buffer[n] = 0;
  return static_cast<int>(n);
}

Bool SetWindowText(Hwnd window, const char16_t* text) {
  if (sim::CallFails(sim::Call::SetWindowTextW)) return 0;
  sim::Window* found = FindOrFail(window);
  if (found == nullptr) return 0;
  // The old title and the time of the change are kept so windows mirroring this one can keep
  // showing it until their lag passes.
  found->titleChanged = true;
  found->previousTitle = found->title;
  found->titleChangedAt = sim::TheWorld().clockMs;
  found->title = text == nullptr ? u"" : text;
  sim::LogUi("title " + utf::ToUtf8(found->title));
  return 1;
}

unsigned RealGetWindowClass(Hwnd window, char16_t* buffer, unsigned capacity) {
  if (buffer == nullptr || capacity == 0) return 0;
  buffer[0] = 0;
  if (sim::CallFails(sim::Call::RealGetWindowClassW)) return 0;
  sim::Window* found = FindOrFail(window);
  if (found == nullptr) return 0;
  size_t n = std::min<size_t>(found->className.size(), capacity - 1);
  std::copy_n(found->className.data(), n, buffer);
  buffer[n] = 0;
  return static_cast<unsigned>(n);
}

// Unlike its neighbors, this call cannot be forced to fail and sets no error.
Bool IsZoomed(Hwnd window) {
  sim::Window* found = Find(window);
  return found != nullptr && found->maximized;
}

Bool GetWindowRect(Hwnd window, Rect* rect) {
  if (sim::CallFails(sim::Call::GetWindowRect)) return 0;
  sim::Window* found = FindOrFail(window);
  if (found == nullptr || rect == nullptr) return 0;
  *rect = found->rect;
  return 1;
}

Bool SetWindowPos(Hwnd window, Hwnd insertAfter, int x, int y, int cx, int cy, unsigned flags) {
  if (sim::CallFails(sim::Call::SetWindowPos)) return 0;
  sim::Window* found = FindOrFail(window);
  if (found == nullptr) return 0;
  sim::World& world = sim::TheWorld();
  Rect& rect = found->rect;
  // Without the no-size flag, cx and cy replace the size; without the no-move flag, x and y
  // replace the corner. The far edges are then rebuilt, so a move keeps the old size: 10,10-110,60
  // moved to 0,0 with no-size becomes 0,0-100,50.
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  if ((flags & kSwpNoSize) == 0) width = cx, height = cy;
  if ((flags & kSwpNoMove) == 0) rect.left = x, rect.top = y;
  rect.right = rect.left + width;
  rect.bottom = rect.top + height;
  // Only a null insert-after raises the window, by giving it the next z number; any other value
  // leaves z as it was.
  if ((flags & kSwpNoZOrder) == 0 && insertAfter == nullptr) found->z = world.nextZ++;
  if ((flags & kSwpShowWindow) != 0) found->visible = true;
  sim::LogUi("position " + Named(*found) + " at " + std::to_string(rect.left) + "," +
             std::to_string(rect.top) + " size " + std::to_string(width) + "x" +
             std::to_string(height));
  return 1;
}

Hwnd SetFocus(Hwnd window) {
  sim::World& world = sim::TheWorld();
  // Null is accepted and clears the focus. The previous focus is returned either way and is null
  // when nothing had it.
  if (sim::CallFails(sim::Call::SetFocus)) return nullptr;
  if (window != nullptr && FindOrFail(window) == nullptr) return nullptr;
  uint64_t previous = world.focusWindow;
  world.focusWindow = WindowToNumber(window);
  return WindowFromNumber(previous);
}

Bool BringWindowToTop(Hwnd window) {
  if (sim::CallFails(sim::Call::BringWindowToTop)) return 0;
  sim::Window* found = FindOrFail(window);
  if (found == nullptr) return 0;
  // The window takes the next z number, so the window raised most recently holds the highest.
  found->z = sim::TheWorld().nextZ++;
  return 1;
}

Bool ShowWindow(Hwnd window, int command) {
  sim::Window* found = FindOrFail(window);
  if (found == nullptr) return 0;
  // The result is whether the window was visible before, not whether the call worked. Command 0
  // hides the window and every other command shows it.
  Bool wasVisible = found->visible;
  if (command == 0) {
    found->visible = false;
  } else {
    found->visible = true;
    if (command == kSwRestore) found->minimized = false;
    // Showing maximized also clears minimized, while restore clears minimized and leaves the
    // maximized flag untouched.
    if (command == kSwShowMaximized) found->minimized = false, found->maximized = true;
    if (command == 6 || command == 2 || command == 7)
      found->minimized = true;  // the minimizing ones
  }
  sim::LogUi("show " + Named(*found) + " command " + std::to_string(command));
  return wasVisible;
}

Bool SetForegroundWindow(Hwnd window) {
  if (sim::CallFails(sim::Call::SetForegroundWindow)) return 0;
  sim::Window* found = FindOrFail(window);
  if (found == nullptr) return 0;
  sim::World& world = sim::TheWorld();
  // As on the system: only a program whose input goes with the foreground
  // window's, or one let through by a lock time-out of 0, may take it.
  auto current = world.windows.find(world.foregroundWindow);
  // With no foreground window, or one whose thread is 0, the change is always allowed.
  Dword foregroundThread = current == world.windows.end() ? 0 : current->second.thread;
  bool allowed = foregroundThread == 0 || InputAttached(world.currentThread, foregroundThread) ||
                 (world.foregroundLockTimeout == 0 && world.foregroundAllowed);
  if (!allowed) {
    sim::LogUi("foreground refused " + Named(*found));
    return 0;
  }
  world.foregroundWindow = WindowToNumber(window);
  sim::LogUi("foreground " + Named(*found));
  return 1;
}

Dword GetWindowThreadProcessId(Hwnd window, Dword* process) {
  if (sim::CallFails(sim::Call::GetWindowThreadProcessId)) return 0;
  // This lookup sets the invalid-window code itself. The thread is the result, and the process is
  // written only when an out-parameter is given.
  sim::Window* found = Find(window);
  if (found == nullptr) {
    SetLastError(1400);
    return 0;
  }
  if (process != nullptr) *process = found->process;
  return found->thread;
}

Dword GetCurrentThreadId() { return sim::TheWorld().currentThread; }

Bool AttachThreadInput(Dword attach, Dword attachTo, Bool doAttach) {
  if (sim::CallFails(sim::Call::AttachThreadInput)) return 0;
  auto& attached = sim::TheWorld().attachedInput;
  std::pair<Dword, Dword> pair{attach, attachTo};
  // Pairs are stored in the order given, so a detach must name them in the same order as the
  // attach; the reversed pair is not found.
  auto it = std::find(attached.begin(), attached.end(), pair);
  if (doAttach) {
    // Attaching a thread to itself or to thread 0 fails with code 87. Attaching a pair already
    // present succeeds without adding it twice.
    if (attach == attachTo || attach == 0 || attachTo == 0) {
      SetLastError(87);
      return 0;
    }
    if (it == attached.end()) attached.push_back(pair);
  } else {
    if (it == attached.end()) {
      SetLastError(87);
      return 0;
    }
    attached.erase(it);
  }
  sim::LogUi(std::string(doAttach ? "attach" : "detach") + " input " + std::to_string(attach) +
             " to " + std::to_string(attachTo));
  return 1;
}

Bool AllowSetForegroundWindow(Dword processId) {
  if (sim::CallFails(sim::Call::AllowSetForegroundWindow)) return 0;
  sim::World& world = sim::TheWorld();
  // Only a grant for the simulated process itself has an effect; other ids are accepted and
  // ignored.
  if (processId == world.processId) world.foregroundAllowed = true;
  return 1;
}

Bool SystemParametersInfo(unsigned action, unsigned parameter, void* value, unsigned update) {
  (void)update;
  if (sim::CallFails(sim::Call::SystemParametersInfoW)) return 0;
  sim::World& world = sim::TheWorld();
  switch (action) {
    case kSpiGetWorkArea:
      // Each action needs its buffer. A missing buffer, like an unknown action, falls through to
      // code 87 below.
      if (value == nullptr) break;
      *static_cast<Rect*>(value) = world.workArea;
      return 1;
    case kSpiGetAnimation:
    case kSpiSetAnimation: {
      auto* info = static_cast<AnimationInfo*>(value);
      // The caller must set cbSize and pass the same size as the parameter; either mismatch fails.
      if (info == nullptr || info->cbSize != sizeof(AnimationInfo) ||
          parameter != sizeof(AnimationInfo))
        break;
      if (action == kSpiGetAnimation) {
        info->iMinAnimate = world.minAnimate;
      } else {
        world.minAnimate = info->iMinAnimate;
        sim::LogUi("setting animation " + std::to_string(world.minAnimate));
      }
      return 1;
    }
    case kSpiGetForegroundLockTimeout:
      if (value == nullptr) break;
      *static_cast<Dword*>(value) = world.foregroundLockTimeout;
      return 1;
    case kSpiSetForegroundLockTimeout:
      // The new time-out travels in the pointer argument itself, not in memory it points to.
      // Passing (void*)0 sets it to 0, which lets a granted process take the foreground.
      world.foregroundLockTimeout = static_cast<Dword>(reinterpret_cast<uintptr_t>(value));
      sim::LogUi("setting foreground lock timeout " + std::to_string(world.foregroundLockTimeout));
      return 1;
    default: break;
  }
  SetLastError(87);
  return 0;
}

}  // namespace win
