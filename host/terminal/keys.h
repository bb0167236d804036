// The terminal's keyboard: standard input in raw mode, and the one decoder
// that turns what a terminal sends into keys, for the prompt, the forms, the
// editor and the simulated console's key reading alike.
#pragma once

#include <deque>

#include "platform/sim/world.h"

namespace host {

// One key as the terminal sent it, its escape sequence or UTF-8 decoded.
struct TerminalKey {
  enum class Kind { kNone, kEnd, kCharacter, kExtended, kInterrupt, kQuit };
  Kind kind = Kind::kNone;  // kEnd: the input ended
  char32_t character = 0;   // kCharacter: the character, control codes too
  bool alt = false;         // kCharacter: typed with Alt
  uint8_t lead = 0;         // kExtended: the console's lead code (0 or 0xE0)
  uint8_t code = 0;         // ... and scan code
};

// Where the key decoder reads its bytes: `ready` says whether a byte comes
// within `waitMs` (-1: waits), `read` gives it (-1 at the end); the
// interrupt and quit keys' bytes, or -1.
struct KeySource {
  bool (*ready)(void* context, int waitMs);
  int (*read)(void* context);
  void* context;
  int interrupt = -1;
  int quit = -1;
};

// One key from `source`. Escape sequences of keys we do not know, the
// terminal's answers (OSC, DCS and the like, also late ones) and C1 controls
// are read as kNone.
TerminalKey DecodeTerminalKey(const KeySource& source, int waitMs);

// Reads one key from the terminal of standard input, in raw mode (the
// interrupt and quit keys arrive as keys); kNone when none came within
// `waitMs` (-1: waits).
TerminalKey ReadTerminalInput(int waitMs);

// Whether the terminal of standard input is in raw mode now.
bool TerminalIsRaw();
// Puts the terminal of standard input back into the mode it had before keys
// were read from it in raw mode. Raw mode returns with the next key read.
void RestoreTerminal();

// Lets the simulated console read its keys from the terminal: one key's
// entries at a time, in the console's 8-bit codes.
void ConnectTerminalKeyboard(sim::Keyboard& keyboard);

}  // namespace host
