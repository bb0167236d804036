#include "color/console_ziruroz.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/memory.h"
#include "base/messages.h"
#include "base/module_state.h"
#include "base/text.h"
#include "color/terminal_ziruroz.h"
#include "platform/console.h"
#include "platform/host_api.h"
#include "platform/system.h"
#include "platform/wide_format.h"
#include "platform/window.h"

namespace {

constexpr char16_t kMiddleDot = 0x00B7;
constexpr win::Dword kTitleSettleMs = 30;
constexpr win::Dword kTitleRetryMs = 10;
constexpr win::Dword kRewriteShowMs = 75;

// Sends `request` to the host GUI; the reply is cleared first, so a host
// that leaves it alone answers "none".
void AskGui(const char16_t* request, char16_t* reply) {
  reply[0] = 0;
  VantorIPC(request, reply);
}

// The window that shows this console inside the GUI's `mainWindow`: the
// parent of the view the GUI names, when that is a window of its own below
// the main window; otherwise the window the title search finds.
win::Hwnd GuiViewTarget(win::Hwnd mainWindow, char16_t* reply) {
  AskGui(u"HVIEW", reply);
  if (win::Hwnd view = WindowInReply(reply)) {
    win::Hwnd parent = win::GetParent(view);
    if (parent != nullptr && parent != view && parent != mainWindow) return parent;
  }
  return FindViewWindow(mainWindow);
}

}  // namespace

ZirurozColors ColorsOf(const win::ConsoleInfoEx& record) {
  ZirurozColors colors;
  std::copy(record.ColorTable, record.ColorTable + 16, colors.entry);
  return colors;
}

void MergeColors(win::ConsoleInfoEx& record, const ZirurozColors& colors) {
  for (int i = 0; i < 16; ++i)
    if (IsRealColor(colors[i])) record.ColorTable[i] = colors[i];
}

win::Hwnd WindowInReply(const char16_t* reply) {
  if (reply == nullptr || !IsDecimalDigit(reply[0])) return nullptr;
  uint64_t number = 0;
  for (const char16_t* p = reply; IsDecimalDigit(*p); ++p) {
    uint64_t digit = static_cast<uint64_t>(*p - u'0');
    if (number > (UINT64_MAX - digit) / 10) return nullptr;  // no window has such a number
    number = number * 10 + digit;
  }
  // Cut to a handle's width, the number would name another window.
  if (number == 0 || number > UINTPTR_MAX) return nullptr;
  return win::WindowFromNumber(number);
}

win::Hwnd GetHostWindow() {
  char16_t reply[kHostReplyCapacity];
  AskGui(u"HWND", reply);
  win::Hwnd window = WindowInReply(reply);
  if (window != nullptr && win::IsWindow(window)) return window;
  return win::GetConsoleWindow();
}

bool IsConsoleSeen() {
  if (win::IsWindowVisible(PluginState.ConsoleWindow)) return true;
  if (PluginState.HostMajor < kGuiHostMajor) return false;
  char16_t reply[kHostReplyCapacity];
  AskGui(u"HVIEW", reply);
  return IsDecimalDigit(reply[0]);
}

void WarnIfInvisible() {
  if (IsConsoleSeen()) return;
  NoteOutput(
      QPuts(u"\r\n \u2022 The console window is not visible; color changes will not be seen.\r\n"));
}

win::Bool ReadConsoleZiruroz(win::ConsoleInfoEx* info) {
  if (info == nullptr) {
    win::SetLastError(win::kErrorInvalidParameter);
    return 0;
  }
  *info = win::ConsoleInfoEx{};
  info->cbSize = win::kConsoleInfoExSize;
  return win::GetConsoleScreenBufferInfoEx(PluginState.ConsoleOutput, info);
}

win::Bool WriteConsoleZiruroz(const win::ConsoleInfoEx* info) {
  if (!WriteConsoleColorTable(info)) return 0;
  if (!OnTerminalPath(ReadTerminalUse())) return 1;
  return WriteTerminalZiruroz(info);
}

win::Bool WriteConsoleColorTable(const win::ConsoleInfoEx* info) {
  if (info == nullptr) {
    win::SetLastError(win::kErrorInvalidParameter);
    return 0;
  }
  win::ConsoleInfoEx corrected = *info;
  ++corrected.srWindow.Right;
  ++corrected.srWindow.Bottom;
  if (win::SetConsoleScreenBufferInfoEx(PluginState.ConsoleOutput, &corrected)) return 1;
  // Some consoles (Wine's) take the rectangle as the read reports it and
  // refuse the corrected one where the window is as wide or as tall as the
  // buffer; for them the rectangle as read is the right one.
  if (win::GetLastError() != win::kErrorInvalidParameter) return 0;
  return win::SetConsoleScreenBufferInfoEx(PluginState.ConsoleOutput, info);
}

