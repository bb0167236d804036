/*
 * Implements the platform console interface on Windows, mostly by forwarding each call to the
 * wide-character console function of the same name. Our Coord is rebuilt as the system's COORD on
 * every call that takes a position. Counts the system reports go into a local DWORD, are copied to
 * the caller only when its pointer is non-null, and the call's own result is returned. Input
 * records and screen-buffer records cross as raw bytes, so static assertions hold our types to the
 * system's sizes and field offsets.
 */
#include "platform/console.h"

#include <conio.h>

#include <cstddef>
#include <cstring>

#include "platform/win32/windows_api.h"

namespace win {

namespace {

// Builds the system's COORD field by field; it is used for every start and cursor position passed
// to the system.
COORD C(Coord c) { return COORD{c.X, c.Y}; }

}  // namespace

Handle GetStdHandle(Dword which) { return ::GetStdHandle(which); }

// `value` starts at 0 and is copied out whether or not the call succeeds; a null `mode` only drops
// it.
Bool GetConsoleMode(Handle handle, Dword* mode) {
  DWORD value = 0;
  BOOL ok = ::GetConsoleMode(handle, &value);
  if (mode != nullptr) *mode = value;
  return ok;
}

Bool SetConsoleMode(Handle handle, Dword mode) { return ::SetConsoleMode(handle, mode); }

Bool WriteConsole(Handle console, const char16_t* text, Dword length, Dword* written) {
  DWORD n = 0;
  BOOL ok = ::WriteConsoleW(console, reinterpret_cast<const wchar_t*>(text), length, &n, nullptr);
  if (written != nullptr) *written = n;
  return ok;
}

// The result is the wait result of WaitForSingleObject on the input handle, so callers compare it
// with the system's wait codes; `ms` is the timeout.
Dword WaitForConsoleInput(Handle input, Dword ms) { return ::WaitForSingleObject(input, ms); }

// ReadConsoleInput casts our records instead of converting them, so InputRecord must match
// INPUT_RECORD in size and at the offsets the module reads, and kKeyEvent must equal KEY_EVENT for
// EventType tests to work.
static_assert(sizeof(INPUT_RECORD) == sizeof(InputRecord) &&
              offsetof(INPUT_RECORD, Event) == offsetof(InputRecord, Event) &&
              offsetof(KEY_EVENT_RECORD, uChar) == offsetof(KeyEventRecord, UnicodeChar) &&
              offsetof(KEY_EVENT_RECORD, dwControlKeyState) ==
                  offsetof(KeyEventRecord, dwControlKeyState) &&
              KEY_EVENT == kKeyEvent);

// `count` is the number of records the caller's array can hold; the system fills them in place
// through the cast.
Bool ReadConsoleInput(Handle input, InputRecord* records, Dword count, Dword* read) {
  DWORD n = 0;
  BOOL ok = ::ReadConsoleInputW(input, reinterpret_cast<INPUT_RECORD*>(records), count, &n);
  if (read != nullptr) *read = n;
  return ok;
}

// Copies the whole system record into `info` by bytes, which the size assertion below keeps in
// step; on failure `info` is left untouched and 0 is returned.
Bool GetConsoleScreenBufferInfo(Handle console, ConsoleInfo* info) {
  CONSOLE_SCREEN_BUFFER_INFO real{};
  if (!::GetConsoleScreenBufferInfo(console, &real)) return 0;
  std::memcpy(info, &real, sizeof real);
  return 1;
}

// Our records are handed to the system as they are: same size, same places.
#define SAME_PLACE(ours, theirs, field) (offsetof(ours, field) == offsetof(theirs, field))
// Both records are handed over or copied as bytes, so a change to ConsoleInfoEx or ConsoleInfo
// that shifts a field breaks the build here.
static_assert(sizeof(CONSOLE_SCREEN_BUFFER_INFOEX) == sizeof(ConsoleInfoEx) &&
              sizeof(ConsoleInfoEx) == kConsoleInfoExSize);
static_assert(SAME_PLACE(ConsoleInfoEx, CONSOLE_SCREEN_BUFFER_INFOEX, srWindow) &&
              SAME_PLACE(ConsoleInfoEx, CONSOLE_SCREEN_BUFFER_INFOEX, wAttributes) &&
              SAME_PLACE(ConsoleInfoEx, CONSOLE_SCREEN_BUFFER_INFOEX, wPopupAttributes) &&
              SAME_PLACE(ConsoleInfoEx, CONSOLE_SCREEN_BUFFER_INFOEX, bFullscreenSupported) &&
              SAME_PLACE(ConsoleInfoEx, CONSOLE_SCREEN_BUFFER_INFOEX, ColorTable));
static_assert(sizeof(CONSOLE_SCREEN_BUFFER_INFO) == sizeof(ConsoleInfo) &&
              SAME_PLACE(ConsoleInfo, CONSOLE_SCREEN_BUFFER_INFO, srWindow) &&
              SAME_PLACE(ConsoleInfo, CONSOLE_SCREEN_BUFFER_INFO, dwMaximumWindowSize));
#undef SAME_PLACE

// The caller's record goes to the system as it is, so its cbSize must already hold
// kConsoleInfoExSize.
Bool GetConsoleScreenBufferInfoEx(Handle console, ConsoleInfoEx* info) {
  return ::GetConsoleScreenBufferInfoEx(console,
                                        reinterpret_cast<CONSOLE_SCREEN_BUFFER_INFOEX*>(info));
}

// The system call takes a non-const record, so ours is copied into a local one; cbSize travels
// with the bytes.
Bool SetConsoleScreenBufferInfoEx(Handle console, const ConsoleInfoEx* info) {
  CONSOLE_SCREEN_BUFFER_INFOEX real;
  std::memcpy(&real, info, sizeof real);
  return ::SetConsoleScreenBufferInfoEx(console, &real);
}

Bool SetConsoleTextAttribute(Handle console, Word attributes) {
  return ::SetConsoleTextAttribute(console, attributes);
}

// Reads `length` units starting at `start`; the count actually read goes to `read` when it is
// given.
Bool ReadConsoleOutputCharacter(Handle console, char16_t* chars, Dword length, Coord start,
                                Dword* read) {
  DWORD n = 0;
  BOOL ok = ::ReadConsoleOutputCharacterW(console, reinterpret_cast<wchar_t*>(chars), length,
                                          C(start), &n);
  if (read != nullptr) *read = n;
  return ok;
}

Bool ReadConsoleOutputAttribute(Handle console, Word* attributes, Dword length, Coord start,
                                Dword* read) {
  DWORD n = 0;
  BOOL ok = ::ReadConsoleOutputAttribute(console, attributes, length, C(start), &n);
  if (read != nullptr) *read = n;
  return ok;
}

Bool WriteConsoleOutputCharacter(Handle console, const char16_t* chars, Dword length, Coord start,
                                 Dword* written) {
  DWORD n = 0;
  BOOL ok = ::WriteConsoleOutputCharacterW(console, reinterpret_cast<const wchar_t*>(chars), length,
                                           C(start), &n);
  if (written != nullptr) *written = n;
  return ok;
}

Bool WriteConsoleOutputAttribute(Handle console, const Word* attributes, Dword length, Coord start,
                                 Dword* written) {
  DWORD n = 0;
  BOOL ok = ::WriteConsoleOutputAttribute(console, attributes, length, C(start), &n);
  if (written != nullptr) *written = n;
  return ok;
}

// Fills `length` cells from `start` with `c`; the number of cells written goes to `written` when
// it is given.
Bool FillConsoleOutputCharacter(Handle console, char16_t c, Dword length, Coord start,
                                Dword* written) {
  DWORD n = 0;
  BOOL ok = ::FillConsoleOutputCharacterW(console, static_cast<wchar_t>(c), length, C(start), &n);
  if (written != nullptr) *written = n;
  return ok;
}

Bool FillConsoleOutputAttribute(Handle console, Word attribute, Dword length, Coord start,
                                Dword* written) {
  DWORD n = 0;
  BOOL ok = ::FillConsoleOutputAttribute(console, attribute, length, C(start), &n);
  if (written != nullptr) *written = n;
  return ok;
}

Bool SetConsoleCursorPosition(Handle console, Coord position) {
  return ::SetConsoleCursorPosition(console, C(position));
}

// Writes a NUL-terminated string through the C runtime's _cputws, with no handle and no length.
void WriteConsoleDirect(const char16_t* text) { _cputws(reinterpret_cast<const wchar_t*>(text)); }

Hwnd GetConsoleWindow() { return ::GetConsoleWindow(); }

}  // namespace win
