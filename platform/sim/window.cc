#include "platform/window.h"

#include <algorithm>

#include "platform/sim/world.h"
#include "platform/system.h"
#include "platform/utf.h"

namespace win {

namespace {

sim::Window* Find(Hwnd window) {
  auto& windows = sim::TheWorld().windows;
  auto it = windows.find(WindowToNumber(window));
  return it == windows.end() ? nullptr : &it->second;
}

sim::Window* FindOrFail(Hwnd window) {
  sim::Window* found = Find(window);
  if (found == nullptr) SetLastError(1400);  // ERROR_INVALID_WINDOW_HANDLE
  return found;
}

// Enumerates the children of `parent`, depth first; false when stopped.
bool EnumerateBelow(uint64_t parent, EnumWindowsCallback callback, void* context) {
  std::vector<uint64_t> children;
  for (const auto& [handle, window] : sim::TheWorld().windows)
    if (window.parent == parent) children.push_back(handle);
  for (uint64_t child : children) {
    if (!callback(WindowFromNumber(child), context)) return false;
    if (!EnumerateBelow(child, callback, context)) return false;
  }
  return true;
}

// The title a window shows now; a mirroring window follows its source late.
const std::u16string& ShownTitle(const sim::Window& window) {
  if (window.mirrorsTitleOf == 0 || window.titleLagMs == sim::kNeverMs) return window.title;
  const sim::Window* source = Find(WindowFromNumber(window.mirrorsTitleOf));
  if (source == nullptr) return window.title;
  if (!source->titleChanged) return source->title;
  uint64_t now = sim::TheWorld().clockMs;
  return now - source->titleChangedAt >= window.titleLagMs ? source->title : source->previousTitle;
}

}  // namespace

Hwnd WindowFromNumber(uint64_t number) {
  return reinterpret_cast<Hwnd>(static_cast<uintptr_t>(number));
}

uint64_t WindowToNumber(Hwnd window) { return reinterpret_cast<uintptr_t>(window); }

Bool IsWindow(Hwnd window) {
  if (sim::CallFails("IsWindow")) return 0;
  return Find(window) != nullptr;
}

Bool IsWindowVisible(Hwnd window) {
  if (sim::CallFails("IsWindowVisible")) return 0;
  // A window shows only when everything above it shows; a parent chain that
  // comes back to itself is cut after as many steps as there are windows.
  sim::Window* found = Find(window);
  for (size_t steps = 0; found != nullptr && steps <= sim::TheWorld().windows.size(); ++steps) {
    if (!found->visible) return 0;
    if (found->parent == 0) return 1;
    found = Find(WindowFromNumber(found->parent));
  }
  return found != nullptr;
}

Bool IsIconic(Hwnd window) {
  if (sim::CallFails("IsIconic")) return 0;
  sim::Window* found = Find(window);
  return found != nullptr && found->minimized;
}

Bool RedrawWindow(Hwnd window, unsigned flags) {
  if (sim::CallFails("RedrawWindow")) return 0;
  sim::Window* found = FindOrFail(window);
  if (found == nullptr) return 0;
  if (found->redrawFails) {
    SetLastError(1400);
    return 0;
  }
  ++found->redrawCount;
  sim::LogUi("redraw " + utf::ToUtf8(found->title) + " flags " + std::to_string(flags));
  return 1;
}

Hwnd GetParent(Hwnd window) {
  if (sim::CallFails("GetParent")) return nullptr;
  sim::Window* found = FindOrFail(window);
  return found == nullptr ? nullptr : WindowFromNumber(found->parent);
}

Hwnd GetForegroundWindow() {
  if (sim::CallFails("GetForegroundWindow")) return nullptr;
  return WindowFromNumber(sim::TheWorld().foregroundWindow);
}

Bool EnumChildWindows(Hwnd parent, EnumWindowsCallback callback, void* context) {
  if (sim::CallFails("EnumChildWindows")) return 0;
  if (callback == nullptr || FindOrFail(parent) == nullptr) return 0;
  EnumerateBelow(WindowToNumber(parent), callback, context);
  return 1;
}

int GetWindowText(Hwnd window, char16_t* buffer, int capacity) {
  if (buffer == nullptr || capacity <= 0) return 0;
  buffer[0] = 0;
  if (sim::CallFails("GetWindowTextW")) return 0;
  sim::Window* found = FindOrFail(window);
  if (found == nullptr) return 0;
  const std::u16string& title = ShownTitle(*found);
  size_t n = std::min<size_t>(title.size(), static_cast<size_t>(capacity - 1));
  std::copy_n(title.data(), n, buffer);
  buffer[n] = 0;
  return static_cast<int>(n);
}

Bool SetWindowText(Hwnd window, const char16_t* text) {
  if (sim::CallFails("SetWindowTextW")) return 0;
  sim::Window* found = FindOrFail(window);
  if (found == nullptr) return 0;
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
  if (sim::CallFails("RealGetWindowClassW")) return 0;
  sim::Window* found = FindOrFail(window);
  if (found == nullptr) return 0;
  size_t n = std::min<size_t>(found->className.size(), capacity - 1);
  std::copy_n(found->className.data(), n, buffer);
  buffer[n] = 0;
  return static_cast<unsigned>(n);
}

int MessageBox(Hwnd owner, const char16_t* text, const char16_t* caption, unsigned type) {
  (void)owner;
  (void)type;
  if (sim::CallFails("MessageBoxW")) return 0;
  std::u16string shownCaption = caption == nullptr ? u"Error" : caption;
  std::u16string shownText = text == nullptr ? u"" : text;
  sim::LogUi("message box [" + utf::ToUtf8(shownCaption) + "] " + utf::ToUtf8(shownText));
  sim::World& world = sim::TheWorld();
  if (world.showMessage) world.showMessage(shownCaption, shownText);
  return kIdOk;
}

}  // namespace win
