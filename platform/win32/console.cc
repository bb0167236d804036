// The console calls, forwarded to the system.
#include "platform/console.h"

#include <conio.h>

#include <cstddef>

#include "platform/win32/system_api.h"

namespace win {

namespace {

static_assert(sizeof(Coord) == sizeof(COORD));
static_assert(sizeof(SmallRect) == sizeof(SMALL_RECT));
static_assert(sizeof(ConsoleInfo) == sizeof(CONSOLE_SCREEN_BUFFER_INFO));
static_assert(sizeof(ConsoleInfoEx) == sizeof(CONSOLE_SCREEN_BUFFER_INFOEX));
static_assert(sizeof(ConsoleInfoEx) == kConsoleInfoExSize);
static_assert(offsetof(ConsoleInfoEx, srWindow) ==
              offsetof(CONSOLE_SCREEN_BUFFER_INFOEX, srWindow));
static_assert(offsetof(ConsoleInfoEx, ColorTable) ==
              offsetof(CONSOLE_SCREEN_BUFFER_INFOEX, ColorTable));
static_assert(sizeof(char16_t) == sizeof(WCHAR));

COORD ToCoord(Coord at) { return COORD{at.X, at.Y}; }

DWORD* Count(Dword* count) { return reinterpret_cast<DWORD*>(count); }

}  // namespace

Handle GetStdHandle(Dword which) { return ::GetStdHandle(which); }

Bool GetConsoleMode(Handle handle, Dword* mode) {
  return ::GetConsoleMode(handle, reinterpret_cast<DWORD*>(mode));
}

Bool GetConsoleScreenBufferInfo(Handle console, ConsoleInfo* info) {
  return ::GetConsoleScreenBufferInfo(console, reinterpret_cast<CONSOLE_SCREEN_BUFFER_INFO*>(info));
}

Bool GetConsoleScreenBufferInfoEx(Handle console, ConsoleInfoEx* info) {
  return ::GetConsoleScreenBufferInfoEx(console,
                                        reinterpret_cast<CONSOLE_SCREEN_BUFFER_INFOEX*>(info));
}

Bool SetConsoleScreenBufferInfoEx(Handle console, const ConsoleInfoEx* info) {
  // The system's declaration takes a non-constant pointer but only reads.
  return ::SetConsoleScreenBufferInfoEx(
      console, reinterpret_cast<CONSOLE_SCREEN_BUFFER_INFOEX*>(const_cast<ConsoleInfoEx*>(info)));
}

Bool SetConsoleTextAttribute(Handle console, Word attributes) {
  return ::SetConsoleTextAttribute(console, attributes);
}

Bool ReadConsoleOutputCharacter(Handle console, char16_t* chars, Dword length, Coord start,
                                Dword* read) {
  return ::ReadConsoleOutputCharacterW(console, reinterpret_cast<WCHAR*>(chars), length,
                                       ToCoord(start), Count(read));
}

Bool ReadConsoleOutputAttribute(Handle console, Word* attributes, Dword length, Coord start,
                                Dword* read) {
  return ::ReadConsoleOutputAttribute(console, attributes, length, ToCoord(start), Count(read));
}

Bool WriteConsoleOutputCharacter(Handle console, const char16_t* chars, Dword length, Coord start,
                                 Dword* written) {
  return ::WriteConsoleOutputCharacterW(console, reinterpret_cast<const WCHAR*>(chars), length,
                                        ToCoord(start), Count(written));
}

Bool WriteConsoleOutputAttribute(Handle console, const Word* attributes, Dword length, Coord start,
                                 Dword* written) {
  return ::WriteConsoleOutputAttribute(console, attributes, length, ToCoord(start), Count(written));
}

Bool FillConsoleOutputCharacter(Handle console, char16_t c, Dword length, Coord start,
                                Dword* written) {
  return ::FillConsoleOutputCharacterW(console, static_cast<WCHAR>(c), length, ToCoord(start),
                                       Count(written));
}

Bool FillConsoleOutputAttribute(Handle console, Word attribute, Dword length, Coord start,
                                Dword* written) {
  return ::FillConsoleOutputAttribute(console, attribute, length, ToCoord(start), Count(written));
}

Bool SetConsoleCursorPosition(Handle console, Coord position) {
  return ::SetConsoleCursorPosition(console, ToCoord(position));
}

void WriteConsoleDirect(const char16_t* text) {
  if (text != nullptr) _cputws(reinterpret_cast<const wchar_t*>(text));
}

Hwnd GetConsoleWindow() { return ::GetConsoleWindow(); }

}  // namespace win
