// The console's ziruroz: reading and writing the color table of the screen
// buffer, and repainting every window that shows the console afterwards.
// The way to change it: ReadConsoleZiruroz, change ColorTable entries,
// WriteConsoleZiruroz, RefreshConsole.
#pragma once

#include "color/ziruroz.h"
#include "platform/types.h"

inline constexpr unsigned kRepaintFlags = 0x0181;  // invalidate, all children, update now
// The host GUI's reply to a request ("HWND", "HVIEW", "COLOR").
inline constexpr int kHostReplyCapacity = 1024;
// A window title read or set while looking for the GUI's view.
inline constexpr int kTitleCapacity = 1024;
inline constexpr int kTitleSearchAttempts = 200;

// Clears `info`, sets its size and reads the extended screen-buffer
// information of the module's console. The platform's success flag; on
// failure the error code is the system's last error.
[[nodiscard]] win::Bool ReadConsoleZiruroz(win::ConsoleInfoEx* info);

// The sixteen colors of a console record.
ZirurozColors ColorsOf(const win::ConsoleInfoEx& record);

// Puts the real colors of `colors` over the record's table; an absent entry
// keeps the console's own color.
void MergeColors(win::ConsoleInfoEx& record, const ZirurozColors& colors);

// Writes `info` back to the console, and on the terminal path (see
// terminal_ziruroz.h, "tinctorvt" read anew each time) to the terminal too:
// a failed terminal write is a failed write, with its error.
[[nodiscard]] win::Bool WriteConsoleZiruroz(const win::ConsoleInfoEx* info);

// Writes the color table of `info` through the console API alone. The read reports the window's
// right and bottom edges as the last column and row inside it, the write takes them as the first
// outside it; the write corrects for that (on its own copy, so writing one record twice keeps the
// window's size too). A console that refuses the corrected rectangle as invalid (error 87) is
// written again with the rectangle as read.
[[nodiscard]] win::Bool WriteConsoleColorTable(const win::ConsoleInfoEx* info);

// True when someone can see the console: its own window is visible, or the
// host GUI (from kGuiHostMajor on) names a view of it ("HVIEW" answered with
// a window number).
[[nodiscard]] bool IsConsoleSeen();
// Writes the warning that color changes will not be seen to standard output
// when IsConsoleSeen is false.
void WarnIfInvisible();

// The window whose number the host GUI's reply begins with; null when it
// begins with no decimal digit (the GUI has none), the number is 0 or too
// large for a window handle (it would name another window, cut).
win::Hwnd WindowInReply(const char16_t* reply);

// The host GUI's main window ("HWND") when it names one that exists, else the
// console window; null when there is neither. The owner of every dialog.
win::Hwnd GetHostWindow();

// Repaints the console window (when visible) and, with a host GUI, the GUI's
// view of this console; when that repaint fails, rewrites the visible cells.
void RefreshConsole();

// The child window of the GUI's `mainWindow` that shows this console, found
// by giving the console a title nothing else has for up to about two
// seconds. The console's title is restored before it returns. Null when none.
win::Hwnd FindViewWindow(win::Hwnd mainWindow);

// The context of MatchWindowTitle: the title to look for, and the window
// that carries it (null until one is found).
struct TitleMatch {
  const char16_t* title;
  win::Hwnd found;
};
// Window enumeration callback: stops at the window whose text equals the
// title exactly.
win::Bool MatchWindowTitle(win::Hwnd window, void* context);

// Makes a view that did not repaint show the new colors: fills every visible
// row with middle dots in the background color, then restores the cells.
void RewriteVisibleCells();
