// The numbers of a property list's colors: a "real" element's text as a
// component byte or as a double, exactly as the library's conversion reads
// it, and a Display P3 color converted to sRGB.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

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

// The eight ASCII digits in `word` (the first the lowest byte) as a number,
// the first the highest; false when a byte is no digit.
inline bool EightDigitsOf(uint64_t word, uint64_t* value) {
  constexpr uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0u, kZeros = 0x3030303030303030u;
  // Every byte 0x30 to 0x39: its high half 3, and still 3 with 6 added.
  if ((word & kHighNibbles) != kZeros || ((word + 0x0606060606060606u) & kHighNibbles) != kZeros)
    return false;
  word -= kZeros;
  // Pairs, then fours, then all eight: each step joins neighbours.
  word = (word * 10 + (word >> 8)) & 0x00FF00FF00FF00FFu;
  word = (word * 100 + (word >> 16)) & 0x0000FFFF0000FFFFu;
  *value = (word * 10000 + (word >> 32)) & 0xFFFFFFFFu;
  return true;
}

// The eight ASCII digits at `text` as a number, the first the highest;
// false when a byte is no digit.
inline bool EightDigits(const uint8_t* text, uint64_t* value) {
  if constexpr (std::endian::native != std::endian::little) return false;
  uint64_t word;
  std::memcpy(&word, text, 8);
  return EightDigitsOf(word, value);
}

// The 1 to 7 ASCII digits at `text` as a number, in one step whatever their
// count: the eight bytes from `text` on must be readable, those after the
// digits are not looked at. False when a byte is no digit, and always on a
// machine whose words are not little-endian.
inline bool FewDigits(const uint8_t* text, uint32_t count, uint64_t* value) {
  if constexpr (std::endian::native != std::endian::little) return false;
  constexpr uint64_t kZeros = 0x3030303030303030u;
  uint64_t word;
  std::memcpy(&word, text, 8);
  // The digits moved to the end, zeros before them.
  const unsigned shift = 8 * (8 - count);
  return EightDigitsOf(word << shift | kZeros >> (64 - shift), value);
}

// The byte of the plain decimal `digits` / 10^`decimals` (at most 19
// digits, more than zero) when its value times 255 lies clearly between two
// roundings, as the exact conversion gives it; kUndecidedComponent for any
// other. The two conversions' errors are below 1e-12, so outside that
// distance from an integer both round alike.
inline int RoundedComponent(uint64_t digits, int decimals) {
  // 255 / 10^n: a product instead of a quotient, one rounding more, far
  // inside the margin below.
  static constexpr auto kScales = [] {
    std::array<double, 20> scales{};
    double power = 1.0;
    for (double& scale : scales) {
      scale = 255.0 / power;
      power *= 10.0;
    }
    return scales;
  }();
  const double scaled = static_cast<double>(digits) * kScales[decimals] + 0.5;
  constexpr double kMargin = 1e-9;
  if (!(scaled < 255.5 - kMargin)) return kUndecidedComponent;  // near 1 or above
  const int byte = static_cast<int>(scaled);
  const double fraction = scaled - byte;
  if (fraction < kMargin || fraction > 1.0 - kMargin) return kUndecidedComponent;
  return byte;
}

// A real's bytes in the forms writers use, "0", "1", "1." with zeros and
// "0." with at most 19 decimals, read as RealToComponent reads them; kUndecidedComponent for
// any other text, which PlainComponentInBytes and RealToComponent then read.
// The eight bytes after the text must be readable.
inline int QuickComponent(const uint8_t* text, uint32_t length) {
  if (length == 1) return text[0] == '0' ? 0 : text[0] == '1' ? 255 : kUndecidedComponent;
  if (length < 2 || length > 21 || text[1] != '.') return kUndecidedComponent;
  if (text[0] == '1') {
    // 1 itself, with zeros after the point.
    for (uint32_t i = 2; i < length; ++i)
      if (text[i] != '0') return kUndecidedComponent;
    return 255;
  }
  if (text[0] != '0' || length == 2) return kUndecidedComponent;
  const uint8_t* decimals = text + 2;
  const uint32_t count = length - 2;
  uint64_t digits = 0;
  uint32_t i = 0;
  for (uint64_t eight = 0; count - i >= 8; i += 8) {
    if (!EightDigits(decimals + i, &eight)) return kUndecidedComponent;
    digits = digits * 100000000 + eight;
  }
  if (i < count) {
    // The last few digits at once: a loop over them ended where their
    // count changed, which it does from one number to the next.
    static constexpr uint64_t kPowers[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    uint64_t few = 0;
    if (FewDigits(decimals + i, count - i, &few)) {
      digits = digits * kPowers[count - i] + few;
    } else {
      for (; i < count; ++i) {
        const unsigned digit = decimals[i] - unsigned{'0'};
        if (digit > 9) return kUndecidedComponent;
        digits = digits * 10 + digit;
      }
    }
  }
  return digits == 0 ? 0 : RoundedComponent(digits, static_cast<int>(count));
}
