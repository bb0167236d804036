// Windows Terminal's color scheme JSON: one scheme object, or a settings
// file whose "schemes" list holds one. The whole text must be valid JSON;
// only the sixteen color keys are looked at, everything else passes.
#pragma once

#include <cstdint>

#include "color/ziruroz.h"
#include "input/source_text.h"

// Containers open at once: far more than any scheme or settings file
// nests, and the parser keeps one bit for each, never a call.
inline constexpr uint32_t kJsonDepthCapacity = 512;

enum class JsonError : int32_t {
  kNone = 0,
  kExpectedValue,
  kExpectedKey,
  kExpectedColon,
  kExpectedCommaOrBrace,
  kExpectedCommaOrBracket,
  kBadNumber,
  kBadEscape,
  kControlCharacter,
  kUnterminatedString,
  kTextAfterEnd,
  kTooDeep,
  kNotAnObject,
};

struct JsonOutcome {
  JsonError error;   // kNone for valid JSON
  uint32_t line;     // where the error was found, counted from 1
  uint32_t schemes;  // objects in the "schemes" list; 0 when there is none or an error
};

// Reads from the current position to the end. A single scheme's colors go
// into `colors` with their bits in `found` (keys in the terminal's order,
// stored in console order); nothing is stored when the text is not valid
// JSON or its "schemes" list holds more than one scheme. A color whose value
// is not a "#rrggbb" or "#rgb" string counts as missing; where a key comes
// twice, the last one counts. 0, or -1 without reading for a null argument.
int ParseJsonZiruroz(SourceText* source, ZirurozColors* colors, FoundSet* found,
                     JsonOutcome* outcome);

// What an error means, in a few words ("expected a value").
const char16_t* JsonErrorText(JsonError error);

// The sixteen keys in the terminal's order (black, red, ..., brightWhite):
// key n names console color TerminalIndex(n).
extern const char16_t* const JsonColorKeys[16];