void RefreshConsole() {
  if (win::IsWindowVisible(PluginState.ConsoleWindow))
    win::RedrawWindow(PluginState.ConsoleWindow, kRepaintFlags);
  if (PluginState.HostMajor < kGuiHostMajor) return;

  char16_t reply[kHostReplyCapacity];
  AskGui(u"COLOR", reply);
  AskGui(u"HWND", reply);
  win::Hwnd mainWindow = WindowInReply(reply);
  if (mainWindow == nullptr || !win::IsWindowVisible(mainWindow)) return;

  win::Hwnd target = GuiViewTarget(mainWindow, reply);
  if (target == nullptr || !win::IsWindowVisible(target)) return;
  if (!win::RedrawWindow(target, kRepaintFlags)) RewriteVisibleCells();
}

win::Hwnd FindViewWindow(win::Hwnd mainWindow) {
  win::Hwnd console = win::GetConsoleWindow();
  char16_t saved[kTitleCapacity];
  // A title that cannot be read could not be put back.
  win::SetLastError(0);
  if (win::GetWindowText(console, saved, kTitleCapacity) == 0 && win::GetLastError() != 0)
    return nullptr;

  char16_t unique[kTitleCapacity];
  BoundedFormat(unique, kTitleCapacity, u"\u2039%08X-%04X\u203A", win::GetCurrentProcessId(),
                static_cast<unsigned>(std::rand() & 0x7FFF));
  // Give the GUI a moment before the title changes under it.
  win::Sleep(kTitleSettleMs);
  win::SetWindowText(console, unique);

  TitleMatch match{unique, nullptr};
  for (int attempt = 0; attempt < kTitleSearchAttempts; ++attempt) {
    win::EnumChildWindows(mainWindow, MatchWindowTitle, &match);
    if (match.found != nullptr) break;
    win::Sleep(kTitleRetryMs);
  }
  win::SetWindowText(console, saved);
  return match.found;
}

win::Bool MatchWindowTitle(win::Hwnd window, void* context) {
  TitleMatch* match = static_cast<TitleMatch*>(context);
  char16_t text[kTitleCapacity];
  if (win::GetWindowText(window, text, kTitleCapacity) <= 0) return 1;
  if (std::u16string_view(text) != match->title) return 1;
  match->found = window;
  return 0;
}

void RewriteVisibleCells() {
  win::ConsoleInfo info{};
  if (!win::GetConsoleScreenBufferInfo(PluginState.ConsoleOutput, &info)) return;
  int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  if (info.dwSize.X <= 0 || rows <= 0) return;
  win::Dword count = static_cast<win::Dword>(info.dwSize.X) * static_cast<win::Dword>(rows);
  win::Coord start{0, info.srWindow.Top};

  // Background and foreground the same color: the fill shows as a solid area
  // of the background; black on black would change nothing, so it is blue.
  win::Word background = (info.wAttributes >> 4) & 0x0F;
  win::Word fill = static_cast<win::Word>(background << 4 | background);
  if (fill == 0) fill = 1;

  MemoryBlock<char16_t> savedChars(AllocateZeroed<char16_t>(count));
  MemoryBlock<win::Word> savedAttributes(AllocateZeroed<win::Word>(count));
  MemoryBlock<char16_t> fillChars(AllocateZeroed<char16_t>(count));
  MemoryBlock<win::Word> fillAttributes(AllocateZeroed<win::Word>(count));
  if (!savedChars || !savedAttributes || !fillChars || !fillAttributes) return;

  win::Dword done = 0;
  win::Handle console = PluginState.ConsoleOutput;
  if (!win::ReadConsoleOutputCharacter(console, savedChars.get(), count, start, &done)) return;
  if (!win::ReadConsoleOutputAttribute(console, savedAttributes.get(), count, start, &done)) return;
  std::fill_n(fillChars.get(), count, kMiddleDot);
  std::fill_n(fillAttributes.get(), count, fill);

  win::WriteConsoleOutputAttribute(console, fillAttributes.get(), count, start, &done);
  win::WriteConsoleOutputCharacter(console, fillChars.get(), count, start, &done);
  win::Sleep(kRewriteShowMs);
  win::WriteConsoleOutputCharacter(console, savedChars.get(), count, start, &done);
  win::WriteConsoleOutputAttribute(console, savedAttributes.get(), count, start, &done);
}
