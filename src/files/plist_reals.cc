#include "files/plist_reals.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "base/text.h"
#include "files/plist_parser.h"

namespace {

// The decimal exponent of the number's leading digit, for telling a value
// too small to represent (0) from one too large.
bool IsTinyMagnitude(std::string_view digits) {
  size_t exponentAt = digits.find_first_of("eE");
  std::string_view mantissa = digits.substr(0, exponentAt);
  long exponent = 0;
  if (exponentAt != std::string_view::npos) {
    std::string_view text = digits.substr(exponentAt + 1);
    bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
    for (char d : text) exponent = exponent < 100000 ? exponent * 10 + (d - '0') : exponent;
    if (negative) exponent = -exponent;
  }
  size_t point = mantissa.find('.');
  size_t first = mantissa.find_first_of("123456789");
  if (point == std::string_view::npos) point = mantissa.size();
  long leading =
      first < point ? static_cast<long>(point - first) - 1 : -static_cast<long>(first - point);
  return leading + exponent < 0;
}

// The value of a number of at most 15 digits without exponent, such as
// "0.15294118": its digits as an integer, which a double holds exactly,
// divided by a power of ten that it holds exactly too, is the one rounding
// of the number, the same double as the library's conversion; false for any
// other number.
bool ExactlyDivided(std::string_view number, double* value) {
  static constexpr double kPowers[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  uint64_t digits = 0;
  int count = 0, decimals = -1;
  for (char c : number) {
    if (c == '.' && decimals < 0) {
      decimals = 0;
      continue;
    }
    if (c < '0' || c > '9' || ++count > 15) return false;
    digits = digits * 10 + static_cast<uint64_t>(c - '0');
    if (decimals >= 0) ++decimals;
  }
  *value = static_cast<double>(digits) / kPowers[decimals < 0 ? 0 : decimals];
  return true;
}

constexpr int kUndecided = kUndecidedComponent;

// The byte of a plain decimal (at most 19 digits, no exponent) whose value
// times 255 lies clearly between two roundings, as the exact conversion
// gives it; kUndecided for any other number. The two conversions' errors are
// below 1e-12, so outside that distance from an integer both round alike.
// `end` (bytes only) bounds where eight digits may be read at once.
template <typename Char>
int PlainComponent(const Char* text, bool negative, const Char* end = nullptr) {
  uint64_t digits = 0;
  int count = 0, decimals = 0;
  bool point = false;
  for (;; ++text) {
    if constexpr (std::is_same_v<Char, uint8_t>) {
      // The decimals, most of a number's text, eight at a time.
      uint64_t eight = 0;
      while (point && count <= 11 && end - text >= 8 && EightDigits(text, &eight)) {
        digits = digits * 100000000 + eight;
        count += 8;
        decimals += 8;
        text += 8;
      }
    }
    if (IsDecimalDigit(*text)) {
      if (++count > 19) return kUndecided;
      digits = digits * 10 + static_cast<uint64_t>(*text - u'0');
      decimals += point;
    } else if (*text == u'.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (count == 0 || *text == u'e' || *text == u'E') return kUndecided;
  if (digits == 0) return 0;
  if (negative) return -1;
  return RoundedComponent(digits, decimals);
}

// The byte of a real by the library's conversion alone.
int ExactComponentOf(const char16_t* text) {
  double value = 0.0;
  if (!RealValue(text, &value)) return -1;
  // Nearest, so that every byte our writer saves with ten decimals comes back.
  return static_cast<int>(value * 255.0 + 0.5);
}

}  // namespace

int PlainComponentInBytes(const uint8_t* text, const uint8_t* end) {
  if (end - text >= static_cast<ptrdiff_t>(kPlistTextCapacity - 1)) return kUndecided;
  while (text < end && (*text == ' ' || (*text >= '\t' && *text <= '\r'))) ++text;
  if (text == end) return kUndecided;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  return PlainComponent(text, negative, end);
}
int RealToComponent(const char16_t* text) {
  if (text == nullptr) return -1;
  while (*text != 0 && IsWhiteSpace(*text)) ++text;
  const char16_t* number = text;
  const bool negative = *number == u'-';
  if (*number == u'-' || *number == u'+') ++number;
  const int byte = PlainComponent(number, negative);
  return byte != kUndecided ? byte : ExactComponentOf(text);
}

bool RealValue(const char16_t* text, double* result) {
  if (text == nullptr) return false;
  while (*text != 0 && IsWhiteSpace(*text)) ++text;
  // Sign, digits with an optional point, an exponent only when digits follow;
  // the text is no longer than the element's text buffer.
  char number[kPlistTextCapacity];
  size_t length = 0;
  auto take = [&](char16_t c) {
    if (length < kPlistTextCapacity - 1) number[length++] = static_cast<char>(c);
  };
  bool negative = *text == u'-';
  if (*text == u'-' || *text == u'+') ++text;
  size_t digits = 0;
  for (; IsDecimalDigit(*text); ++text, ++digits) take(*text);
  if (*text == u'.') {
    take(*text);
    for (++text; IsDecimalDigit(*text); ++text, ++digits) take(*text);
  }
  if (digits == 0) {  // no number reads as 0
    *result = 0.0;
    return true;
  }
  if (*text == u'e' || *text == u'E') {
    const char16_t* exponent = text + 1;
    if (*exponent == u'-' || *exponent == u'+') ++exponent;
    if (IsDecimalDigit(*exponent))
      for (; *text != 0 && (text < exponent || IsDecimalDigit(*text)); ++text) take(*text);
  }
  double value = 0.0;
  std::errc error = std::errc();
  if (!ExactlyDivided(std::string_view(number, length), &value))
    error = std::from_chars(number, number + length, value).ec;
  if (error == std::errc::result_out_of_range) {
    if (!IsTinyMagnitude(std::string_view(number, length))) return false;
    value = 0.0;
  }
  if (negative) value = -value;
  if (!(value >= 0.0 && value <= 1.0)) return false;
  *result = value;
  return true;
}

namespace {

// The sRGB curve, both ways, with its two knees.
double CurveToLinear(double c) {
  return c < 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double LinearToCurve(double c) {
  return c < 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

}  // namespace

win::ColorRef DisplayP3ToColorRef(double red, double green, double blue) {
  static constexpr double kToSrgb[3][3] = {{1.22494018, -0.22469880, -0.00012973},
                                           {-0.04205631, 1.04203282, -0.00000601},
                                           {-0.01963755, -0.07862814, 1.09826365}};
  const double linear[3] = {CurveToLinear(red), CurveToLinear(green), CurveToLinear(blue)};
  win::ColorRef color = 0;
  for (int row = 0; row < 3; ++row) {
    double c =
        kToSrgb[row][0] * linear[0] + kToSrgb[row][1] * linear[1] + kToSrgb[row][2] * linear[2];
    c = std::clamp(c, 0.0, 1.0);
    color |= static_cast<win::ColorRef>(LinearToCurve(c) * 255.0 + 0.5) << (8 * row);
  }
  return color;
}
