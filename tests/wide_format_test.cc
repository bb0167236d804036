#include "platform/wide_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cwchar>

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
void ExpectAsTheCLibrary(const char16_t* format, Value value) {
  std::wstring wideFormat(format, format + std::char_traits<char16_t>::length(format));
  wchar_t expected[128];
  int expectedLength = std::swprintf(expected, 128, wideFormat.c_str(), value);
  char16_t actual[128];
  int actualLength = BoundedFormat(actual, 128, format, value);
  std::u16string reference(expected, expected + (expectedLength < 0 ? 0 : expectedLength));
  EXPECT_EQ(actualLength, expectedLength) << utf::ToUtf8(format);
  EXPECT_EQ(std::u16string(actual), reference) << utf::ToUtf8(format) << " " << value;
}

TEST(WideFormatTest, AgreesWithTheCLibraryOnTheFormatsInUse) {
  const char16_t* unsignedFormats[] = {u"%u",   u"%-2u|", u"%X",   u"%02X", u"%04x",
                                       u"%04X", u"%06x",  u"%06X", u"%03x", u"%08X"};
  const unsigned unsignedValues[] = {0,        1,         15,         0x1FF,      0x12345,
                                     0xABCDEF, 0x1234567, 0x7FFFFFFF, 0x80000000, UINT_MAX};
  for (const char16_t* format : unsignedFormats)
    for (unsigned value : unsignedValues) ExpectAsTheCLibrary(format, value);

  for (int value : {0, 7, -7, 404, INT_MAX, INT_MIN}) ExpectAsTheCLibrary(u"%d", value);

  // Component values of a color as the property-list writer prints them.
  for (double value : {0.0, 1.0, 0.5, 1 / 255.0, 128 / 255.0, 254 / 255.0, 5e-11, 1.5e-10})
    ExpectAsTheCLibrary(u"%.10f", value);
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
