// Color text <-> numbers, and the constant tables of the color model.
// None of these allocates or keeps state.
#pragma once

#include <cstdint>

#include "color/ziruroz.h"
#include "platform/color_names.h"

// A color's text form, as the user gives it by number: 0..5; FormatColor
// takes any other number as kHexSix.
enum class ColorFormat : uint32_t {
  kHexSix = 0,          // #rrggbb
  kHexThreeOrSix = 1,   // #rgb when every byte has two equal digits
  kNameOrHexSix = 2,    // W3C name when the table has the value
  kNameOrHexThree = 3,  // W3C name, else as 1
  kDecimalTriple = 4,   // r,g,b
  kColorRefHex = 5,     // 0x and the COLORREF, at least six upper-case digits
};

extern const ZirurozColors DefaultZiruroz;
inline constexpr int kIndexNameField = 15;
extern const char16_t ConsoleColorNames[16][kIndexNameField];
extern const char16_t IniColorKeys[16][kIndexNameField];
extern const char16_t PlistColorKeys[16][kIndexNameField];

// One color: #rgb or #rrggbb making up the whole text, or a W3C name, and
// the RGB value; 0xFFFFFFFF when the text is no color or null. A name is
// compared without regard to case, blanks, "-" and "_", with "grey" read as
// "gray", and by its first 20 kept characters only (the longest name's
// length): anything behind those is dropped, so "LightGoldenrodYellowk" is
// LightGoldenrodYellow.
uint32_t ParseColorValue(const char16_t* text);

// The stored name of the first entry with `rgb`, returning its position + 1;
// else the hexadecimal form (#rgb when `allowThree` and possible), returning
// 0. -2 (nothing written) above 0xFFFFFF, -1 for a null buffer.
int ColorValueToName(uint32_t rgb, char16_t* buffer, bool allowThree);

// Writes the COLORREF's text in `format` (at most 20 characters). 0, or -1
// for a null buffer.
int FormatColor(win::ColorRef color, char16_t* buffer, ColorFormat format);

// An unsigned decimal, or hexadecimal after "0x". With `end`, the position
// behind the number is handed back; without it, the number must be the whole
// text. 0 on success, -1 on failure (nothing written then).
int ParseNumber(const char16_t* text, const char16_t** end, uint32_t* value);

// Removes leading and trailing white space in place. 0, or -1 for null.
int TrimSpaces(char16_t* text);

bool IsAssignChar(char16_t c);
bool IsListSeparator(char16_t c);
// The first comma or semicolon, or null (also for a null text).
const char16_t* FindListSeparator(const char16_t* text);
