/*
 * Tests ParsePlistZiruroz, which reads a property list's sixteen "Ansi N Color" dictionaries into
 * console-ordered ColorRefs and sets one bit of a FoundSet for each color it stores, and
 * DisplayP3ToColorRef, which converts Display P3 components. The fixture parses text from a
 * MemorySource into fresh colors; the P3 results are checked against P3Reference, computed in this
 * file. PlistQuickReading encodes each text as UTF-8 and UTF-16 little-endian, which take the
 * quick readings, and as UTF-16 big-endian, which takes the general one, and requires the same
 * found set and colors, once with the processor's wide instructions and once with baseline
 * instructions only.
 */
#include "files/plist_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/processor.h"
#include "files/plist_reals.h"
#include "platform/utf.h"
#include "tests/test_support.h"
#include "tests/ziruroz_files_support.h"

namespace {

using files_support::MemorySource;

class PlistParserTest : public testing_support::WorldTest {
 protected:
  // Resets all sixteen slots to AbsentColor and the found set to 0 first, so each case sees only
  // what its own text stored; the parse must return 0 even when it finds nothing.
  void Parse(const std::string& text) {
    for (int i = 0; i < 16; ++i) colors[i] = AbsentColor;
    found = 0;
    MemorySource source(text);
    ASSERT_EQ(ParsePlistZiruroz(&source.text, &colors, &found), 0);
  }
  ZirurozColors colors{};
  FoundSet found = 0;
};

std::string Dict(const std::string& body) { return "<dict>" + body + "</dict>"; }
std::string Key(const std::string& key) { return "<key>" + key + "</key>"; }
std::string Real(const std::string& value) { return "<real>" + value + "</real>"; }
// Exact tags with no white space, in the order red, green, blue, each key followed by its real.
std::string Components(const std::string& r, const std::string& g, const std::string& b) {
  return Key("Red Component") + Real(r) + Key("Green Component") + Real(g) + Key("Blue Component") +
         Real(b);
}

// Key names match in any case but a blank counts; tag names must be lowercase; a value outside 0
// to 1 is dropped, yet a later in-range value for the same component is taken; an overlong UTF-8
// form of '<' is no tag, so the dictionary runs on and the later red 0 replaces the 1.
TEST_F(PlistParserTest, ColorDictionaries) {
  struct Case {
    const char* what;
    std::string text;
    // Slot in console order, not the ANSI number: "Ansi 1 Color" lands in slot 4 and "Ansi 4
    // Color" in slot 1.
    int index;  // the color stored, -1 for none
    // Red in the low byte: components 0.2, 0.4, 0.6 give 51, 102, 153, i.e. 0x996633.
    win::ColorRef color;
  } cases[] = {
      {"plain", Key("Ansi 1 Color") + Dict(Components("1", "0", "0")), 4, 0x0000FF},
      {"alpha first",
       Key("Ansi 4 Color") + Dict(Key("Alpha Component") + Real("0.5") + Components("0", "0", "1")),
       1, 0xFF0000},
      {"alpha after blue",
       Key("Ansi 4 Color") + Dict(Components("0", "0", "1") + Key("Alpha Component") + Real("0")),
       1, 0xFF0000},
      {"alpha between",
       Key("Ansi 2 Color") +
           Dict(Key("Red Component") + Real("0.2") + Key("Alpha Component") + Real("1") +
                Key("Green Component") + Real("0.4") + Key("Blue Component") + Real("0.6")),
       2, 0x996633},
      {"keys in other case",
       Key("ansi 1 color") + Dict(Key("RED COMPONENT") + Real("1") + Key("green component") +
                                  Real("0") + Key("Blue component") + Real("0")),
       4, 0x0000FF},
      {"color key with a blank", Key(" Ansi 1 Color") + Dict(Components("1", "0", "0")), -1, 0},
      {"component key with a blank",
       Key("Ansi 1 Color") + Dict(Key("Red Component ") + Real("1") + Key("Green Component") +
                                  Real("0") + Key("Blue Component") + Real("0")),
       -1, 0},
      {"capitalised tags", "<Key>Ansi 1 Color</Key><dict>" + Components("1", "0", "0") + "</dict>",
       -1, 0},
      {"capitalised real",
       Key("Ansi 1 Color") + "<dict>" + Key("Red Component") + "<Real>1</Real>" +
           Key("Green Component") + Real("0") + Key("Blue Component") + Real("0") + "</dict>",
       -1, 0},
      {"value below 0", Key("Ansi 1 Color") + Dict(Components("-0.1", "0", "0")), -1, 0},
      {"value above 1", Key("Ansi 1 Color") + Dict(Components("1.5", "0", "0")), -1, 0},
      {"later value in range",
       Key("Ansi 1 Color") + Dict(Components("1.5", "0", "0") + Key("Red Component") + Real("1")),
       4, 0x0000FF},
      {"missing component",
       Key("Ansi 1 Color") +
           Dict(Key("Red Component") + Real("1") + Key("Green Component") + Real("0")),
       -1, 0},
      {"integer element",
       Key("Ansi 1 Color") +
           Dict(Key("Red Component") + "<integer>1</integer>" + Key("Green Component") + Real("0") +
                Key("Blue Component") + Real("0")),
       -1, 0},
      {"empty element",
       Key("Ansi 1 Color") + Dict(Key("Red Component") + "<real/>" + Key("Green Component") +
                                  Real("0") + Key("Blue Component") + Real("0")),
       -1, 0},
      {"empty real",
       Key("Ansi 1 Color") + Dict(Key("Red Component") + Real("") + Key("Green Component") +
                                  Real("0") + Key("Blue Component") + Real("0")),
       -1, 0},
      {"no color key", Dict(Components("1", "1", "1")), -1, 0},
      {"second dictionary without a key",
       Key("Ansi 0 Color") + Dict(Components("0", "0", "0")) + Dict(Components("1", "1", "1")), 0,
       0x000000},
      {"other key before the dictionary",
       Key("Ansi 0 Color") + Key("Background Color") + Dict(Components("1", "0", "0")), 0,
       0x0000FF},
      {"attributes and white space",
       "<key\n>Ansi 15 Color</key>\r\n\t<dict a=\"1\">\n" + Key("Red Component") +
           "<real>\n 1 \n</real>" + Key("Green Component") + Real("1") + Key("Blue Component") +
           Real("1e0") + "</dict>",
       15, 0xFFFFFF},
      {"comment between", Key("Ansi 1 Color") + "<!-- a > b -->" + Dict(Components("1", "0", "0")),
       4, 0x0000FF},
      {"an overlong UTF-8 form is no markup",
       Key("Ansi 1 Color") +
           Dict(Components("1", "0", "0") + "\xC0\xBC/dict>" + Key("Red Component") + Real("0")),
       4, 0x000000},
  };
  for (const Case& c : cases) {
    Parse(c.text);
    SCOPED_TRACE(c.what);
    // When nothing should be stored only the found set is checked.
    if (c.index < 0) {
      EXPECT_EQ(found, 0u);
      continue;
    }
    // Exactly one bit, that of the case's slot.
    EXPECT_EQ(found, 1u << c.index);
    EXPECT_EQ(colors[c.index], c.color);
  }
}

TEST_F(PlistParserTest, EveryColorKey) {
  // ANSI number to console slot: bits 0 and 2 of the number swap, so 1 goes to 4, 3 to 6 and 9 to
  // 12.
  const int kConsoleIndex[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  std::string text = "<?xml version=\"1.0\"?><plist><dict>";
  char value[32];
  for (int ansi = 0; ansi < 16; ++ansi) {
    // A red of ansi/255 to ten places rounds back to the byte `ansi`, so each slot's ColorRef
    // equals its ANSI number.
    std::snprintf(value, sizeof value, "%.10f", ansi / 255.0);
    text += Key("Ansi " + std::to_string(ansi) + " Color") + Dict(Components(value, "0", "0"));
  }
  Parse(text + "</dict></plist>");
  // 0xFFFF: all sixteen slots found.
  EXPECT_EQ(found, 0xFFFFu);
  for (int ansi = 0; ansi < 16; ++ansi)
    EXPECT_EQ(colors[kConsoleIndex[ansi]], static_cast<win::ColorRef>(ansi)) << ansi;
}

// Display P3 to sRGB as the conversion is defined, computed here on its
// own: the sRGB curve to linear light, the matrix, clipping, the curve
// back, the nearest byte.
win::ColorRef P3Reference(const double p3[3]) {
  // Maps linear Display P3 to linear sRGB; the rows give red, green and blue in turn.
  const double m[3][3] = {{1.22494018, -0.22469880, -0.00012973},
                          {-0.04205631, 1.04203282, -0.00000601},
                          {-0.01963755, -0.07862814, 1.09826365}};
  double linear[3];
  // The sRGB decoding curve, straight below 0.04045 and a power above.
  for (int i = 0; i < 3; ++i)
    linear[i] = p3[i] < 0.04045 ? p3[i] / 12.92 : std::pow((p3[i] + 0.055) / 1.055, 2.4);
  win::ColorRef color = 0;
  for (int row = 0; row < 3; ++row) {
    double c = m[row][0] * linear[0] + m[row][1] * linear[1] + m[row][2] * linear[2];
    // Clips to 0 to 1 before encoding: the red primary (1,0,0) gives rows 1.2249, -0.0421 and
    // -0.0196, which become 1, 0 and 0, i.e. 0x0000FF.
    c = c < 0 ? 0 : c > 1 ? 1 : c;
    c = c < 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
    // Row r goes to byte r, so red ends in the low byte as in the parser's ColorRef.
    color |= static_cast<win::ColorRef>(std::lround(c * 255)) << (8 * row);
  }
  return color;
}

TEST_F(PlistParserTest, DisplayP3ColorsAreConvertedToSrgb) {
  const struct {
    const char* what;
    double p3[3];
  } cases[] = {
      {"black", {0, 0, 0}},
      {"white", {1, 1, 1}},
      {"red primary, clipped", {1, 0, 0}},
      {"green primary, clipped", {0, 1, 0}},
      {"blue primary, clipped", {0, 0, 1}},
      {"saturated, out of gamut", {0.9, 0.1, 0.95}},
      {"inside the gamut", {0.5, 0.4, 0.3}},
      {"just below the first knee", {0.04044, 0.04044, 0.04044}},
      {"at the first knee", {0.04045, 0.04045, 0.04045}},
      {"just above the first knee", {0.04046, 0.04046, 0.04046}},
      {"linear output at the second knee", {0.0404500, 0.0404499, 0.0404501}},
      {"near black, below both knees", {0.001, 0.002, 0.003}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    char value[3][32];
    // %.17g prints enough digits that the parser reads back the very double the reference uses.
    for (int i = 0; i < 3; ++i) std::snprintf(value[i], sizeof value[i], "%.17g", c.p3[i]);
    const std::string components = Components(value[0], value[1], value[2]);
    const std::string space = Key("Color Space") + "<string>P3</string>";
    // The color space before the components and after them.
    for (const std::string& body : {space + components, components + space}) {
      Parse(Key("Ansi 1 Color") + Dict(body));
      // 0x10 is bit 4, the slot of "Ansi 1 Color".
      ASSERT_EQ(found, 0x10u);
      EXPECT_EQ(colors[4], P3Reference(c.p3));
    }
  }
  // The collection's own conversions: #e6576a is #f94967, #ed6f7d is #ff657a.
  Parse(Key("Ansi 1 Color") +
        Dict(Key("Color Space") + "<string>P3</string>" +
             Components("0.9019607843", "0.3411764706", "0.4156862745")) +
        Key("Ansi 2 Color") +
        Dict(Key("Color Space") + "<string>P3</string>" +
             Components("0.9294117647", "0.4352941176", "0.4901960784")));
  // #f94967 as a ColorRef, red in the low byte, is 0x6749F9.
  EXPECT_EQ(colors[4], 0x6749F9u);
  EXPECT_EQ(colors[2], 0x7A65FFu);
}

// The conversion itself against the reference over many colors: random
// ones, and grays whose bytes lie next to a rounding boundary, where the
// conversion finds the byte by the curve rather than by its table.
TEST(DisplayP3ToColorRef, AgreesWithTheDefinitionEverywhere) {
  std::vector<std::array<double, 3>> colors;
  uint64_t state = 0x853C49E6748FEA9Bu;
  // A 64-bit linear congruential step; its top 53 bits over 2^53 give a double in [0, 1).
  auto next = [&] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  };
  for (int i = 0; i < 100000; ++i) colors.push_back({next(), next(), next()});
  for (int k = 0; k < 256; ++k) {
    for (const double nudge : {-1e-6, -1e-9, -1e-12, 0.0, 1e-12, 1e-9, 1e-6}) {
      // The clamp keeps the nudged grays in range: for k = 255, (255.5)/255 is about 1.002 and
      // becomes 1.0.
      const double gray = std::clamp((k + 0.5) / 255.0 + nudge, 0.0, 1.0);
      colors.push_back({gray, gray, gray});
    }
  }
  for (const auto& p3 : colors) {
    // ASSERT stops at the first disagreement, so one fault does not flood the output over the
    // whole list.
    ASSERT_EQ(DisplayP3ToColorRef(p3[0], p3[1], p3[2]), P3Reference(p3.data()))
        << p3[0] << " " << p3[1] << " " << p3[2];
  }
}

TEST_F(PlistParserTest, OtherColorSpacesReadAsBefore) {
  // Read as plain sRGB these give 230, 87 and 106, i.e. 0x6A57E6.
  const std::string components = Components("0.9019607843", "0.3411764706", "0.4156862745");
  // Only "P3" exactly, as a string under "Color Space", converts; a lowercase name, a leading
  // blank, another key spelling or a real all read as plain sRGB.
  for (const std::string& space :
       {std::string(), Key("Color Space") + "<string>sRGB</string>",
        Key("Color Space") + "<string>Calibrated</string>",
        Key("Color Space") + "<string>p3</string>", Key("Color Space") + "<string> P3</string>",
        Key("Colour Space") + "<string>P3</string>", Key("Color Space") + "<real>3</real>"}) {
    Parse(Key("Ansi 1 Color") + Dict(space + components));
    EXPECT_EQ(colors[4], 0x6A57E6u) << space;
  }
  // A color space names its own dictionary only.
  Parse(Key("Ansi 1 Color") + Dict(Key("Color Space") + "<string>P3</string>" + components) +
        Key("Ansi 2 Color") + Dict(components));
  // The first dictionary converts while the second, with no color space, stays plain.
  EXPECT_EQ(colors[4], 0x6749F9u);
  EXPECT_EQ(colors[2], 0x6A57E6u);
}

}  // namespace

// The byte encodings and UTF-16 little-endian are read by quick loops that
// take the common forms in place and leave the rest to the general reading,
// which UTF-16 big-endian always takes: all must find the same colors in
// every text, with the processor's wide instructions and without them.
class PlistQuickReading : public testing::TestWithParam<bool> {
 protected:
  // A true parameter limits the parsing to baseline instructions; TearDown lifts the limit so
  // later tests run as usual.
  void SetUp() override { processor::UseBaselineOnly(GetParam()); }
  void TearDown() override { processor::UseBaselineOnly(false); }
};

// Names the two instances after the instruction choice rather than by index.
INSTANTIATE_TEST_SUITE_P(PlistParser, PlistQuickReading, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "BaselineOnly" : "WideWhereAvailable";
                         });

