// The terminal behind the console. In a pseudo-console (and in other
// console hosts that pass sequences on to a terminal) the console's color
// table never reaches the terminal that shows the text; there every write of
// the ziruroz also goes to the terminal as xterm sequences, written through
// the console buffer with virtual terminal processing on, and at load the
// terminal is asked for its own palette.
#pragma once

#include "platform/types.h"

// The host variable "tinctorvt", read at load and at every write.
enum class TerminalUse {
  kAutomatic,  // unset, empty or any other value: the terminal in a pseudo-console only
  kNever,      // "0": the console's color table alone; a pseudo-console is refused
  kAlways,     // "1": the terminal in any console
};
[[nodiscard]] TerminalUse ReadTerminalUse();
// True when the ziruroz goes to the terminal too, for the console the
// module found at load (PluginState.PseudoConsole).
[[nodiscard]] bool OnTerminalPath(TerminalUse use);

// Turns virtual terminal processing on for the console buffer unless it is
// on: the mode is read first and every flag that was on stays on. Once on,
// it stays on for the module's run (PluginState.TerminalOutput). False, with
// the failing call's error, when the mode cannot be read or set.
[[nodiscard]] bool EnableTerminalOutput();

// How long the terminal has to answer the palette query at load.
inline constexpr win::Dword kTerminalAnswerMs = 500;
// The sequences of one ziruroz write fit here, the NUL included.
inline constexpr int kTerminalZirurozCapacity = 512;

// Formats the ziruroz for the terminal into `buffer`
// (kTerminalZirurozCapacity characters): one OSC 4 with all sixteen entries
// (the terminal's index n holds the console color with bits 0 and 2 of n
// exchanged), then OSC 10 and OSC 11 with the foreground (bits 0-3) and
// background (bits 4-7) colors of `attributes`, so that text in the default
// colors follows the ziruroz. Each ends with ST (ESC \), never BEL: a
// console host that drops the BEL would leave the terminal inside the
// string. Returns the length.
int FormatTerminalZiruroz(const win::ColorRef (&colors)[16], win::Word attributes,
                          char16_t* buffer);

// Writes the color table and text attributes of `info` to the terminal, in
// one WriteConsoleW, turning virtual terminal processing on first if
// needed. The platform's success flag; a write of fewer characters than
// asked fails with error 29 (write fault).
[[nodiscard]] win::Bool WriteTerminalZiruroz(const win::ConsoleInfoEx* info);

// The terminal's answers, read one character at a time. Only xterm's
// answers are taken: "ESC ] 4 ; n ; rgb:R/G/B" with n from 0 to 15 and one
// to four hex digits a channel, ended by BEL or ST; and the device
// attributes "ESC [ ? digits;... c", which the terminal sends after every
// answer before it. Everything else (text, other sequences, malformed or
// overlong answers) is dropped; memory stays fixed however much comes.
inline constexpr int kReplyBodyCapacity = 80;
struct TerminalReplies {
  win::ColorRef colors[16];  // console order; only the answered ones are set
  unsigned answered;         // a bit per console index
  bool ended;                // the device attributes came: nothing more is due
  int state;
  int length;  // of `body`
  bool overflow;
  char16_t body[kReplyBodyCapacity];
};
void StartTerminalReplies(TerminalReplies* replies);
void FeedTerminalReply(TerminalReplies* replies, char16_t c);

// Asks the terminal for its sixteen palette entries and the device
// attributes, and reads its answers from the console input (virtual
// terminal input on for that time only) until the attributes came or
// kTerminalAnswerMs passed. Whatever was read is consumed. Returns the bits
// by console index of the entries answered, whose colors are in `colors`;
// 0 when nothing could be asked or read.
unsigned ReadTerminalPalette(win::ColorRef (&colors)[16]);
