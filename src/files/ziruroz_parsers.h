// The two line-oriented ziruroz formats: text ("color N : value" lines) and
// INI (a [table] section of red,green,blue keys). Lines that do not match
// are skipped silently; the loader judges whether enough was found.
#pragma once

#include <cstdint>

#include "color/ziruroz.h"
#include "input/source_text.h"

// Section, key and value texts: at most 1023 characters and a terminator.
inline constexpr int kIniTextCapacity = 1024;

// Read from the current position to the end, storing each color found into
// `colors` (replacing an earlier one) and setting its bit in `found`.
// 0, or -1 without reading when an argument is null.
int ParseTextZiruroz(SourceText* source, ZirurozColors* colors, FoundSet* found);
int ParseIniZiruroz(SourceText* source, ZirurozColors* colors, FoundSet* found);

// The first ";" or "/" in `text`, or with `spaceEnds` the first white space
// when that comes earlier; null when there is neither (or no text).
const char16_t* FindValueEnd(const char16_t* text, bool spaceEnds);

// "[name]" with no text after the first "]": the trimmed, lowered name goes
// into `section` (kIniTextCapacity) unless it is empty. 0, or -1 for null.
int ParseIniSection(const char16_t* line, char16_t* section);

// Splits "key = value" at the first "=": the key trimmed and lowered, the
// value as it is (both kIniTextCapacity, cut to fit). 1 when split; 0 (nothing
// written) for a section header, a line without "=" or an empty key; -1 for
// null.
int SplitIniKeyValue(const char16_t* line, char16_t* key, char16_t* value);

// Shared with format recognition.
// Trims `line` and lowers its ASCII capitals, in place.
void NormalizeLine(char16_t* line);
// For a normalized line "color N [:|=] value" with N below 16: the start of
// the value, with N in `index`; null for any other line.
char16_t* FindTextColorValue(char16_t* line, uint32_t* index);
// True when `line` is a section header: "[" first and its first "]" last.
bool IsSectionHeader(const char16_t* line);
