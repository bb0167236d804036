// The XML property-list ziruroz format, read by a small state machine that
// looks only at a few tag names and the text between tags; everything else
// in the file passes through without effect.
#pragma once

#include "color/ziruroz.h"
#include "input/source_text.h"

// Reads from the current position to the end, storing each complete color
// dictionary into `colors` and setting its bit in `found`. 0, or -1 without
// reading when an argument is null.
int ParsePlistZiruroz(SourceText* source, ZirurozColors* colors, FoundSet* found);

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

// RealToComponent by the library's conversion alone, for every number; the
// plain decimals RealToComponent reads itself must come out the same.
int ExactComponent(const char16_t* text);
