/*
 * Tests the text and INI color parsers line by line, along with the helpers they rely on:
 * FindValueEnd, ParseIniSection and SplitIniKeyValue. The fixture resets its colors to AbsentColor
 * and its FoundSet to zero, then runs one parser over a MemorySource. It requires that parser to
 * succeed and read to the end, so each case can then check which bits of found were set and which
 * ColorRef was stored. ColorRef values are 0x00BBGGRR, so #990000 is expected as 0x00000099.
 */
#include "files/ziruroz_parsers.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/utf.h"
#include "tests/test_support.h"
#include "tests/ziruroz_files_support.h"

namespace {

using files_support::MemorySource;

// A single line to parse and its expected effect: either one entry with one ColorRef, or nothing
// at all.
struct LineCase {
  const char* line;
  int index;  // the color the line sets, -1 for none
  win::ColorRef color;
};

class ZirurozParsersTest : public testing_support::WorldTest {
 protected:
  using Parser = int (*)(SourceText*, ZirurozColors*, FoundSet*);

  // Parses `text` over colors that are all AbsentColor.
  void Parse(Parser parser, const std::string& text) {
    for (int i = 0; i < 16; ++i) colors[i] = AbsentColor;
    found = 0;
    MemorySource source(text);
    // Every case must leave the source fully consumed. A parser that stopped early on a bad line
    // would fail here.
    ASSERT_EQ(parser(&source.text, &colors, &found), 0);
    EXPECT_EQ(source.text.position, source.text.size);
  }

  // Each line, after `before`, sets exactly its color or nothing at all.
  template <size_t N>
  void ExpectLines(Parser parser, const std::string& before, const LineCase (&cases)[N]) {
    for (const LineCase& c : cases) {
      // Each line is given its own CRLF so that it parses as a complete line.
      Parse(parser, before + c.line + "\r\n");
      SCOPED_TRACE(c.line);
      if (c.index < 0) {
        EXPECT_EQ(found, 0u);
        continue;
      }
      // Comparing the whole mask, not just one bit, proves that no other entry was touched.
      EXPECT_EQ(found, 1u << c.index);
      EXPECT_EQ(colors[c.index], c.color);
    }
  }

