/*
 * Simulates the console for the simulated world: one screen buffer of cells in row-major order,
 * with a cursor, a visible window, a current attribute, a popup attribute and a sixteen-color
 * table. A handle reaches the buffer only through ConsoleOf, so every call on a handle that is not
 * a console handle, or made while the world has no console, fails with an invalid-handle error.
 * Text goes through WriteCharacter, which handles control characters, wraps at the right edge and
 * scrolls at the bottom. In virtual-terminal mode, escape sequences gather in the console's
 * pending text across writes until they are complete. Calls that change cells, the cursor or the
 * window then call the world's change hook, and each call first asks CallFails so a test can make
 * it fail.
 */
#include "platform/console.h"

#include <unistd.h>

#include <algorithm>

#include "platform/sim/console_terminal.h"
#include "platform/sim/handles.h"
#include "platform/sim/world.h"
#include "platform/system.h"
#include "platform/window.h"

namespace win {

namespace {

// The world has a single console, so any live console handle resolves to that same object.
sim::Console* ConsoleOf(Handle handle) {
  sim::HandleEntry* entry = sim::FindHandle(handle);
  sim::Console& console = sim::TheWorld().console;
  if (entry == nullptr || entry->kind != sim::HandleKind::Console || !console.exists) {
    SetLastError(kErrorInvalidHandle);
    return nullptr;
  }
  return &console;
}

// The hook is optional; a world without an observer just skips it.
void Changed(sim::Console& console) {
  if (console.onChange) console.onChange();
}

// Row-major with no bounds check, so callers test InBuffer first: (3,2) in an 80-column buffer is
// 2*80+3 = 163.
size_t CellIndex(const sim::Console& console, Coord at) {
  return static_cast<size_t>(at.Y) * static_cast<size_t>(console.width) + static_cast<size_t>(at.X);
}

bool InBuffer(const sim::Console& console, Coord at) {
  return at.X >= 0 && at.Y >= 0 && at.X < console.width && at.Y < console.height;
}

// Moves the window so that the cursor row is inside it, as the console does
// when it writes at the cursor.
void ShowCursor(sim::Console& console) {
  // The window is inclusive, so this is the row count minus one; keeping it fixed while shifting
  // preserves the window's size. With window 0..24 and the cursor at row 30, Bottom becomes 30 and
  // Top becomes 6.
  int16_t height = static_cast<int16_t>(console.window.Bottom - console.window.Top);
  if (console.cursor.Y > console.window.Bottom) {
    console.window.Bottom = console.cursor.Y;
    console.window.Top = static_cast<int16_t>(console.window.Bottom - height);
  } else if (console.cursor.Y < console.window.Top) {
    console.window.Top = console.cursor.Y;
    console.window.Bottom = static_cast<int16_t>(console.window.Top + height);
  }
}

// Moves the cursor to the next line, scrolling the buffer up at its end.
void NewLine(sim::Console& console) {
  console.cursor.X = 0;
  if (console.cursor.Y + 1 < console.height) {
    ++console.cursor.Y;
  } else {
    // On the last row, the buffer rotates up by one row: the top row falls off and the freed
    // bottom row is blanked in the current attribute. The cursor stays on the last row, and
    // scrolledRows counts each such scroll.
    std::rotate(console.cells.begin(), console.cells.begin() + console.width, console.cells.end());
    ++console.scrolledRows;
    std::fill(console.cells.end() - console.width, console.cells.end(),
              sim::Cell{u' ', console.attributes});
  }
  ShowCursor(console);
}

// Writes one character at the cursor with the current attribute; the line
// wraps at the buffer's right edge.
void Put(sim::Console& console, char16_t c) {
  // A character put in the last column wraps, and on the last row it also scrolls the buffer.
  console.cells[CellIndex(console, console.cursor)] = sim::Cell{c, console.attributes};
  if (++console.cursor.X >= console.width) NewLine(console);
}

}  // namespace

Handle GetStdHandle(Dword which) {
  if (sim::CallFails(sim::Call::GetStdHandle)) return InvalidHandle();
  // Handles 0, 1 and 2 stand for standard input, output and error.
  if (which == kStdInput) return sim::StandardHandle(0);
  if (which == kStdOutput) return sim::StandardHandle(1);
  if (which == kStdError) return sim::StandardHandle(2);
  SetLastError(kErrorInvalidHandle);
  return InvalidHandle();
}

Bool GetConsoleMode(Handle handle, Dword* mode) {
  if (sim::CallFails(sim::Call::GetConsoleMode)) return 0;
  sim::HandleEntry* entry = sim::FindHandle(handle);
  const sim::Console& world = sim::TheWorld().console;
  Dword value = 0;
  // Console handles report the world's stored modes. A standard stream on a real terminal reports
  // a fixed mode, one value for descriptor 0 and another for the rest. Anything else is an invalid
  // handle.
  if (entry != nullptr && entry->kind == sim::HandleKind::Console && world.exists)
    value = world.outputMode;
  else if (entry != nullptr && entry->kind == sim::HandleKind::ConsoleInput && world.exists)
    value = world.inputMode;
  else if (entry != nullptr && entry->kind == sim::HandleKind::StdStream && isatty(entry->fd) == 1)
    value = entry->fd == 0 ? 0x1F7u : 0x3u;
  else {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  // A null `mode` still succeeds; only the value is dropped.
  if (mode != nullptr) *mode = value;
  return 1;
}

Bool GetConsoleScreenBufferInfo(Handle handle, ConsoleInfo* info) {
  if (sim::CallFails(sim::Call::GetConsoleScreenBufferInfo)) return 0;
  sim::Console* console = ConsoleOf(handle);
  if (console == nullptr || info == nullptr) return 0;
  // The largest window is reported as the whole buffer.
  info->dwSize = {console->width, console->height};
  info->dwCursorPosition = console->cursor;
  info->wAttributes = console->attributes;
  info->srWindow = console->window;
  info->dwMaximumWindowSize = {console->width, console->height};
  return 1;
}

Bool GetConsoleScreenBufferInfoEx(Handle handle, ConsoleInfoEx* info) {
  if (sim::CallFails(sim::Call::GetConsoleScreenBufferInfoEx)) return 0;
  sim::Console* console = ConsoleOf(handle);
  if (console == nullptr || info == nullptr) return 0;
  // The caller must set cbSize before the call, or it fails with nothing written.
  if (info->cbSize != kConsoleInfoExSize) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  info->dwSize = {console->width, console->height};
  info->dwCursorPosition = console->cursor;
  info->wAttributes = console->attributes;
  info->srWindow = console->window;
  info->dwMaximumWindowSize = {console->width, console->height};
  info->wPopupAttributes = console->popupAttributes;
  info->bFullscreenSupported = 0;
  std::copy(console->colors, console->colors + 16, info->ColorTable);
  return 1;
}

Bool SetConsoleScreenBufferInfoEx(Handle handle, const ConsoleInfoEx* info) {
  if (sim::CallFails(sim::Call::SetConsoleScreenBufferInfoEx)) return 0;
  sim::Console* console = ConsoleOf(handle);
  if (console == nullptr || info == nullptr) return 0;
  // A cursor outside the new buffer would leave the next text nowhere to go.
  const Coord& cursor = info->dwCursorPosition;
  if (info->cbSize != kConsoleInfoExSize || info->dwSize.X <= 0 || info->dwSize.Y <= 0 ||
      cursor.X < 0 || cursor.Y < 0 || cursor.X >= info->dwSize.X || cursor.Y >= info->dwSize.Y) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  const SmallRect& written = info->srWindow;
  // When the world takes the window as inclusive, as read, it must lie inside the new buffer.
  // Otherwise it is exclusive and is only clipped below.
  if (console->windowAsRead &&
      (written.Left < 0 || written.Top < 0 || written.Right < written.Left ||
       written.Bottom < written.Top || written.Right >= info->dwSize.X ||
       written.Bottom >= info->dwSize.Y)) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  // Resizing keeps the overlapping top-left block. Going from 80x25 to 100x30 copies the 80x25
  // cells, and the new cells keep their default value.
  if (info->dwSize.X != console->width || info->dwSize.Y != console->height) {
    std::vector<sim::Cell> cells(static_cast<size_t>(info->dwSize.X) * info->dwSize.Y);
    for (int16_t y = 0; y < std::min(console->height, info->dwSize.Y); ++y)
      for (int16_t x = 0; x < std::min(console->width, info->dwSize.X); ++x)
        cells[static_cast<size_t>(y) * info->dwSize.X + x] =
            console->cells[static_cast<size_t>(y) * console->width + x];
    console->cells = std::move(cells);
    console->width = info->dwSize.X;
    console->height = info->dwSize.Y;
  }
  // The write takes right and bottom as the first column and row outside the
  // window; a caller that passes back what it read loses one of each.
  SmallRect window = info->srWindow;
  if (!console->windowAsRead) {
    window.Right = static_cast<int16_t>(window.Right - 1);
    window.Bottom = static_cast<int16_t>(window.Bottom - 1);
  }
  // The window is clipped to the buffer: with width 100, a Right of 120 becomes 99.
  window.Right = std::min<int16_t>(window.Right, static_cast<int16_t>(console->width - 1));
  window.Bottom = std::min<int16_t>(window.Bottom, static_cast<int16_t>(console->height - 1));
  // An inverted window collapses to one column or row instead of failing.
  if (window.Right < window.Left) window.Right = window.Left;
  if (window.Bottom < window.Top) window.Bottom = window.Top;
  console->window = window;
  console->cursor = info->dwCursorPosition;
  console->attributes = info->wAttributes;
  console->popupAttributes = info->wPopupAttributes;
  std::copy(info->ColorTable, info->ColorTable + 16, console->colors);
  Changed(*console);
  return 1;
}

Bool SetConsoleTextAttribute(Handle handle, Word attributes) {
  if (sim::CallFails(sim::Call::SetConsoleTextAttribute)) return 0;
  sim::Console* console = ConsoleOf(handle);
  if (console == nullptr) return 0;
  // No change hook here: the attribute affects only later writes, not any cell.
  console->attributes = attributes;
  return 1;
}

namespace {

// The cells from `start` to the buffer's end, at most `length` of them, in
// buffer order; null (with the error set) when the start lies outside.
sim::Cell* CellRun(Handle handle, Coord start, Dword length, Dword& count) {
  // The run crosses row ends and stops at the buffer's end. In an 80x25 buffer (2000 cells), start
  // (70,24) is index 1990, so a length of 50 gives a count of 10.
  sim::Console* console = ConsoleOf(handle);
  if (console == nullptr) return nullptr;
  if (!InBuffer(*console, start)) {
    SetLastError(kErrorInvalidParameter);
    return nullptr;
  }
  size_t first = CellIndex(*console, start);
  count = static_cast<Dword>(std::min<size_t>(length, console->cells.size() - first));
  return console->cells.data() + first;
}

// The count pointer is optional in all the read, write and fill calls.
void Report(Dword* done, Dword count) {
  if (done != nullptr) *done = count;
}

}  // namespace

Bool ReadConsoleOutputCharacter(Handle handle, char16_t* chars, Dword length, Coord start,
                                Dword* read) {
  if (sim::CallFails(sim::Call::ReadConsoleOutputCharacterW)) return 0;
  Dword n = 0;
  sim::Cell* cells = CellRun(handle, start, length, n);
  // The handle and start are checked before the output pointer, so their errors are reported
  // first.
  if (cells == nullptr || chars == nullptr) return 0;
  for (Dword i = 0; i < n; ++i) chars[i] = cells[i].ch;
  Report(read, n);
  return 1;
}

Bool ReadConsoleOutputAttribute(Handle handle, Word* attributes, Dword length, Coord start,
                                Dword* read) {
  if (sim::CallFails(sim::Call::ReadConsoleOutputAttribute)) return 0;
  Dword n = 0;
  sim::Cell* cells = CellRun(handle, start, length, n);
  if (cells == nullptr || attributes == nullptr) return 0;
  for (Dword i = 0; i < n; ++i) attributes[i] = cells[i].attr;
  Report(read, n);
  return 1;
}

Bool WriteConsoleOutputCharacter(Handle handle, const char16_t* chars, Dword length, Coord start,
                                 Dword* written) {
  if (sim::CallFails(sim::Call::WriteConsoleOutputCharacterW)) return 0;
  Dword n = 0;
  sim::Cell* cells = CellRun(handle, start, length, n);
  if (cells == nullptr || chars == nullptr) return 0;
  for (Dword i = 0; i < n; ++i) cells[i].ch = chars[i];
  Report(written, n);
  // This is the same console that CellRun resolved, since the world has only one.
  Changed(sim::TheWorld().console);
  return 1;
}

Bool WriteConsoleOutputAttribute(Handle handle, const Word* attributes, Dword length, Coord start,
                                 Dword* written) {
  if (sim::CallFails(sim::Call::WriteConsoleOutputAttribute)) return 0;
  Dword n = 0;
  sim::Cell* cells = CellRun(handle, start, length, n);
  if (cells == nullptr || attributes == nullptr) return 0;
  for (Dword i = 0; i < n; ++i) cells[i].attr = attributes[i];
  Report(written, n);
  Changed(sim::TheWorld().console);
  return 1;
}

Bool FillConsoleOutputCharacter(Handle handle, char16_t c, Dword length, Coord start,
                                Dword* written) {
  // A fill needs no source text, so only the handle and start can make it fail.
  if (sim::CallFails(sim::Call::FillConsoleOutputCharacterW)) return 0;
  Dword n = 0;
  sim::Cell* cells = CellRun(handle, start, length, n);
  if (cells == nullptr) return 0;
  for (Dword i = 0; i < n; ++i) cells[i].ch = c;
  Report(written, n);
  Changed(sim::TheWorld().console);
  return 1;
}

Bool FillConsoleOutputAttribute(Handle handle, Word attribute, Dword length, Coord start,
                                Dword* written) {
  if (sim::CallFails(sim::Call::FillConsoleOutputAttribute)) return 0;
  Dword n = 0;
  sim::Cell* cells = CellRun(handle, start, length, n);
  if (cells == nullptr) return 0;
  for (Dword i = 0; i < n; ++i) cells[i].attr = attribute;
  Report(written, n);
  Changed(sim::TheWorld().console);
  return 1;
}

Bool SetConsoleCursorPosition(Handle handle, Coord position) {
  if (sim::CallFails(sim::Call::SetConsoleCursorPosition)) return 0;
  sim::Console* console = ConsoleOf(handle);
  if (console == nullptr) return 0;
  // A position outside the buffer is rejected. Inside it, the window follows the cursor as it does
  // for writes.
  if (!InBuffer(*console, position)) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  console->cursor = position;
  ShowCursor(*console);
  Changed(*console);
  return 1;
}

namespace {

// One character written at the cursor, as the console shows it.
void WriteCharacter(sim::Console& console, char16_t c) {
  // Backspace moves left without erasing and stops at column 0. A bell changes nothing.
  if (c == u'\n') {
    NewLine(console);
  } else if (c == u'\r') {
    console.cursor.X = 0;
  } else if (c == u'\b') {
    if (console.cursor.X > 0) --console.cursor.X;
  } else if (c == u'\a') {
    // The bell makes no mark.
  } else if (c == u'\t') {
    // Spaces up to the next multiple of 8, always at least one: from column 3 it writes 5 spaces
    // to reach 8, and from column 8 it writes 8. A wrap lands on column 0 and ends the loop.
    do Put(console, u' ');
    while (console.cursor.X % 8 != 0);
  } else {
    Put(console, c);
  }
}

}  // namespace

void WriteConsoleDirect(const char16_t* text) {
  sim::Console& console = sim::TheWorld().console;
  // Without a console the text is dropped silently, with no error set.
  if (text == nullptr || !console.exists) return;
  // The C library's direct output that fails writes nothing.
  if (sim::CallFails(sim::Call::WriteConsoleDirect)) return;
  // The text is NUL-terminated; there is no length argument.
  for (; *text != 0; ++text) WriteCharacter(console, *text);
  Changed(console);
}

Bool WriteConsole(Handle handle, const char16_t* text, Dword length, Dword* written) {
  if (sim::CallFails(sim::Call::WriteConsoleW)) return 0;
  sim::Console* console = ConsoleOf(handle);
  if (console == nullptr) return 0;
  if (text == nullptr && length > 0) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  // The mode is read once, so a sequence that changes it takes effect on the next call.
  bool terminal = (console->outputMode & kEnableVirtualTerminalProcessing) != 0;
  for (Dword i = 0; i < length; ++i) {
    char16_t c = text[i];
    if (!terminal) {
      WriteCharacter(*console, c);
      continue;
    }
    // A sequence may end in a later write; nothing of it reaches a cell.
    std::u16string& sequence = console->pendingSequence;
    // Outside a sequence, only ESC starts one; every other character is drawn at once.
    if (sequence.empty() && c != 0x1B) {
      WriteCharacter(*console, c);
      continue;
    }
    // An ESC inside a CSI starts over.
    if (c == 0x1B && sequence.size() > 1 && sequence[1] == u'[') sequence.clear();
    sequence += c;
    // An unfinished sequence stays pending for the next write.
    if (!sim::SequenceComplete(sequence)) continue;
    std::u16string complete;
    // The pending text is emptied before the sequence is handled, so the next character starts
    // fresh.
    complete.swap(sequence);
    sim::TakeSequence(*console, complete);
  }
  // Every character counts as written, even those still held in an unfinished sequence.
  if (written != nullptr) *written = length;
  Changed(*console);
  return 1;
}

Hwnd GetConsoleWindow() {
  if (sim::CallFails(sim::Call::GetConsoleWindow)) return nullptr;
  sim::World& world = sim::TheWorld();
  if (!world.console.exists) return nullptr;
  // The window is known to the world by number; without a console there is none.
  return WindowFromNumber(world.consoleWindow);
}

}  // namespace win
