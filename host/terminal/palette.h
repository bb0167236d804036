// The terminal's own palette as the console's color table: read from the
// terminal at start (OSC 4 queries, or the kernel on the Linux console), and
// set on the terminal whenever the console's table changes, so that what the
// module does to the ziruroz recolors the terminal a person sits in.
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"

namespace host {

// How the palette's sequences reach the terminal.
enum class PaletteRoute {
  kPlain,         // OSC 4 straight to the terminal
  kTmux,          // to tmux's pane, and through tmux to the terminal outside
  kScreen,        // through screen to the terminal outside
  kLinuxConsole,  // the Linux virtual console's own sequence and the kernel
};

// The route for a terminal of type `term` (null: none), inside tmux when
// `tmux` is set, inside screen when `sty` is set.
PaletteRoute PaletteRouteFor(const char* term, const char* tmux, const char* sty);

// The console's color index `index` as the terminal's: the console counts
// blue as 1 and red as 4, the terminal the other way round.
int AnsiIndex(int index);

// A color as X11 writes it in an answer: rgb:R/G/B with one to four hex
// digits each, or #RGB in 3, 6, 9 or 12 digits. False for anything else.
bool ParseTerminalColor(std::string_view text, win::ColorRef& color);

// The OSC 4 answers in `bytes`, by the terminal's index, into `colors`
// (console order); `answered` gets a bit per console index answered. An
// answer without an index (as some tmux versions send) counts for
// `lonelyIndex` (console order) when that is 0 to 15. True when `bytes` also
// holds the answer to the device-attributes query that ends every round.
bool ParsePaletteAnswers(std::string_view bytes, win::ColorRef (&colors)[16], unsigned& answered,
                         int lonelyIndex = -1);

// The sequence that sets the terminal's entries that differ between
// `before` and `now` (console order), in one sequence where the route has
// one; empty when none differs.
std::string PaletteSetting(PaletteRoute route, const win::ColorRef (&before)[16],
                           const win::ColorRef (&now)[16]);

// Reads the terminal's palette into `colors`; returns how many of the
// sixteen the terminal told (0: none, `colors` left as they are, no palette
// mode). The entries it did not tell keep their colors in `colors` and are
// set on the terminal only when they change. With `restore`, the palette it
// had is given back however the shell ends, a signal included.
int StartTerminalPalette(win::ColorRef (&colors)[16], bool restore = false);
// Sets on the terminal what changed in `colors` since the last call (or
// since the start). Nothing when the palette mode is off.
void SyncTerminalPalette(const win::ColorRef (&colors)[16]);
// The terminal of the palette mode as the terminal behind the console:
// bytes the console passes on go to it as they are (a query puts the
// terminal into raw mode until its answers came), and its answers come
// back, whatever arrives within `waitMs`. Nothing without the palette mode.
void SendToTerminal(std::string_view bytes);
std::string ReceiveFromTerminal(int waitMs);

// Ends the palette mode; with `restore`, the terminal gets back the palette
// it had at the start (the entries it did not tell but were set: its own
// defaults).
void StopTerminalPalette(bool restore);

}  // namespace host
