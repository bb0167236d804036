// What the ziruroz editor shows: the grid of all 256 text attributes, the
// help lines and the status line, written straight to the console; and the
// editor's way of writing ziruroz changes to the console.
#pragma once

#include <cstdint>

#include "color/ziruroz.h"
#include "platform/types.h"

inline constexpr int kStatusWidth = 80;  // the status line's blanking
inline constexpr int kStatusEnd = 79;    // its text ends in the column before

// Blanks the whole screen buffer (not only the window) in `attribute`, then
// draws the grid and the help lines. 0, or 2 when the buffer could not be
// cleared (nothing is drawn then).
int DrawEditorScreen(const win::ConsoleInfoEx& record, win::Word attribute);

// Blanks the status line (row 0, characters only) and shows `text` so that
// its last character stands in column 78.
void ShowStatus(const char16_t* text);
// "undoable / redoable": the current entry's number, and the steps ahead of it.
void ShowHistoryStatus(int32_t latest, int32_t current);
// `prefix` and the file name of `path` ("defaults" for "<defaults>"), cut to
// fit 78 columns.
void ShowFileStatus(const char16_t* path, const char16_t* prefix);

// A readable foreground for `background` from `colors`: the darkest color on
// a bright background, the brightest on a dark one; never the background.
int ContrastForeground(const ZirurozColors& colors, int background);

// Writes the real colors of `colors` over the console's ziruroz (an absent
// entry keeps the console's color), repaints, and copies the record as the
// console now holds it into `record` (without the new colors when the
// console did not take them). 0, or 1 when the console could not be read
// (then nothing is written and `record` stays as it was).
int ApplyEditorZiruroz(const ZirurozColors& colors, win::ConsoleInfoEx& record);

// ApplyEditorZiruroz for console color `index` (0 to 15) alone; 1 for any
// other index, with nothing written.
int ApplyEditorColor(int index, win::ColorRef color, win::ConsoleInfoEx& record);
