/*
 * Checks the color text helpers against fixed cases. ParseColorValue turns names and whole-text
 * hex into a 0xRRGGBB value, or 0xFFFFFFFF when the text names no color; names ignore case,
 * spaces, '-' and '_', and read grey as gray. FormatColor and ColorValueToName go the other way
 * from a win::ColorRef, which keeps red in its low byte. The named color table is checked for
 * order, padding, spelling and shared values, and the three 16-entry index tables are checked
 * against one another. ParseNumber, TrimSpaces, the separator tests and CopyCut are checked at
 * their edges, including null input and failures that leave the caller's data as it was.
 */
#include "color/color_value.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/text.h"
#include "platform/utf.h"

namespace {

// What ParseColorValue returns for text that names no color; no real color has it, since it sets
// the top byte.
constexpr uint32_t kNoColor = 0xFFFFFFFFu;

std::string Utf8(const std::u16string& text) { return utf::ToUtf8(text); }

// Formats into a 32-unit buffer, which holds the longest tested form (20 characters) plus its end,
// and fails the test unless FormatColor returns 0. The format is passed as a plain number so that
// values outside the enum can be tried.
std::string Format(win::ColorRef color, uint32_t format) {
  char16_t buffer[32];
  EXPECT_EQ(FormatColor(color, buffer, static_cast<ColorFormat>(format)), 0);
  return Utf8(buffer);
}

// One text with the 0xRRGGBB value it must parse to, or kNoColor.
struct ParseCase {
  std::u16string text;
  uint32_t expected;
};

TEST(ColorValueTest, ParsesNamesWhateverTheirCaseAndFillers) {
  const ParseCase cases[] = {
      {u"red", 0xFF0000},
      {u"RED", 0xFF0000},
      {u"  Red\t ", 0xFF0000},
      {u"r-e_d", 0xFF0000},
      {u"\u00A0red\u3000", 0xFF0000},
      {u"Dark Slate Gray", 0x2F4F4F},
      {u"Hotpink", 0xFF69B4},
      {u"HOTPINK", 0xFF69B4},
      {u"mediumaquamarine", 0x66CDAA},
      {u"Cyan", 0x00FFFF},
      {u"Magenta", 0xFF00FF},
      // Only the first 20 kept characters count.
      {u"LightGoldenrodYellowish", 0xFAFAD2},
      {u"Light-Goldenrod_Yellow and more", 0xFAFAD2},
      {u"LightGoldenrodYello", kNoColor},
      {u"redd", kNoColor},
      {u"re", kNoColor},
      {u"123", kNoColor},
      {u"", kNoColor},
      {u"  -_ ", kNoColor},
      // Non-ASCII letters never fold onto a name.
      {u"wh\u0131te", kNoColor},
      {u"\u017Filver", kNoColor},
  };
  for (const ParseCase& c : cases)
    EXPECT_EQ(ParseColorValue(c.text.c_str()), c.expected) << Utf8(c.text);
  // A null text parses as no color.
  EXPECT_EQ(ParseColorValue(nullptr), kNoColor);
}

// The grey spellings are read as gray before the lookup, since the table holds only the gray
// spellings. greenyellow shows that only the letters g-r-e-y in a row are replaced, and greyish
// fails because grayish is no name.
TEST(ColorValueTest, ReadsGreyAsGray) {
  const ParseCase cases[] = {
      {u"grey", 0x808080},
      {u"GREY", 0x808080},
      {u"darkgrey", 0xA9A9A9},
      {u"darkslategrey", 0x2F4F4F},
      {u"DARK_SLATE_GREY", 0x2F4F4F},
      {u"dimgrey", 0x696969},
      {u"light grey", 0xD3D3D3},
      {u"lightslategrey", 0x778899},
      {u"slategrey", 0x708090},
      // The rule looks at the raw text: a filler between the letters breaks it.
      {u"gr-ey", kNoColor},
      {u"gre-y", kNoColor},
      {u"greyish", kNoColor},
      {u"greenyellow", 0xADFF2F},
  };
  for (const ParseCase& c : cases)
    EXPECT_EQ(ParseColorValue(c.text.c_str()), c.expected) << Utf8(c.text);
}

// A hex color must be '#' followed by exactly three or six hex digits with nothing around it,
// unlike names, which allow spaces around them. Three digits are each doubled, so #1a2 gives
// 0x11AA22.
TEST(ColorValueTest, ParsesHexOnlyWhenItIsTheWholeText) {
  const ParseCase cases[] = {
      {u"#FFF", 0xFFFFFF},
      {u"#fff", 0xFFFFFF},
      {u"#1a2", 0x11AA22},
      {u"#f0a", 0xFF00AA},
      {u"#000", 0x000000},
      {u"#123456", 0x123456},
      {u"#AbCdEf", 0xABCDEF},
      {u"#ffff", kNoColor},
      {u"#ff", kNoColor},
      {u"#1234567", kNoColor},
      {u"#ffffffffffffffffffffffff", kNoColor},
      {u"#", kNoColor},
      {u"#12345g", kNoColor},
      {u"#fff ", kNoColor},
      {u" #fff", kNoColor},
      {u"fff", kNoColor},
      {u"#red", kNoColor},
      {u"##fff", kNoColor},
  };
  for (const ParseCase& c : cases)
    EXPECT_EQ(ParseColorValue(c.text.c_str()), c.expected) << Utf8(c.text);
}

// The format numbers as these cases use them: 0 is always six hex digits; 1 is three digits where
// each byte has two equal digits; 2 and 3 give a name where the table has one and otherwise act as
// 0 or 1; 4 gives decimal red,green,blue; 5 writes the raw ColorRef in uppercase, so aqua is
// 0xFFFF00 there but #00ffff in form 0. Numbers 6, 7 and 0xFFFFFFFF fall back to form 0.
TEST(ColorValueTest, FormatsInEverySixForms) {
  struct Case {
    win::ColorRef color;
    uint32_t format;
    const char* expected;
  };
  const Case cases[] = {
      {0x00FFFF00, 0, "#00ffff"},
      {0x00FFFF00, 1, "#0ff"},
      {0x00FFFF00, 2, "Aqua"},
      {0x00FFFF00, 3, "Aqua"},
      {0x00FFFF00, 4, "0,255,255"},
      {0x00FFFF00, 5, "0xFFFF00"},
      {0x00332211, 0, "#112233"},
      {0x00332211, 1, "#123"},
      {0x00332211, 2, "#112233"},
      {0x00332211, 3, "#123"},
      {0x00332211, 4, "17,34,51"},
      {0x00332211, 5, "0x332211"},
      {0x00302010, 1, "#102030"},
      {0x00302010, 3, "#102030"},
      {0x00FF00FF, 2, "Fuchsia"},
      {0x00D2FAFA, 3, "LightGoldenrodYellow"},
      {0x00000000, 1, "#000"},
      {0x00000000, 3, "Black"},
      {0x00000000, 4, "0,0,0"},
      {0x00000001, 5, "0x000001"},
      {0x000000FF, 0, "#ff0000"},
      {0x00FF0000, 5, "0xFF0000"},
      {0x00FFFF00, 6, "#00ffff"},
      {0x00FFFF00, 7, "#00ffff"},
      {0x00332211, 0xFFFFFFFF, "#112233"},
      // A value with a high byte still gives at most 20 characters.
      {0xFFFFFFFF, 5, "0xFFFFFFFF"},
      {0x01000000, 5, "0x1000000"},
      {0xFF332211, 3, "#123"},
      {0xFFFFFFFF, 4, "255,255,255"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Format(c.color, c.format), c.expected) << std::hex << c.color << " " << c.format;
  // A null buffer gives -1.
  EXPECT_EQ(FormatColor(0, nullptr, ColorFormat::kHexSix), -1);
}

// A value shared by two names gets the earlier table entry: Aqua over Cyan, Fuchsia over Magenta.
// The result is positive when a name was written, as in 1 for the first entry AliceBlue. It is 0
// when hex was written, with three digits only if allowThree is set and the value allows it.
TEST(ColorValueTest, ValueToNamePrefersTheFirstEntry) {
  struct Case {
    uint32_t rgb;
    bool allowThree;
    int result;
    const char* expected;
  };
  const Case cases[] = {
      {0xF0F8FF, false, 1, "AliceBlue"}, {0x00FFFF, false, 3, "Aqua"},
      {0xFF00FF, true, 46, "Fuchsia"},   {0x9ACD32, false, 140, "YellowGreen"},
      {0x112233, true, 0, "#123"},       {0x112233, false, 0, "#112233"},
      {0x102030, true, 0, "#102030"},    {0xFFFFFE, true, 0, "#fffffe"},
  };
  for (const Case& c : cases) {
    char16_t buffer[32];
    EXPECT_EQ(ColorValueToName(c.rgb, buffer, c.allowThree), c.result) << std::hex << c.rgb;
    EXPECT_EQ(Utf8(buffer), c.expected);
  }
  // Values above 24 bits are refused with -2 before anything is written, so the buffer still reads
  // "keep".
  char16_t untouched[32] = u"keep";
  EXPECT_EQ(ColorValueToName(0x1000000, untouched, true), -2);
  EXPECT_EQ(ColorValueToName(0xFFFFFFFF, untouched, true), -2);
  EXPECT_EQ(Utf8(untouched), "keep");
  // A null buffer gives -1 even for a valid value.
  EXPECT_EQ(ColorValueToName(0, nullptr, true), -1);
}

// Each name is nonempty, at most 20 characters and zero-padded to kColorNameField, and none uses
// "grey", which the parser maps away. Names rise strictly in ASCII-lowercased order. Only
// Aqua/Cyan and Fuchsia/Magenta share a value, so there are two fewer distinct values than
// entries.
TEST(NamedColorsTest, TableIsOrderedWithOnlyTheTwoSharedValues) {
  std::map<uint32_t, std::u16string> byValue;
  for (int i = 0; i < kNamedColorCount; ++i) {
    const NamedColor& entry = NamedColorTable[i];
    std::u16string name(entry.name);
    ASSERT_FALSE(name.empty()) << i;
    EXPECT_LE(name.size(), 20u);
    for (size_t j = name.size(); j < kColorNameField; ++j)
      EXPECT_EQ(entry.name[j], 0) << Utf8(name);
    EXPECT_TRUE(IsRealColor(entry.value)) << Utf8(name);
    EXPECT_EQ(name.find(u"grey"), std::u16string::npos);
    if (i > 0) {
      std::u16string previous(NamedColorTable[i - 1].name);
      for (auto& c : previous) c = AsciiLower(c);
      std::u16string current = name;
      for (auto& c : current) c = AsciiLower(c);
      EXPECT_LT(previous, current) << Utf8(name);
    }
    // emplace keeps the first name for a value; a failed insert means the value was already seen,
    // and the earlier name comes first in the pair.
    auto [it, fresh] = byValue.emplace(entry.value, name);
    if (!fresh) {
      std::u16string pair = it->second + u"/" + name;
      EXPECT_TRUE(pair == u"Aqua/Cyan" || pair == u"Fuchsia/Magenta") << Utf8(pair);
    }
  }
  EXPECT_EQ(byValue.size(), static_cast<size_t>(kNamedColorCount - 2));
}

// Spot checks of values and of the exact stored capitalization, such as Hotpink and
// MediumAquaMarine. A kNoColor entry means the name must not be in the table at all.
TEST(NamedColorsTest, KnownValuesAndStoredSpellings) {
  const std::map<std::u16string, uint32_t> known = {
      {u"AliceBlue", 0xF0F8FF},
      {u"Crimson", 0xDC143C},
      {u"DarkGoldenrod", 0xB8860B},
      {u"DarkSlateGray", 0x2F4F4F},
      {u"Gray", 0x808080},
      {u"Green", 0x008000},
      {u"Hotpink", 0xFF69B4},
      {u"Honeydew", 0xF0FFF0},
      {u"LightSlateGray", 0x778899},
      {u"Lime", 0x00FF00},
      {u"MediumAquaMarine", 0x66CDAA},
      {u"Navy", 0x000080},
      {u"RebeccaPurple", kNoColor},
      {u"Seashell", 0xFFF5EE},
      {u"Tan", 0xD2B48C},
      {u"RoyalBlue", 0x4169E1},
      {u"Teal", 0x008080},
      {u"YellowGreen", 0x9ACD32},
  };
  for (const auto& [name, value] : known) {
    bool found = false;
    for (const NamedColor& entry : NamedColorTable) {
      if (name != entry.name) continue;
      found = true;
      EXPECT_EQ(entry.value, value) << Utf8(name);
    }
    EXPECT_EQ(found, value != kNoColor) << Utf8(name);
  }
}

// The table holds 0xRRGGBB values while FormatColor takes a ColorRef, so SwapRedBlue converts
// first. Both the formatted text and the stored name must parse back to the value; this holds for
// Cyan too, which formats as Aqua with the same value.
TEST(NamedColorsTest, EveryValueRoundTripsThroughItsName) {
  for (const NamedColor& entry : NamedColorTable) {
    char16_t text[32];
    ASSERT_EQ(FormatColor(SwapRedBlue(entry.value), text, ColorFormat::kNameOrHexSix), 0);
    EXPECT_EQ(ParseColorValue(text), entry.value) << Utf8(text);
    EXPECT_EQ(ParseColorValue(entry.name), entry.value) << Utf8(entry.name);
  }
}

TEST(NamedColorsTest, IndexTablesAgreeWithOneAnother) {
  for (int i = 0; i < 16; ++i) {
    // The display name is the INI key without its prefix.
    std::u16string display(ConsoleColorNames[i]);
    std::u16string ini(IniColorKeys[i]);
    // The three tables share one index. Below 8 the INI key is "dark_" plus the lowercased display
    // name; from 8 on, the display name starts with "Bright " (7 characters) and the key is
    // "bright_" plus the rest.
    std::u16string expected = i < 8 ? u"dark_" + display : u"bright_" + display.substr(7);
    for (auto& c : expected) c = AsciiLower(c);
    EXPECT_EQ(ini, expected) << i;
    EXPECT_EQ(i < 8, display.rfind(u"Bright ", 0) == std::u16string::npos) << i;

    // The plist keys use another order: bits 0 and 2 of i swap and bits 1 and 3 stay, so i = 1
    // gives Ansi 4 and i = 3 gives Ansi 6 (2 + 4).
    int ansi = (i & 0b1010) | (i & 1) << 2 | (i & 4) >> 2;
    EXPECT_EQ(Utf8(PlistColorKeys[i]), "Ansi " + std::to_string(ansi) + " Color");
    // All three tables are fixed-width fields of kIndexNameField units, each shorter than the
    // field and ending in zeros.
    for (const auto* table : {ConsoleColorNames, IniColorKeys, PlistColorKeys}) {
      const char16_t* field = table[i];
      size_t length = std::u16string(field).size();
      ASSERT_LT(length, static_cast<size_t>(kIndexNameField));
      for (size_t j = length; j < kIndexNameField; ++j) EXPECT_EQ(field[j], 0);
    }
  }
}

// DefaultZiruroz is stored as ColorRefs. Entry 1 is 0x00990000, which form 0 writes as #000099
// because the blue byte sits above green and red.
TEST(NamedColorsTest, DefaultZirurozIsStoredAsColorRefs) {
  const char* expected[16] = {"#000000", "#000099", "#009900", "#009999", "#990000", "#990099",
                              "#996600", "#cccccc", "#666666", "#3333ff", "#00ff00", "#00ffff",
                              "#ff0000", "#ff00ff", "#ffff00", "#ffffff"};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Format(DefaultZiruroz[i], 0), expected[i]) << i;
  EXPECT_EQ(DefaultZiruroz[1], 0x00990000u);
  EXPECT_EQ(DefaultZiruroz[6], 0x00006699u);
}

// With an end pointer, ParseNumber stops at the first non-digit and reports where it stopped;
// without one, the whole text must be the number. "0x" with no hex digit after it parses as the
// lone 0, ending at offset 1. Values above 32 bits fail either way, and a sign or a leading space
// is never accepted.
TEST(ParseNumberTest, DecimalAndHexWithOrWithoutAnEnd) {
  struct Case {
    std::u16string text;
    bool wantEnd;
    int result;
    uint32_t value;  // when it succeeds
    int endOffset;   // when it succeeds with an end
  };
  const Case cases[] = {
      {u"0x1F", false, 0, 31, 0},
      {u"0X1f", true, 0, 31, 4},
      {u"15", true, 0, 15, 2},
      {u"12", false, 0, 12, 0},
      {u"12x", false, -1, 0, 0},
      {u"12x", true, 0, 12, 2},
      {u"0x", false, -1, 0, 0},
      {u"0x", true, 0, 0, 1},
      {u"0xg", true, 0, 0, 1},
      {u"0", false, 0, 0, 0},
      {u"007", false, 0, 7, 0},
      {u"4294967295", false, 0, 4294967295u, 0},
      {u"4294967296", false, -1, 0, 0},
      {u"4294967296", true, -1, 0, 0},
      {u"99999999999999999999", false, -1, 0, 0},
      {u"0xFFFFFFFF", false, 0, 0xFFFFFFFFu, 0},
      {u"0x100000000", true, -1, 0, 0},
      {u"12ab", true, 0, 12, 2},
      {u"x1", false, -1, 0, 0},
      {u"x1", true, -1, 0, 0},
      {u"-1", true, -1, 0, 0},
      {u"+1", false, -1, 0, 0},
      {u" 1", true, -1, 0, 0},
      {u"", true, -1, 0, 0},
      {u"1 ", false, -1, 0, 0},
  };
  for (const Case& c : cases) {
    // Sentinels show that a failed parse writes neither the value nor the end pointer.
    uint32_t value = 0xDEADBEEF;
    const char16_t* sentinel = u"unchanged";
    const char16_t* end = sentinel;
    int result = ParseNumber(c.text.c_str(), c.wantEnd ? &end : nullptr, &value);
    EXPECT_EQ(result, c.result) << Utf8(c.text);
    if (result == 0) {
      EXPECT_EQ(value, c.value) << Utf8(c.text);
      if (c.wantEnd) {
        EXPECT_EQ(end - c.text.c_str(), c.endOffset) << Utf8(c.text);
      }
    } else {
      EXPECT_EQ(value, 0xDEADBEEF) << Utf8(c.text);
      EXPECT_EQ(end, sentinel) << Utf8(c.text);
    }
  }
  // Both a null text and a null value pointer give -1.
  uint32_t value;
  EXPECT_EQ(ParseNumber(nullptr, nullptr, &value), -1);
  EXPECT_EQ(ParseNumber(u"1", nullptr, nullptr), -1);
}

// Removes Unicode white space from both ends in the buffer itself, including the no-break,
// ideographic and em spaces and the paragraph separator. The zero width space is kept.
TEST(TextHelpersTest, TrimSpacesInPlace) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"  a b  ", u"a b"},
      {u"   ", u""},
      {u"", u""},
      {u"ab", u"ab"},
      {u"\t\r\n\v\fx\u00A0", u"x"},
      {u"\u3000\u2003x y\u2029", u"x y"},
      {u"\u200Bx", u"\u200Bx"},  // zero width space is no white space
  };
  for (const auto& [text, expected] : cases) {
    std::u16string buffer = text;
    EXPECT_EQ(TrimSpaces(buffer.data()), 0);
    EXPECT_EQ(Utf8(buffer.c_str()), Utf8(expected)) << Utf8(text);
  }
  EXPECT_EQ(TrimSpaces(nullptr), -1);
}