  ZirurozColors colors{};
  FoundSet found = 0;
};

TEST_F(ZirurozParsersTest, TextLines) {
  // Only the value after the index decides whether a line counts. "#ccc" is widened to 0x00CCCCCC,
  // but "#cccc" and "204,204,204" are refused. Anything after a hex value is dropped, while a
  // named color must not be followed by another word. Index 16, 0x10 and an index too large to fit
  // are all refused.
  const LineCase cases[] = {
      {"Color 0  :  #0c0c0c", 0, 0x000C0C0C},
      {"color 0 = #0C0C0C", 0, 0x000C0C0C},
      {"COLOR 0 #0c0c0c", 0, 0x000C0C0C},
      {"color0:#0c0c0c", 0, 0x000C0C0C},
      {"color 0x0 : #0c0c0c", 0, 0x000C0C0C},
      {"  color 4 #990000  ", 4, 0x00000099},
      {"color 7 : #ccc ; comment", 7, 0x00CCCCCC},
      {"color 7 : #ccc/comment", 7, 0x00CCCCCC},
      {"color 7 : #ccc comment", 7, 0x00CCCCCC},
      {"color 12 : Light Coral ; comment", 12, 0x008080F0},
      {"color 12 = dark-red", 12, 0x0000008B},
      {"color 15 : #FFFFFF", 15, 0x00FFFFFF},
      {"color 7 : #cccc", -1, 0},
      {"color 7 : 204,204,204", -1, 0},
      {"color 12 : light coral x", -1, 0},
      {"color 16 : #000000", -1, 0},
      {"color 0x10 : #000000", -1, 0},
      {"colour 1 : #000000", -1, 0},
      {"color x : red", -1, 0},
      {"color : red", -1, 0},
      {"; Color 1 : red", -1, 0},
      {"color 99999999999 : red", -1, 0},
  };
  ExpectLines(ParseTextZiruroz, "", cases);
}

TEST_F(ZirurozParsersTest, IniLines) {
  // Components may be decimal or hex, and a ";" between them is accepted. Text after the third
  // component is ignored. Values above 255, negative values, or fewer than three components leave
  // the line unread.
  const LineCase cases[] = {
      {"DARK_BLACK     = 0,0,0", 0, 0x00000000},
      {"  Dark_Red = 153 , 0 ; 0  ; comment", 4, 0x00000099},
      {"dark_red=0x99,0,0", 4, 0x00000099},
      {"bright_white = 255,255,255 junk", 15, 0x00FFFFFF},
      {"bright_blue =51,51,255", 9, 0x00FF3333},
      {"dark_red = 256,0,0", -1, 0},
      {"dark_red = 1,2", -1, 0},
      {"dark_red = -1,0,0", -1, 0},
      {"dark_red = 1 2 3", -1, 0},
      {"dark red = 1,2,3", -1, 0},
      {"darkred = 1,2,3", -1, 0},
      {"= 1,2,3", -1, 0},
      {"dark_red 1,2,3", -1, 0},
  };
  // Keys count only below a [Table] header, so each line is parsed after one.
  ExpectLines(ParseIniZiruroz, "[Table]\r\n", cases);
}

TEST_F(ZirurozParsersTest, IniSections) {
  struct Case {
    const char* text;
    // found 2 is bit 1, which dark_blue sets.
    bool read;  // whether dark_blue = 1,2,3 after the text is taken
  } cases[] = {
      {"[Table]", true},
      {"[TABLE]", true},
      {"[  table  ]", true},
      {"[table]\n[]", true},
      {"[table] ; comment", false},
      {"", false},
      {"[table2]", false},
      {"[Info]", false},
      {"[table]\n[info]", false},
      {"[table]\n[table2]", false},
      {"[table]\n[info]\n[Table]", true},
      {"[table]x]", false},
  };
  for (const Case& c : cases) {
    Parse(ParseIniZiruroz, std::string(c.text) + "\ndark_blue = 1,2,3\n");
    EXPECT_EQ(found, c.read ? 2u : 0u) << c.text;
  }
}

// A line that fails leaves the color from the last good line in place. "name = x" is ignored
// inside the table. 4,5,6 becomes 0x00060504.
TEST_F(ZirurozParsersTest, LaterLinesReplaceEarlierOnesAndFailuresKeepThem) {
  Parse(ParseTextZiruroz, "color 1 : red\ncolor 1 : #00ff00\ncolor 1 : #nothex\n");
  EXPECT_EQ(found, 2u);
  EXPECT_EQ(colors[1], 0x0000FF00u);

  Parse(ParseIniZiruroz,
        "[table]\nname = x\ndark_blue = 1,2,3\ndark_blue = 4,5,6\ndark_blue = 7,8\n");
  EXPECT_EQ(found, 2u);
  EXPECT_EQ(colors[1], 0x00060504u);
}

// 0x18 is bits 3 and 4. Color 3 survives its 9000-character comment, and the line after it still
// parses.
TEST_F(ZirurozParsersTest, LongLines) {
  // A comment behind the value longer than every buffer is no reason to lose
  // the color; the part of a line beyond 8191 characters is dropped.
  std::string comment(9000, 'x');
  Parse(ParseTextZiruroz, "color 3 : #010203 ;" + comment + "\ncolor 4 : #040506\n");
  EXPECT_EQ(found, 0x18u);
  EXPECT_EQ(colors[3], 0x00030201u);
  Parse(ParseIniZiruroz, "[table]\ndark_cyan = 1,2,3 ;" + comment + "\ndark_red = 4,5,6\n");
  EXPECT_EQ(found, 0x18u);
  EXPECT_EQ(colors[3], 0x00030201u);
  // The first value here is the run of x characters, and the hex text lies past the kept part of
  // the line, so no color is set.
  Parse(ParseTextZiruroz, "color 3 : " + comment + " #010203\n");
  EXPECT_EQ(found, 0u);
}

// A null argument returns -1 before anything is read, so the source position stays at 0.
TEST_F(ZirurozParsersTest, NullArguments) {
  MemorySource source("color 1 : red\n");
  EXPECT_EQ(ParseTextZiruroz(nullptr, &colors, &found), -1);
  EXPECT_EQ(ParseTextZiruroz(&source.text, nullptr, &found), -1);
  EXPECT_EQ(ParseIniZiruroz(&source.text, &colors, nullptr), -1);
  EXPECT_EQ(source.text.position, 0u);
}

// With spaceEnds, a space, tab, ";" or "/" ends the value. Without it, only the ";" does, at
// offset 5. Reaching the end of the text with no such mark returns null, even for "abc".
TEST(FindValueEnd, Positions) {
  struct Case {
    const char16_t* text;
    bool spaceEnds;
    int end;  // -1 for none
  } cases[] = {
      {u"#ccc ; x", true, 4},   {u"#ccc ; x", false, 5}, {u"#ccc/x", true, 4},
      {u"dark red", false, -1}, {u"dark red", true, 4},  {u"a\tb", true, 1},
      {u"", true, -1},          {u"abc", true, -1},      {u";", false, 0},
  };
  for (const Case& c : cases) {
    const char16_t* end = FindValueEnd(c.text, c.spaceEnds);
    EXPECT_EQ(end == nullptr ? -1 : static_cast<int>(end - c.text), c.end)
        << utf::ToUtf8(c.text) << " " << c.spaceEnds;
  }
  EXPECT_EQ(FindValueEnd(nullptr, true), nullptr);
}

// The name is trimmed and ASCII letters are lowered, so "Ä" stays as it is. An empty or malformed
// header returns 0 and leaves the previous section in place. A name of 2000 units is cut to 1023.
TEST(ParseIniSection, Names) {
  struct Case {
    const char16_t* line;
    const char16_t* section;  // after starting from "old"
  } cases[] = {
      {u"[Table]", u"table"}, {u"[  My Section \t]", u"my section"},
      {u"[]", u"old"},        {u"[   ]", u"old"},
      {u"[a]b", u"old"},      {u"[a]]", u"old"},
      {u"a]", u"old"},        {u"[a", u"old"},
      {u"[ÄB]", u"Äb"},
  };
  for (const Case& c : cases) {
    char16_t section[kIniTextCapacity] = u"old";
    EXPECT_EQ(ParseIniSection(c.line, section), 0);
    EXPECT_EQ(std::u16string(section), c.section) << utf::ToUtf8(c.line);
  }
  std::u16string longName = u"[" + std::u16string(2000, u'n') + u"]";
  char16_t section[kIniTextCapacity];
  EXPECT_EQ(ParseIniSection(longName.c_str(), section), 0);
  EXPECT_EQ(std::u16string(section), std::u16string(1023, u'n'));
  EXPECT_EQ(ParseIniSection(nullptr, section), -1);
  EXPECT_EQ(ParseIniSection(u"[a]", nullptr), -1);
}

// The line splits at its first "=", and only the key is trimmed and lowered. A line starting with
// "[", or one with an empty key, returns 0 and leaves both buffers as they were. Each part of the
// long line is cut to 1023 units.
TEST(SplitIniKeyValue, Lines) {
  struct Case {
    const char16_t* line;
    int result;
    const char16_t* key;
    const char16_t* value;
  } cases[] = {
      {u"  Dark_Red  = 1,2,3 ", 1, u"dark_red", u" 1,2,3 "},
      {u"a=b=c", 1, u"a", u"b=c"},
      {u"key=", 1, u"key", u""},
      {u"[x]=1", 0, nullptr, nullptr},
      {u"no equals", 0, nullptr, nullptr},
      {u"  = value", 0, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    char16_t key[kIniTextCapacity] = u"untouched";
    char16_t value[kIniTextCapacity] = u"untouched";
    EXPECT_EQ(SplitIniKeyValue(c.line, key, value), c.result) << utf::ToUtf8(c.line);
    EXPECT_EQ(std::u16string(key), c.key ? c.key : u"untouched");
    EXPECT_EQ(std::u16string(value), c.value ? c.value : u"untouched");
  }
  std::u16string longLine = std::u16string(1500, u'K') + u"=" + std::u16string(1500, u'v');
  char16_t key[kIniTextCapacity];
  char16_t value[kIniTextCapacity];
  EXPECT_EQ(SplitIniKeyValue(longLine.c_str(), key, value), 1);
  EXPECT_EQ(std::u16string(key), std::u16string(1023, u'k'));
  EXPECT_EQ(std::u16string(value), std::u16string(1023, u'v'));
  EXPECT_EQ(SplitIniKeyValue(nullptr, key, value), -1);
}

}  // namespace