TEST_P(PlistQuickReading, AgreesWithTheGeneralOne) {
  const std::string red = Key("Ansi 1 Color");
  auto color = [](const std::string& body) { return Key("Ansi 1 Color") + Dict(body); };
  std::vector<std::string> texts = {
      // As writers lay them out, with other entries around.
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST "
      "1.0//EN\" \"x.dtd\">\r\n<plist version=\"1.0\">\r\n<dict>\r\n\t" +
          red + "\r\n\t" +
          Dict("\r\n\t\t" + Key("Alpha Component") + "\r\n\t\t" + Real("1") + "\r\n\t\t" +
               Key("Color Space") + "<string>sRGB</string>" + Components("0.25", "0.5", "0.75") +
               "\r\n\t") +
          Key("Bold Color") + Dict(Components("1", "1", "1")) + Key("Cursor Color") +
          Dict(Components("0", "0", "0")) + Key("Selection Color") +
          Dict(Components("1", "0", "0")) + "\r\n</dict>\r\n</plist>\r\n",
      // Keys in other spellings, near the keys that matter.
      Key("ansi 2 color") +
          Dict(Key("RED COMPONENT") + Real("1") + Key("green\tcomponent") + Real("1") +
               Key("Blue Component ") + Real("1") + Key("Blue  Component") + Real("0.5")),
      Key("Ansi 05 Color") + Dict(Components("1", "1", "1")) + Key("Ansi 16 Color") +
          Dict(Components("1", "1", "1")) + Key("Ansi 1x Color") + Dict(Components("1", "1", "1")),
      Key("Ansi 3 Colör") + Dict(Components("1", "0", "0")) + Key("Ansi 3 Color") +
          Dict(Key("Red Componënt") + Real("1") + Components("0", "0.5", "0")),
      Key("Ansi 4 Color") + Dict(Key(std::string(40, 'x')) + Real("1") + Components("0", "0", "1")),
      Key("Ansi 5 Color") + Dict(Components("0", "0", "0") + Key("Red") + Real("1")),
      color(Components("0.2", "0.4", "0.6") + Key("Alpha Component") + Real("1") +
            Key("Color Space") + Real("1")),
      // Reals in every form, the quick ones and those left to the exact reading.
      color(Components("1.", "1.000", "0.")),
      color(Components(".5", " 0.5", "0.5 ")),
      color(Components("5e-1", "+0.5", "-0")),
      color(Components("0.50000000000000000001", "0.999999999999999999", "1.0000000001")),
      color(Components("0.0019607843137254902", "0.5019607843", "0.50196078431372548")),
      color(Components("0.5x", "0,5", "")),
      // Tags with more than a name, empty and self-closing ones, comments.
      Key("Ansi 6 Color") + "<dict >" + Key("Red Component") + "<real kind=\"x\">1</real>" +
          "<key >Green Component</key >" + Real("1") + Key("Blue Component") + "<real>1</real >" +
          "</dict >",
      red + "<dict/>" + Dict(Components("1", "1", "0")),
      red + Dict("<!-- " + Components("1", "1", "1") + " -->" + Components("0", "1", "0")),
      red + Dict("<key>Red Component</key><string>1</string>" + Components("0", "0", "1")),
      // Color spaces.
      color(Key("Color Space") + "<string>P3</string>" + Components("1", "0", "0")),
      color(Key("Color Space") + "<string> P3</string>" + Components("1", "0", "0")),
      color(Key("Color Space") + "<string>p3</string>" + Components("1", "0", "0")),
      color(Key("Color Space") + "<string>Display P3 wide</string>" + Components("1", "0", "0")),
      color(Key("color space") + "<string>P3</string>" + Components("0.2", "0.5", "0.9")),
      // Texts that end inside or right after a tag.
      color(Components("1", "1", "1")),
      color(Components("1", "1", "1")).substr(0, 95),
      color(Components("1", "1", "1")) + "</di",
      color(Components("1", "1", "1")) + "<",
      // Characters beyond ASCII, NUL and surrogates in the texts the quick
      // readings take in place.
      Key("Ansi 1 Color\xC2\xA0") + Dict(Components("1", "0", "0")),
      Key("Ansi 1 Color") + Dict(Key("Red\xC2\xA0"
                                     "Component") +
                                 Real("1") +
                                 Key("Green\xE2\x80\x83"
                                     "Component") +
                                 Real("1") + Key("Blue Component") + Real("1")),
      Key("Ansi 1 Color") +
          Dict(Key(std::string("Red Component\0x", 15)) + Real("1") + Key("Green Component") +
               Real("0") + Key("Blue Component") + Real(std::string("0\0", 2) + "5")),
      Key("Ansi 1 Color\xF0\x9F\x8E\xA8") + Dict(Components("1", "0", "0")) + Key("Ansi 2 Color") +
          Dict(Key("Red Component") + Real("0.5\xF0\x9F\x8E\xA8") + Key("Green Component") +
               Real("\xEF\xBC\x90.5") + Key("Blue Component") + Real("0.25")),
      Key("Ansi 3 Color") + Dict(Key("Color Space") + "<string>P3\xF0\x9F\x8E\xA8</string>" +
                                 Components("1", "0", "0")),
      Key("Ansi 3 Color") +
          Dict(Key("Color Space") + "<string>P\xEF\xBC\x93</string>" + Components("1", "0", "0")),
      // Entries for other colors, which the quick reading passes over
      // unless something inside can name one of the sixteen (followed by
      // more tags: the last few bytes are always read the general way).
      Key("Bold Color") +
          Dict(Key("Red Component") + Real("1") + Key("ANSI 3 Color") + Components("1", "0", "0")) +
          Key("Link Color") +
          Dict(Key("Alpha Component") + Real("1") + Key("aNsI 4 color") +
               Components("0", "1", "0")) +
          "</dict></plist>\n",
      Key("Bold Color") +
          Dict(Components("1", "1", "1") + "<!-- " + Key("Ansi 5 Color") + " -->" +
               Dict(Components("1", "0", "1"))) +
          Key("Ansi 6 Color") + Dict(Components("0", "0", "1")) + "</dict></plist>\n",
      Key("Bold Color") +
          Dict(Key("Color Space") + "<string>P3</string>" + Dict("") + Components("1", "1", "0")) +
          Key("Ansi 7 Color") + Dict(Key("Ansi 8 Color") + Components("0.5", "0.5", "0.5")) +
          Key("Badge Color") +
          Dict(Key("Green Component") + "<real>1</string>" + "</key>" + Key("Ansi 9 Color") +
               Components("0", "0", "1")) +
          "</dict></plist>\n",
      // Tag names with characters beyond ASCII where the quick readings
      // compare theirs.
      Key("Ansi 4 Color") + "<dict\xC2\xA0>" + Components("1", "0", "0") + "</dict>" +
          "<k\xC3\xA9y>Ansi 5 Color</key>" + Dict(Components("1", "1", "0")),
  };
  // The general reading of a text, as UTF-16 big-endian gives it.
  auto general = [](const std::string& bytes, ZirurozColors* colors, FoundSet* found) {
    *found = 0;
    MemorySource source(bytes);
    // The big-endian encoding must be detected from its BOM, or the reference would not come from
    // the general reading.
    ASSERT_EQ(source.text.encoding, Utf16Be);
    ASSERT_EQ(ParsePlistZiruroz(&source.text, colors, found), 0);
  };
  // Found sets must agree; colors are compared only in found slots, since the others are not
  // compared.
  auto same = [](const std::string& what, const ZirurozColors& quick, FoundSet quickFound,
                 const ZirurozColors& general, FoundSet generalFound) {
    EXPECT_EQ(quickFound, generalFound) << what;
    for (int i = 0; i < 16; ++i) {
      if (quickFound >> i & 1) {
        EXPECT_EQ(quick[i], general[i]) << i << " in " << what;
      }
    }
  };
  // The quick readings (UTF-8 and UTF-16 little-endian) of a text against
  // its general reading; what that found, and each quick reading's colors
  // to `onQuick`.
  auto compare = [&](const std::string& text, const std::string& what,
                     const std::function<void(const ZirurozColors&)>& onQuick = nullptr) {
    ZirurozColors reference{};
    FoundSet referenceFound = 0;
    // The reference is the text encoded as UTF-16 big-endian with a BOM, read the general way.
    general(files_support::Encode(text, files_support::Encoding::Utf16BeBom), &reference,
            &referenceFound);
    for (const auto encoding :
         {files_support::Encoding::Utf8, files_support::Encoding::Utf16LeBom}) {
      ZirurozColors quick{};
      FoundSet quickFound = 0;
      MemorySource source(files_support::Encode(text, encoding));
      EXPECT_EQ(ParsePlistZiruroz(&source.text, &quick, &quickFound), 0) << what;
      same(std::string(files_support::EncodingName(encoding)) + ": " + what, quick, quickFound,
           reference, referenceFound);
      // Hands each quick reading's colors to the caller for checks of its own.
      if (onQuick) onQuick(quick);
    }
    // Returns the reference's found set, which callers may check against a fixed value.
    return referenceFound;
  };
  for (const std::string& text : texts) {
    compare(text, text, [&](const ZirurozColors& quick) {
      if (&text == &texts.front()) {
        // The first text's red (0.25, 0.5, 0.75) rounds to 64, 128 and 191, i.e. 0xBF8040 in slot
        // 4.
        EXPECT_EQ(quick[4], 0xBF8040u);
      }
    });
  }
  // Long texts, read in stretches: a color whose tags straddle the end of
  // one at every place, and a tag that passes over many "<" into the next.
  std::string color2 =
      Key("Ansi 2 Color") +
      Dict(Key("Alpha Component") + Real("1") + Components("0.25", "0.5", "0.75")) + "\n";
  // Steps of 3 blanks move the entries through every position across the range the loop covers.
  for (size_t pad = 3900; pad <= 4200 + color2.size(); pad += 3) {
    const std::string text = "<plist><dict>\n" + std::string(pad, ' ') + color2 + color2 +
                             Key("Ansi 1 Color") + Dict(Components("1", "0.5", "0")) + "</dict>";
    // 0x14 is bits 2 and 4: slot 2 for "Ansi 2 Color", written twice, and slot 4 for "Ansi 1
    // Color".
    EXPECT_EQ(compare(text, std::to_string(pad) + " blanks before"), 0x14u);
  }
  {
    // A "<dict" inside the tag would clear the components before it.
    std::string many;
    for (int i = 0; i < 3000; ++i) many += "a<dict ";
    // The first comment ends at "-->", so the red components before it stand; the second is never
    // closed, and the readings must agree on the entry written after it.
    const std::string text = red + Dict(Components("1", "1", "0") + "<!-- " + many + "-->") +
                             "<!-- " + many + Key("Ansi 2 Color") + Dict(Components("1", "0", "1"));
    compare(text, "a tag over many \"<\"");
  }
  // UTF-16 cut off anywhere, inside a tag, a text or a unit (a last odd
  // byte is no character to either reading).
  const std::string whole = files_support::Encode(
      red + Dict(Key("Color Space") + "<string>sRGB</string>" + Components("0.25", "0.5", "1")) +
          Key("Ansi 2 Color") + Dict(Components("1", "0.5", "0")),
      files_support::Encoding::Utf16LeBom);
  // The big-endian copy swaps each unit's two bytes after the BOM, then writes the big-endian BOM
  // FE FF.
  std::string big = whole;
  for (size_t i = 2; i + 1 < big.size(); i += 2) std::swap(big[i], big[i + 1]);
  big[0] = '\xFE', big[1] = '\xFF';
  // Cuts start at 3, the BOM plus one byte; odd cuts leave half a unit at the end.
  for (size_t cut = 3; cut <= whole.size(); ++cut) {
    ZirurozColors quick{}, reference{};
    FoundSet quickFound = 0, referenceFound = 0;
    MemorySource source(whole.substr(0, cut));
    ASSERT_EQ(ParsePlistZiruroz(&source.text, &quick, &quickFound), 0);
    // The general reading gets the same length of the big-endian copy.
    general(big.substr(0, cut), &reference, &referenceFound);
    same("cut at " + std::to_string(cut), quick, quickFound, reference, referenceFound);
  }
}
