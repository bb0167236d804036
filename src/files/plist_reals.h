// The numbers of a property list's colors: a "real" element's text as a
// component byte or as a double, exactly as the library's conversion reads
// it, and a Display P3 color converted to sRGB.
#pragma once

#include <cstdint>

#include "color/ziruroz.h"

// The value of a "real" element as a component byte: the decimal number at
// the start of `text` (blanks skipped; no number reads as 0), times 255,
// rounded to the nearest integer. -1 when the value lies outside 0 to 1.
int RealToComponent(const char16_t* text);

// The value of a "real" element as RealToComponent reads it, in double
// precision; false (nothing stored) when it lies outside 0 to 1.
bool RealValue(const char16_t* text, double* value);

// A color given in Display P3 (components 0 to 1, on the sRGB curve) as
// the nearest sRGB COLORREF: to linear light, through the Display P3 to
// sRGB matrix, clipped to 0..1, back to the curve, rounded to bytes.
win::ColorRef DisplayP3ToColorRef(double red, double green, double blue);

// What PlainComponentInBytes gives for a number it leaves to RealToComponent.
inline constexpr int kUndecidedComponent = -2;

// A real's text in a byte encoding, read in place when it is a plain
// decimal after ASCII blanks: each of its characters is an ASCII byte, and
// the "<" at `end` ends the number. kUndecidedComponent when the text must
// be taken as characters, and when it may be longer than the kept text holds.
int PlainComponentInBytes(const uint8_t* text, const uint8_t* end);
