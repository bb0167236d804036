#include "platform/wide_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cwchar>
#include <vector>

#include "platform/utf.h"

namespace {

std::string Format(const char16_t* format, ...) {
  char16_t buffer[256];
  va_list args;
  va_start(args, format);
  BoundedFormatV(buffer, 256, format, args);
  va_end(args);
  return utf::ToUtf8(buffer);
}

TEST(WideFormatTest, ConversionsWidthsAndFlags) {
  EXPECT_EQ(Format(u"Color %-2u :  #%06x", 3u, 0x12abu), "Color 3  :  #0012ab");
  EXPECT_EQ(Format(u"Color %-2u :", 15u), "Color 15 :");
  EXPECT_EQ(Format(u"0x%06X", 0xFFFF00u), "0xFFFF00");
  EXPECT_EQ(Format(u" %02X ", 0x1Eu), " 1E ");
  EXPECT_EQ(Format(u"%-14s = %u,%u,%u", u"dark_black", 0u, 1u, 255u), "dark_black     = 0,1,255");
  EXPECT_EQ(Format(u"%d|%d", -5, 2147483647), "-5|2147483647");
  EXPECT_EQ(Format(u"%.10f", 128 / 255.0), "0.5019607843");
  EXPECT_EQ(Format(u"%s plugin: ", u"Tinctor"), "Tinctor plugin: ");
  EXPECT_EQ(Format(u"100%% %c", u'\u2019'), "100% \u2019");
  EXPECT_EQ(Format(u"%5s|%-5s|%.2s", u"ab", u"ab", u"abc"), "   ab|ab   |ab");
  EXPECT_EQ(Format(u"%s", static_cast<const char16_t*>(nullptr)), "(null)");
  EXPECT_EQ(Format(u"\u2039%08X-%04X\u203a", 0x1f3cu, 0x7fffu),
            "\u2039"
            "00001F3C-7FFF\u203a");
}

// The C library's wide swprintf is the reference for every format in use.
template <typename Value>
void ExpectAsTheCLibrary(const char16_t* format, Value value, size_t capacity = 128) {
  std::wstring wideFormat(format, format + std::char_traits<char16_t>::length(format));
  std::vector<wchar_t> expected(capacity);
  int expectedLength = std::swprintf(expected.data(), capacity, wideFormat.c_str(), value);
  std::vector<char16_t> actual(capacity);
  int actualLength = BoundedFormat(actual.data(), capacity, format, value);
  std::u16string reference(expected.data(),
                           expected.data() + (expectedLength < 0 ? 0 : expectedLength));
  EXPECT_EQ(actualLength, expectedLength) << utf::ToUtf8(format);
  EXPECT_EQ(std::u16string(actual.data()), reference) << utf::ToUtf8(format) << " " << value;
}

TEST(WideFormatTest, AgreesWithTheCLibraryOnTheFormatsInUse) {
  const char16_t* unsignedFormats[] = {u"%u",   u"%-2u|", u"%X",   u"%02X", u"%04x",
                                       u"%04X", u"%06x",  u"%06X", u"%03x", u"%08X"};
  const unsigned unsignedValues[] = {0,        1,         15,         0x1FF,      0x12345,
                                     0xABCDEF, 0x1234567, 0x7FFFFFFF, 0x80000000, UINT_MAX};
  for (const char16_t* format : unsignedFormats)
    for (unsigned value : unsignedValues) ExpectAsTheCLibrary(format, value);

  for (int value : {0, 7, -7, 404, INT_MAX, INT_MIN}) ExpectAsTheCLibrary(u"%d", value);

  // "#" with "o" starts with a 0, raising the precision only where needed.
  for (const char16_t* format : {u"%#o", u"%#.0o", u"%#.3o", u"%#5o", u"%#-5o|", u"%#05o"})
    for (unsigned value : {0u, 1u, 8u, 0777u, UINT_MAX}) ExpectAsTheCLibrary(format, value);

  // Component values of a color as the property-list writer prints them.
  for (double value : {0.0, 1.0, 0.5, 1 / 255.0, 128 / 255.0, 254 / 255.0, 5e-11, 1.5e-10})
    ExpectAsTheCLibrary(u"%.10f", value);
}

// A field of any width or precision is cut at the buffer without the rest
// of it being built: INT_MAX would otherwise make gigabytes, and INT_MIN
// cannot be negated as an int.
TEST(WideFormatTest, ExtremeStarWidthsAndPrecisionsAreCutAtTheBuffer) {
  char16_t buffer[8];
  EXPECT_EQ(BoundedFormat(buffer, 8, u"%*d", INT_MAX, 5), -1);
  EXPECT_EQ(std::u16string(buffer), u"       ");
  EXPECT_EQ(BoundedFormat(buffer, 8, u"%*d|", INT_MIN, 5), -1);
  EXPECT_EQ(std::u16string(buffer), u"5      ");
  EXPECT_EQ(BoundedFormat(buffer, 8, u"%-*s", INT_MAX, u"ab"), -1);
  EXPECT_EQ(std::u16string(buffer), u"ab     ");
  EXPECT_EQ(BoundedFormat(buffer, 8, u"%.*d", INT_MAX, 5), -1);
  EXPECT_EQ(std::u16string(buffer), u"0000000");
  EXPECT_EQ(BoundedFormat(buffer, 8, u"%*.2f", INT_MAX, 1.0), -1);
  EXPECT_EQ(std::u16string(buffer), u"       ");
  EXPECT_EQ(BoundedFormat(buffer, 8, u"%.*f", INT_MAX, 1.0), -1);
  EXPECT_EQ(std::u16string(buffer), u"1.00000");
  EXPECT_EQ(BoundedFormat(buffer, 8, u"%-*.*e", INT_MIN, INT_MAX, 1.0), -1);
  EXPECT_EQ(std::u16string(buffer), u"1.00000");
  EXPECT_EQ(BoundedFormat(buffer, 8, u"%99999999999d", 1), -1);
  EXPECT_EQ(BoundedFormat(buffer, 8, u"%.*d|%*d", -3, 42, -3, 7), 6);  // negative: none, "-"
  EXPECT_EQ(std::u16string(buffer), u"42|7  ");
}

// Beyond the digits a double holds, a long precision only adds zeros, in the
// fraction and before the exponent, as the C library prints them.
TEST(WideFormatTest, LongFloatPrecisionsAsTheCLibrary) {
  for (const char16_t* format : {u"%.1500f", u"%.1200e", u"%#.1300g", u"%.1300g", u"%+.1101E"})
    for (double value : {0.1, -1e300, 4.9e-324, 123.456})
      ExpectAsTheCLibrary<double>(format, value, 4096);
}

TEST(WideFormatTest, CutsAtTheCapacityAndSaysSo) {
  char16_t buffer[6];
  EXPECT_EQ(BoundedFormat(buffer, 6, u"%s", u"12345"), 5);
  EXPECT_EQ(std::u16string(buffer), u"12345");
  EXPECT_EQ(BoundedFormat(buffer, 6, u"%s", u"123456"), -1);
  EXPECT_EQ(std::u16string(buffer), u"12345");
  EXPECT_EQ(BoundedFormat(nullptr, 6, u"x"), -1);
}

}  // namespace
