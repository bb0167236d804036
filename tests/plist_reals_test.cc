#include "files/plist_reals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "tests/plist_oracle.h"

namespace {

TEST(RealToComponent, NumbersAndRanges) {
  struct Case {
    const char16_t* text;
    int component;
  } cases[] = {
      {u"0", 0},
      {u"0.0", 0},
      {u"1", 255},
      {u"1.0000000000", 255},
      {u"0.0039215686", 1},
      {u"0.5019607843", 128},
      {u"0.6000000000", 153},
      {u"0.5", 128},
      {u"  0.2 trailing", 51},
      {u"+0.2", 51},
      {u".2", 51},
      {u"2.", -1},
      {u"2e-1", 51},
      {u"20E-2", 51},
      {u"1e", 255},
      {u"1e+", 255},
      {u"-0", 0},
      {u"-0.1", -1},
      {u"1.5", -1},
      {u"1.0000001", -1},
      {u"abc", 0},
      {u"inf", 0},
      {u"nan", 0},
      {u"-", 0},
      {u"1e-400", 0},
      {u"1e400", -1},
      {u"0.0000001e-999999999", 0},
      {u"123456789012345678901234567890e-30", 31},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RealToComponent(c.text), c.component) << utf::ToUtf8(c.text);
  EXPECT_EQ(RealToComponent(nullptr), -1);
}

TEST(RealToComponent, EveryByteComesBackFromTheFormsProgramsWrite) {
  // Ten decimals (our own writer), single precision and six decimals (other
  // programs): each gives back the byte it was written from.
  char text[64];
  for (int byte = 0; byte < 256; ++byte) {
    const double exact = byte / 255.0;
    const double forms[3] = {exact, static_cast<double>(static_cast<float>(exact)), exact};
    const char* formats[3] = {"%.10f", "%.17g", "%.6f"};
    for (int f = 0; f < 3; ++f) {
      std::snprintf(text, sizeof text, formats[f], forms[f]);
      EXPECT_EQ(RealToComponent(utf::FromUtf8(text).c_str()), byte) << text;
    }
  }
}

TEST(RealToComponent, PlainDecimalsAsTheExactConversionReadsThem) {
  // Around every rounding boundary (a half byte), at every number of digits
  // up to past where the quick readings give up, and a spread of others: the quick
  // reading of plain decimals must never differ from the exact one.
  std::vector<std::string> numbers;
  char text[64];
  for (int half = 0; half <= 511; ++half) {
    const double boundary = half / 510.0;
    for (int digits = 1; digits <= 26; ++digits) {
      for (double nudge : {-1e-12, -1e-15, 0.0, 1e-15, 1e-12}) {
        std::snprintf(text, sizeof text, "%.*f", digits, boundary + nudge);
        numbers.push_back(text);
        std::snprintf(text, sizeof text, "-%.*f", digits, boundary + nudge);
        numbers.push_back(text);
      }
    }
  }
  // Exact decimal halves: byte + 0.5 over 255 written in full where it ends.
  for (int byte = 0; byte < 256; ++byte) {
    for (const char* format : {"%.17g", "%.20f", "%.19f", "%.18f", "%.16f", "%.6g", "%a"}) {
      std::snprintf(text, sizeof text, format, (byte + 0.5) / 255.0);
      numbers.push_back(text);
    }
  }
  for (const char* extra : {"1.000000000000000001", "1.0000000000000000000", "0.99999999999999999",
                            "0000000000000000000.5", "00000000000000000000.5", ".5.5", "0.5e",
                            "0.5e1", "1.", "-0.", ".", "-.0000000000000000001"})
    numbers.push_back(extra);
  uint64_t state = 0x9E3779B97F4A7C15u;
  for (int i = 0; i < 200000; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const int digits = static_cast<int>(state >> 59) + 1;
    std::snprintf(text, sizeof text, "0.%0*llu", digits,
                  static_cast<unsigned long long>((state >> 8) % 10000000000000000000u));
    text[2 + digits] = 0;
    numbers.push_back(text);
  }
  for (const std::string& number : numbers) {
    const std::u16string wide = utf::FromUtf8(number);
    ASSERT_EQ(RealToComponent(wide.c_str()), ExactComponent(wide.c_str())) << number;
    // The quick reading of the bytes, where it decides; in a file a closing
    // tag follows them, here eight bytes that are no digits.
    const std::string padded = number + std::string(8, 'x');
    const int quick = QuickComponent(reinterpret_cast<const uint8_t*>(padded.data()),
                                     static_cast<uint32_t>(number.size()));
    if (quick != kUndecidedComponent) {
      ASSERT_EQ(quick, ExactComponent(wide.c_str())) << number;
    }
  }
}

}  // namespace
