// The console: screen buffer information, cells, attributes and the console
// window. All calls take the screen-buffer handle the module opened by the
// name "conout$" (see files.h, CreateFile).
#pragma once

#include "platform/types.h"

namespace win {

Handle GetStdHandle(Dword which);

// GetConsoleMode; false when the handle is no console.
Bool GetConsoleMode(Handle handle, Dword* mode);
// SetConsoleMode: the whole mode of a screen buffer or of the console input.
// A console that does not know a flag refuses the mode (error 87).
Bool SetConsoleMode(Handle handle, Dword mode);

// Mode flags: of a screen buffer, sequences in the text written are
// interpreted (and a console behind a pseudo-console passes them on to its
// terminal); of the input, what the terminal sends arrives as characters,
// escape sequences included.
constexpr Dword kEnableVirtualTerminalProcessing = 0x0004;
constexpr Dword kEnableVirtualTerminalInput = 0x0200;

// WriteConsoleW: `length` characters at the cursor of the screen buffer,
// in its current attribute; `written` gets the characters taken.
Bool WriteConsole(Handle console, const char16_t* text, Dword length, Dword* written);

// WaitForSingleObject on the console input: kWaitObject0 once an event is
// waiting, kWaitTimeout when none came within `ms`, kWaitFailed on error.
constexpr Dword kWaitObject0 = 0;
constexpr Dword kWaitTimeout = 258;
constexpr Dword kWaitFailed = 0xFFFFFFFF;
Dword WaitForConsoleInput(Handle input, Dword ms);
// ReadConsoleInputW: at most `count` events, waiting for the first one.
Bool ReadConsoleInput(Handle input, InputRecord* records, Dword count, Dword* read);

Bool GetConsoleScreenBufferInfo(Handle console, ConsoleInfo* info);
// Reads right and bottom of srWindow as the last column and row inside the window.
Bool GetConsoleScreenBufferInfoEx(Handle console, ConsoleInfoEx* info);
// Takes right and bottom of srWindow as the first column and row outside it.
Bool SetConsoleScreenBufferInfoEx(Handle console, const ConsoleInfoEx* info);
Bool SetConsoleTextAttribute(Handle console, Word attributes);

Bool ReadConsoleOutputCharacter(Handle console, char16_t* chars, Dword length, Coord start,
                                Dword* read);
Bool ReadConsoleOutputAttribute(Handle console, Word* attributes, Dword length, Coord start,
                                Dword* read);
Bool WriteConsoleOutputCharacter(Handle console, const char16_t* chars, Dword length, Coord start,
                                 Dword* written);
Bool WriteConsoleOutputAttribute(Handle console, const Word* attributes, Dword length, Coord start,
                                 Dword* written);
// Fill `length` cells in buffer order from `start`; the count stops at the
// buffer's end.
Bool FillConsoleOutputCharacter(Handle console, char16_t c, Dword length, Coord start,
                                Dword* written);
Bool FillConsoleOutputAttribute(Handle console, Word attribute, Dword length, Coord start,
                                Dword* written);
Bool SetConsoleCursorPosition(Handle console, Coord position);

// Text written at the cursor of the active screen buffer with its current
// attribute, the way the C library's direct console output does it (not
// through standard output, so it is never redirected).
void WriteConsoleDirect(const char16_t* text);

Hwnd GetConsoleWindow();

}  // namespace win