// ':' and '=' assign, while ',' and ';' separate lists; the fullwidth comma is neither.
// FindListSeparator returns the first of either or null, so "red;blue,x" stops at the semicolon.
TEST(TextHelpersTest, SeparatorsAndAssignment) {
  for (char16_t c : {u':', u'='}) EXPECT_TRUE(IsAssignChar(c));
  for (char16_t c : {u',', u';'}) EXPECT_TRUE(IsListSeparator(c));
  for (char16_t c : {u' ', u'/', u'-', u'\0', u'\uFF0C'}) {
    EXPECT_FALSE(IsAssignChar(c));
    EXPECT_FALSE(IsListSeparator(c));
  }
  const std::pair<std::u16string, int> cases[] = {
      {u"red,blue", 3}, {u"red;blue,x", 3}, {u",", 0}, {u"red blue", -1}, {u"", -1}};
  for (const auto& [text, position] : cases) {
    const char16_t* found = FindListSeparator(text.c_str());
    EXPECT_EQ(found == nullptr ? -1 : found - text.c_str(), position) << Utf8(text);
  }
  EXPECT_EQ(FindListSeparator(nullptr), nullptr);
}

// CopyCut keeps at most capacity - 1 units plus the terminator, so with capacity 1 only the
// terminator fits. The two '#' guards after the capacity must survive.
TEST(TextHelpersTest, CopyCutKeepsWhatFitsAndTerminates) {
  const struct {
    std::u16string text;
    size_t capacity;
    std::u16string expected;
  } cases[] = {
      {u"abc", 4, u"abc"},
      {u"abcd", 4, u"abc"},
      {u"abc", 1, u""},
      {u"", 3, u""},
      {u"a\u00E9\uFFFF", 8, u"a\u00E9\uFFFF"},
  };
  for (const auto& c : cases) {
    std::u16string buffer(c.capacity + 2, u'#');
    CopyCut(buffer.data(), c.capacity, c.text.c_str());
    EXPECT_EQ(Utf8(buffer.c_str()), Utf8(c.expected)) << Utf8(c.text) << " in " << c.capacity;
    EXPECT_EQ(buffer.substr(c.capacity), u"##") << "nothing beyond the capacity";
  }
}

}  // namespace
