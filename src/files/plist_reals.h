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
// the first the highest; its bytes must be digits.
inline uint64_t DigitsValue(uint64_t word) {
  word -= 0x3030303030303030u;
  // Pairs, then fours, then all eight: each step joins neighbours.
  word = (word * 10 + (word >> 8)) & 0x00FF00FF00FF00FFu;
  word = (word * 100 + (word >> 16)) & 0x0000FFFF0000FFFFu;
  return (word * 10000 + (word >> 32)) & 0xFFFFFFFFu;
}

// The eight ASCII digits in `word` (the first the lowest byte) as a number,
// the first the highest; false when a byte is no digit.
inline bool EightDigitsOf(uint64_t word, uint64_t* value) {
  constexpr uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0u, kZeros = 0x3030303030303030u;
  // Every byte 0x30 to 0x39: its high half 3, and still 3 with 6 added.
  if ((word & kHighNibbles) != kZeros || ((word + 0x0606060606060606u) & kHighNibbles) != kZeros)
    return false;
  *value = DigitsValue(word);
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

// Whether each of the eight bytes of `word` is an ASCII digit: its high
// half 3, and still 3 with 6 added.
inline bool AllDigits(uint64_t word) {
  constexpr uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0u, kZeros = 0x3030303030303030u;
  return (((word & kHighNibbles) ^ kZeros) |
          (((word + 0x0606060606060606u) & kHighNibbles) ^ kZeros)) == 0;
}

// The value times 255, rounded, of "0." and the decimals whose first eight
// (zeros after the last) are the digits of `first` (first digit lowest):
// the others add less than 510 of the units counted here, so the byte is
// decided only clear of a rounding boundary by that much.
inline int ComponentOfFirstDecimals(uint64_t first) {
  // The value times 255, plus a half, in units of 1/(2 * 10^8).
  constexpr uint64_t kOne = 200000000, kRest = 510;
  const uint64_t scaled = DigitsValue(first) * 510 + kOne / 2;
  // The quotient by a product, spelt out: compilers may leave a division
  // here (a slow instruction, or a library call on 32-bit processors).
  // kOne is 2^9 * 390625; `scaled` is below 2^36, so the shifted value is
  // below 2^27, for which this multiplier and shift divide exactly.
  constexpr uint64_t kOdd = 390625, kShift = 46;
  constexpr uint64_t kMultiplier = ((uint64_t{1} << kShift) + kOdd - 1) / kOdd;
  static_assert((kMultiplier * kOdd - (uint64_t{1} << kShift)) << 27 < uint64_t{1} << kShift,
                "the product divides every value below 2^27 exactly");
  const uint64_t byte = ((scaled >> 9) * kMultiplier) >> kShift;
  const uint64_t fraction = scaled - byte * kOne;
  // A unit (5e-9) from a rounding boundary is far more than the exact
  // conversion's error (below 1e-12): clear of it, both round alike.
  if (fraction < 1 || fraction + kRest + 1 > kOne) return kUndecidedComponent;
  return static_cast<int>(byte);
}

// A real's bytes in the forms writers use, "0", "1", "1." with zeros and
// "0." with at most 24 decimals, read as RealToComponent reads them;
// kUndecidedComponent for any other text, which PlainComponentInBytes and
// RealToComponent then read. The eight bytes after the text must be
// readable.
//
// Only the first eight decimals are converted, in integers; those past them
// are only checked to be digits, and a value they could carry across a
// rounding boundary is left undecided. Past eight decimals, whole words
// are read, the last one ending where the number ends, so that no byte
// needs to be masked.
inline int QuickComponent(const uint8_t* text, uint32_t length) {
  if constexpr (std::endian::native != std::endian::little) return kUndecidedComponent;
  const uint32_t count = length - 2;  // decimals, in the common form
  uint16_t head;
  std::memcpy(&head, text, 2);
  if (count - 1 < 24 && head == ('0' | '.' << 8)) {
    const uint8_t* const decimals = text + 2;
    if (count <= 8) {
      // The word from the first decimal, zeros in place of what follows.
      uint64_t word;
      std::memcpy(&word, decimals, 8);
      const uint64_t kept = ~uint64_t{0} >> (8 * (8 - count));
      const uint64_t first = (word & kept) | (0x3030303030303030u & ~kept);
      return AllDigits(first) ? ComponentOfFirstDecimals(first) : kUndecidedComponent;
    }
    // The first eight decimals, the eight after them when there are more
    // than sixteen, and the last eight, which overlap the others.
    uint64_t last;
    std::memcpy(&last, text + length - 8, 8);
    uint64_t first, middle = 0x3030303030303030u;
    std::memcpy(&first, decimals, 8);
    if (count > 16) std::memcpy(&middle, decimals + 8, 8);
    if (!AllDigits(first) || !AllDigits(middle) || !AllDigits(last)) return kUndecidedComponent;
    return ComponentOfFirstDecimals(first);
  }
  if (length == 1) return text[0] == '0' ? 0 : text[0] == '1' ? 255 : kUndecidedComponent;
  if (length < 2 || length > 26 || text[1] != '.' || text[0] != '1') return kUndecidedComponent;
  // 1 itself, with zeros after the point.
  for (uint32_t i = 2; i < length; ++i)
    if (text[i] != '0') return kUndecidedComponent;
  return 255;
}
