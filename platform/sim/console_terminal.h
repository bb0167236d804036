// The simulated console's virtual terminal side: the sequences in text
// written with virtual terminal processing on, the terminal behind the
// console that they are passed on to, and that terminal's input.
#pragma once

#include <string>
#include <string_view>

#include "platform/sim/world.h"

namespace sim {

// Takes one complete sequence (from its ESC on) that was written with
// virtual terminal processing on: applies what the console knows of it,
// logs it, and passes it on to the terminal. Nothing of it reaches a cell.
void TakeSequence(Console& console, std::u16string_view sequence);

// True once `sequence` (from its ESC on) is complete: a CSI at its final
// byte, an OSC or another string at BEL or ESC \, any other escape at its
// second character.
bool SequenceComplete(std::u16string_view sequence);

// The terminal's input that has arrived by the clock, in order, as the
// console's input gives it: with virtual terminal input on every character,
// otherwise only those outside escape sequences (which the console drops).
// At most `most` characters are taken.
std::u16string TakeArrivedInput(Console& console, size_t most);

// Moves what the terminal sent and the console would read as typed keys
// into the keyboard's queue, so that a key reader sees it as typed.
void PumpTerminalInput();

// The form in which the log shows a sequence: ESC as \e, BEL as \a, other
// control characters as \xNN.
std::string VisibleSequence(std::u16string_view sequence);

}  // namespace sim
