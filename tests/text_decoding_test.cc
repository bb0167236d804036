/*
 * Tests the decoding of source bytes into UTF-16 text: the ANSI code page tables and their lookup,
 * UTF-8 sequence decoding, character reads with ReadChar and PeekChar in each encoding, and line
 * reads with ReadLine. Each case wraps its bytes in a Source, whose SourceText starts at position
 * zero, and then calls the decoder on it. After each read the tests check the characters or lines
 * returned and the byte position reached. Utf16 and Utf32 turn test text into bytes in either byte
 * order. ReadLines drains ReadLine into a vector. LinesThroughReadChar re-derives the same lines
 * from single characters and serves as the reference in the randomized comparison.
 */
#include "input/text_decoding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "input/codepage_tables.h"
#include "input/encoding_detection.h"
#include "input/source_text.h"
#include "test_support.h"

using namespace std::string_literals;

namespace {

// An in-memory source. The bytes sit in a block of exactly their size, so a
// read past the end shows up in the sanitizer build.
struct Source {
  // Defaults to ANSI in code page 1252. FindCodePageTables writes a table index into ansiTable and
  // is expected to return 0 even for code pages without a table of their own, which fall back to
  // index 0.
  explicit Source(std::string_view raw, int32_t encoding = Ansi, uint32_t codePage = 1252)
      : bytes(raw.begin(), raw.end()) {
    // data points into the vector, so the vector must not be resized while text is in use.
    text.data = bytes.data();
    text.size = static_cast<uint32_t>(bytes.size());
    text.encoding = encoding;
    text.ansiCodePage = codePage;
    // The tests below expect U+FFFD wherever input cannot be decoded.
    text.replacement = 0xFFFD;
    EXPECT_EQ(FindCodePageTables(codePage, &text.ansiTable), 0);
  }
  // With the copy deleted, no implicit move exists either, so text.data can never point into
  // another object's bytes.
  Source(const Source&) = delete;

  std::vector<uint8_t> bytes;
  SourceText text{};
};

// Each code unit becomes two bytes, low byte first unless bigEndian: U+20AC gives "\xAC\x20", or
// "\x20\xAC" big-endian. Characters beyond U+FFFF are already a surrogate pair in the u16string,
// so U+1F600 becomes four bytes.
std::string Utf16(std::u16string_view units, bool bigEndian = false) {
  std::string out;
  for (char16_t u : units) {
    const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}

// Shifts run 0, 8, 16, 24 for little-endian and 24, 16, 8, 0 for big-endian, so 0x1F600
// little-endian gives the bytes 00 F6 01 00.
std::string Utf32(std::u32string_view values, bool bigEndian = false) {
  std::string out;
  for (char32_t v : values) {
    for (int i = 0; i < 4; ++i) {
      const int shift = bigEndian ? 8 * (3 - i) : 8 * i;
      out += static_cast<char>((v >> shift) & 0xFF);
    }
  }
  return out;
}

std::vector<std::u16string> ReadLines(SourceText* text) {
  // Lines are cut to kLineCapacity - 1 units plus the terminating NUL, which is 8191 in the cases
  // below.
  std::vector<char16_t> buffer(kLineCapacity);  // exact size: overruns are caught
  std::vector<std::u16string> lines;
  while (ReadLine(text, buffer.data()) == 0) lines.emplace_back(buffer.data());
  EXPECT_EQ(buffer[0], 0) << "the buffer is cleared when no line is left";
  return lines;
}

TEST(FindCodePageTablesTest, IndexOfEachCodePageAndTheFallback) {
  // The last three are not among the tables and get the table of 1252.
  const struct {
    uint32_t codePage;
    uint32_t index;
  } cases[] = {{1252, 0},   {1250, 1},   {1258, 8},   {437, 9}, {866, 19},  {874, 20},
               {10000, 21}, {20866, 22}, {21866, 23}, {932, 0}, {65001, 0}, {0, 0}};
  for (const auto& c : cases) {
    // 99 is no valid index, so an index that was never written fails the check.
    uint32_t index = 99;
    EXPECT_EQ(FindCodePageTables(c.codePage, &index), 0);
    EXPECT_EQ(index, c.index) << c.codePage;
  }
  // Without somewhere to store the index, the lookup fails with -1.
  EXPECT_EQ(FindCodePageTables(1252, nullptr), -1);
}

TEST(CodePageTablesTest, KnownCharactersReadThroughAnsi) {
  const struct {
    uint32_t codePage;
    uint8_t byte;
    char16_t expected;
  } cases[] = {
      {1252, 0x80, 0x20AC},
      {1252, 0x81, 0xFFFD},
      {1252, 0x85, 0x2026},
      {1252, 0xA0, 0x00A0},
      {1250, 0x8A, 0x0160},
      {1251, 0xC0, 0x0410},
      {1253, 0xAA, 0xFFFD},
      {1254, 0xD0, 0x011E},
      {1255, 0xE0, 0x05D0},
      {1256, 0x81, 0x067E},
      {1257, 0xA1, 0xFFFD},
      {1258, 0xDE, 0x0303},
      {437, 0x80, 0x00C7},
      {437, 0xFF, 0x00A0},
      {720, 0x80, 0xFFFD},
      {720, 0x91, 0x0651},
      {737, 0x80, 0x0391},
      {775, 0x80, 0x0106},
      {850, 0xD5, 0x0131},
      {852, 0x80, 0x00C7},
      {855, 0x80, 0x0452},
      {857, 0xD5, 0xFFFD},
      {858, 0xD5, 0x20AC},
      {862, 0x80, 0x05D0},
      {866, 0x80, 0x0410},
      {874, 0xA1, 0x0E01},
      {874, 0xDB, 0xFFFD},
      {10000, 0x80, 0x00C4},
      {10000, 0xF0, 0xF8FF},
      {20866, 0xC1, 0x0430},
      {21866, 0xA4, 0x0454},
      // Not among the tables: the table of 1252.
      {932, 0x80, 0x20AC},
  };
  for (const auto& c : cases) {
    // A one-byte source makes ReadChar decode exactly one byte through the table chosen for the
    // code page. U+FFFD marks bytes that the code page leaves undefined.
    Source source(std::string(1, static_cast<char>(c.byte)), Ansi, c.codePage);
    EXPECT_EQ(ReadChar(&source.text), c.expected)
        << c.codePage << " byte " << std::hex << int{c.byte};
  }
}

TEST(CodePageTablesTest, NoTableYieldsAControlCharacter) {
  // The tables hold only the upper half: entry b stands for byte 0x80 + b. No entry may map below
  // U+00A0 except to U+FFFD, so no upper byte can decode to a C1 control such as U+0085, which
  // would end a line in ReadLine.
  for (int t = 0; t < kAnsiTableCount; ++t) {
    for (int b = 0; b < 128; ++b) {
      const char16_t c = AnsiCodePageTables[t][b];
      EXPECT_FALSE(c < 0xA0 && c != 0xFFFD) << AnsiCodePages[t] << " byte " << 0x80 + b;
    }
  }
}

TEST(CodePageTablesTest, CommittedSourceMatchesTheGenerator) {
  const std::string script = testing_support::SourceDir() + "/tools/gen_codepage_tables.py";
  // Runs the generator with the interpreter named by the PYTHON3 macro and compares its whole
  // standard output, byte for byte, with the checked-in table source. A nonzero pclose status
  // means the script itself failed.
  FILE* pipe = popen((std::string(PYTHON3) + " " + script).c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string generated;
  char chunk[4096];
  // fread returns 0 at the end of the pipe's output, which ends the loop.
  for (size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) generated.append(chunk, n);
  ASSERT_EQ(pclose(pipe), 0);
  EXPECT_EQ(generated, testing_support::ReadFile(testing_support::SourceDir() +
                                                 "/src/input/codepage_tables.cc"));
}

// DecodeUtf8Sequence reads from the lead byte and returns the value or -1. Surrogates, overlong
// forms and values up to 0x1FFFFF pass as values. Only lone continuation bytes, lead bytes from F8
// up and continuation bytes outside 80..BF give -1.
TEST(DecodeUtf8SequenceTest, ValuesAndRejections) {
  const struct {
    std::string bytes;
    int32_t expected;
  } cases[] = {
      {"A", 0x41},
      {"\x7F", 0x7F},
      {"\xC3\xA9", 0xE9},
      {"\xDF\xBF", 0x7FF},
      {"\xE2\x82\xAC", 0x20AC},
      {"\xEF\xBF\xBF", 0xFFFF},
      {"\xED\xA0\x80", 0xD800},  // surrogates are left to the caller
      {"\xF0\x9F\x98\x80", 0x1F600},
      {"\xF4\x90\x80\x80", 0x110000},
      {"\xF7\xBF\xBF\xBF", 0x1FFFFF},
      {"\xC0\x80"s, 0},  // overlong forms give their value
      {"\xE0\x80\x8A", 0x0A},
      {"\x80", -1},
      {"\xBF", -1},
      {"\xF8\x80\x80\x80\x80", -1},
      {"\xFF", -1},
      {"\xC3\x41", -1},
      {"\xC3\xC3", -1},
      {"\xE2\x82\x41", -1},
      {"\xF0\x9F\x98\x41", -1},
  };
  for (const auto& c : cases) {
    // An exact-size vector lets a read past the sequence show up in the sanitizer build.
    const std::vector<uint8_t> bytes(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(DecodeUtf8Sequence(bytes.data()), c.expected) << testing::PrintToString(c.bytes);
  }
}

// In this reading, four-byte UTF-8, surrogates and overlong forms each give one U+FFFD. UTF-16
// pairs stay as two units. A UTF-32 value above U+FFFF becomes U+FFFD, though a lone 0xD800
// passes. An incomplete trailing unit counts as the end: "utf32 incomplete" stops at byte 8,
// leaving "CDE" unread.
TEST(ReadCharTest, DecodesEachEncodingUpToTheEnd) {
  const struct {
    const char* name;
    std::string bytes;
    int32_t encoding;
    std::vector<int32_t> chars;
    uint32_t endPosition;
  } cases[] = {
      {"utf16le", Utf16(u"Az\u20AC"), Utf16Le, {0x41, 0x7A, 0x20AC}, 6},
      {"utf16be", Utf16(u"Az\u20AC", true), Utf16Be, {0x41, 0x7A, 0x20AC}, 6},
      {"utf16 odd size", Utf16(u"AB") + "C", Utf16Le, {0x41, 0x42}, 4},
      {"utf16 pair", Utf16(u"\U0001F600"), Utf16Le, {0xD83D, 0xDE00}, 4},
      {"utf16 nul", Utf16(u"a\0b"s), Utf16Le, {0x61, 0, 0x62}, 6},
      {"utf8 mixed", "a\xC3\xA9\xE2\x82\xAC", Utf8, {0x61, 0xE9, 0x20AC}, 6},
      {"utf8 4-byte", "\xF0\x9F\x98\x80z", Utf8, {0xFFFD, 0x7A}, 5},
      {"utf8 surrogate", "\xED\xA0\x80z", Utf8, {0xFFFD, 0x7A}, 4},
      // An overlong form is no character, whatever value it spells.
      {"utf8 overlong nul", "\xC0\x80z", Utf8, {0xFFFD, 0x7A}, 3},
      {"utf8 overlong <", "\xC0\xBCz", Utf8, {0xFFFD, 0x7A}, 3},
      {"utf8 overlong euro", "\xF0\x82\x82\xAC", Utf8, {0xFFFD}, 4},
      {"utf8 lone continuation", "\xA9z", Utf8, {0xFFFD, 0x7A}, 2},
      {"utf8 bad continuation", "\xC3z", Utf8, {0xFFFD, 0x7A}, 2},
      {"utf8 f8", "\xF8\x88\x80\x80\x80", Utf8, {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}, 5},
      {"utf32le", Utf32(U"A\U0001F600\xD800"), Utf32Le, {0x41, 0xFFFD, 0xD800}, 12},
      {"utf32be", Utf32(U"A\U0001F600\xD800", true), Utf32Be, {0x41, 0xFFFD, 0xD800}, 12},
      {"utf32 top bit", "\xFF\xFF\xFF\xFF", Utf32Le, {0xFFFD}, 4},
      {"utf32 incomplete", Utf32(U"AB") + "CDE", Utf32Le, {0x41, 0x42}, 8},
      {"ansi", "a\x80\x81\0"s, Ansi, {0x61, 0x20AC, 0xFFFD, 0}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Source source(c.bytes, c.encoding);
    std::vector<int32_t> chars;
    // Every character is peeked first, so the loop checks both that peeking leaves the position
    // alone and that it agrees with the read that follows.
    for (;;) {
      const uint32_t before = source.text.position;
      const int32_t peeked = PeekChar(&source.text);
      EXPECT_EQ(source.text.position, before) << "peeking does not move";
      if (peeked == -1) break;
      chars.push_back(ReadChar(&source.text));
      EXPECT_EQ(chars.back(), peeked) << "at byte " << before;
    }
    EXPECT_EQ(chars, c.chars);
    EXPECT_EQ(source.text.position, c.endPosition);
    // At the end, ReadChar keeps returning -1 without moving the position.
    EXPECT_EQ(ReadChar(&source.text), -1);
    EXPECT_EQ(source.text.position, c.endPosition) << "the end does not move";
  }
}

// Peek and read differ on a truncated sequence. PeekChar reports the end at position 1, while
// ReadChar takes one byte per U+FFFD, moving through 2 to 3; a peek at the lone 0x82 already
// yields U+FFFD.
TEST(PeekCharTest, CutOffUtf8SequenceIsTheEnd) {
  Source source("a\xE2\x82", Utf8);
  EXPECT_EQ(ReadChar(&source.text), 'a');
  EXPECT_EQ(PeekChar(&source.text), -1);
  EXPECT_EQ(source.text.position, 1u);
  // Reading takes the cut-off sequence one byte at a time.
  EXPECT_EQ(ReadChar(&source.text), 0xFFFD);
  EXPECT_EQ(source.text.position, 2u);
  EXPECT_EQ(PeekChar(&source.text), 0xFFFD);
  EXPECT_EQ(ReadChar(&source.text), 0xFFFD);
  EXPECT_EQ(ReadChar(&source.text), -1);
  EXPECT_EQ(source.text.position, 3u);
}

TEST(ReadCharTest, NullOrExhaustedSourceGivesMinusOne) {
  // The buffer starts with 'x' so that the check below shows ReadLine clearing it even when given
  // no source.
  char16_t buffer[kLineCapacity] = {u'x'};
  EXPECT_EQ(ReadChar(nullptr), -1);
  EXPECT_EQ(PeekChar(nullptr), -1);
  EXPECT_EQ(ReadLine(nullptr, buffer), -1);
  EXPECT_EQ(buffer[0], 0);
  Source source("ab", Utf8);
  EXPECT_EQ(ReadLine(&source.text, nullptr), -1);
  // A position past size must read as the end rather than index the bytes.
  source.text.position = 5;  // beyond the end, as a careless caller might set it
  EXPECT_EQ(ReadChar(&source.text), -1);
  EXPECT_EQ(PeekChar(&source.text), -1);
  EXPECT_EQ(ReadLine(&source.text, buffer), -1);
}

// CR, LF, NUL and a decoded U+0085 end a line. Lines holding only white space, such as NBSP,
// U+3000 or U+2003, are dropped unless they are the last. U+FFFD and control characters count as
// content.
TEST(ReadLineTest, SplitsAtTerminatorsAndSkipsBlankLines) {
  const struct {
    const char* name;
    std::string bytes;
    int32_t encoding;
    std::vector<std::u16string> lines;
  } cases[] = {
      {"blank lines", "a\r\n\r\n  \r\nb", Utf8, {u"a", u"b"}},
      {"lf cr is one end", "x\n\r y", Utf8, {u"x", u" y"}},
      {"cr cr", "a\r\rb", Utf8, {u"a", u"b"}},
      {"nel", "a\xC2\x85z", Utf8, {u"a", u"z"}},
      {"0x85 in 1252 is not nel", "a\x85z", Ansi, {u"a\u2026z"}},
      {"nul", "a\0b"s, Ansi, {u"a", u"b"}},
      {"overlong nul is no terminator", "a\xC0\x80z", Utf8, {u"a\uFFFDz"}},
      {"overlong lf is no terminator", "a\xC0\x8Az", Utf8, {u"a\uFFFDz"}},
      {"white space kept inside", " \ta b\t ", Utf8, {u" \ta b\t "}},
      {"last line blank", "a\n  ", Utf8, {u"a", u"  "}},
      {"ends in cr lf", "a\r\n", Utf8, {u"a"}},
      {"only ends", "\r\n\n\r\0"s, Utf8, {}},
      {"empty", "", Utf8, {}},
      {"blank kinds", " \t\v\f\n\xC2\xA0\n\xE3\x80\x80\n\xE2\x80\x83\n x", Utf8, {u" x"}},
      {"nbsp in 1252", "\xA0\n\x7F", Ansi, {u"\x7F"}},
      {"replacement is not blank", " \xFF ", Utf8, {u" \uFFFD "}},
      {"control is not blank", "\x01", Utf8, {u"\x01"}},
      {"utf8 text", "caf\xC3\xA9\r\n\xE2\x82\xAC", Utf8, {u"caf\u00E9", u"\u20AC"}},
      {"4-byte utf8", "\xF0\x9F\x98\x80", Utf8, {u"\uFFFD"}},
      {"utf16le", Utf16(u"a\r\n\r\n  \r\nb"), Utf16Le, {u"a", u"b"}},
      {"utf16be",
       Utf16(u"a\x85  \x85"
             u"b",
             true),
       Utf16Be,
       {u"a", u"b"}},
      {"utf16 pair", Utf16(u"\U0001F600\n"), Utf16Le, {u"\U0001F600"}},
      {"utf16 odd size", Utf16(u"ab") + "c", Utf16Le, {u"ab"}},
      {"utf32le", Utf32(U"a\n\u3000\nb"), Utf32Le, {u"a", u"b"}},
      {"utf32be", Utf32(U"a\r\nb", true), Utf32Be, {u"a", u"b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Source source(c.bytes, c.encoding);
    EXPECT_EQ(ReadLines(&source.text), c.lines);
  }
}

// CR LF and LF CR are consumed as one end, so "a\r\nb" stops at byte 3. CR CR and LF LF end two
// lines, and the empty second one is dropped. NEL and NUL never pair. Positions count bytes, so
// the UTF-16 "a\r\n" ends at byte 6.
TEST(ReadLineTest, PairedTerminatorsAreConsumedTogether) {
  const struct {
    const char* name;
    std::string bytes;
    int32_t encoding;
    uint32_t position;  // after the first line
  } cases[] = {
      {"cr lf", "a\r\nb", Utf8, 3},
      {"lf cr", "a\n\rb", Utf8, 3},
      {"cr cr", "a\r\rb", Utf8, 2},
      {"lf lf", "a\n\nb", Utf8, 2},
      {"cr then overlong lf", "a\r\xE0\x80\x8Az", Utf8, 2},
      {"nel alone", "a\xC2\x85\nb", Utf8, 3},
      {"nul alone", "a\0\nb"s, Ansi, 2},
      {"cr at the end", "a\r", Utf8, 2},
      {"cr then cut-off utf8", "a\r\xC2", Utf8, 2},
      {"utf16 cr lf", Utf16(u"a\r\nb"), Utf16Le, 6},
      {"utf16 cr then odd byte", Utf16(u"a\r") + "\n", Utf16Le, 4},
      {"utf32 lf cr", Utf32(U"a\n\rb", true), Utf32Be, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Source source(c.bytes, c.encoding);
    char16_t buffer[kLineCapacity];
    ASSERT_EQ(ReadLine(&source.text, buffer), 0);
    EXPECT_EQ(std::u16string(buffer), u"a");
    EXPECT_EQ(source.text.position, c.position);
  }
}

// A line keeps its first 8191 units, and the rest up to its terminator is read and discarded.
// Whether the line is blank is judged on all of it, so 9000 spaces followed by "z" still keep 8191
// spaces.
TEST(ReadLineTest, LongLinesAreCutAndTheRestSkipped) {
  const std::string x10000(10000, 'x'), spaces9000(9000, ' ');
  std::string e9000;
  // 9000 two-byte sequences make 18000 bytes that decode to 9000 é, cut at 8191.
  for (int i = 0; i < 9000; ++i) e9000 += "\xC3\xA9";
  const struct {
    const char* name;
    std::string bytes;
    int32_t encoding;
    std::vector<std::u16string> lines;
  } cases[] = {
      {"exactly full", std::string(8191, 'x') + "\nn", Utf8, {std::u16string(8191, u'x'), u"n"}},
      {"one over", std::string(8192, 'x') + "\nn", Utf8, {std::u16string(8191, u'x'), u"n"}},
      {"ascii", x10000 + "\r\nnext", Utf8, {std::u16string(8191, u'x'), u"next"}},
      {"ansi", x10000 + "\r\nnext", Ansi, {std::u16string(8191, u'x'), u"next"}},
      {"cut, then more to pass over",
       x10000 + "\xC3\xA9" + x10000 + "\0"s + x10000 + "\rnext",
       Utf8,
       {std::u16string(8191, u'x'), std::u16string(8191, u'x'), u"next"}},
      {"two-byte utf8", e9000 + "\nnext", Utf8, {std::u16string(8191, u'\u00E9'), u"next"}},
      {"utf16",
       Utf16(std::u16string(10000, u'x') + u"\nnext"),
       Utf16Le,
       {std::u16string(8191, u'x'), u"next"}},
      // A character beyond the cut still makes the line non-blank.
      {"blank until past the cut",
       spaces9000 + "z\nnext",
       Utf8,
       {std::u16string(8191, u' '), u"next"}},
      {"blank throughout", spaces9000 + "\nnext", Ansi, {u"next"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Source source(c.bytes, c.encoding);
    EXPECT_EQ(ReadLines(&source.text), c.lines);
  }
}

TEST(ReadLineTest, PositionCanBeSetBackToReadAgain) {
  Source source("first\nsecond\n", Utf8);
  char16_t buffer[kLineCapacity];
  // The position is a plain field, so storing an earlier value makes ReadLine read the same bytes
  // again.
  const uint32_t start = source.text.position;
  ASSERT_EQ(ReadLine(&source.text, buffer), 0);
  source.text.position = start;
  ASSERT_EQ(ReadLine(&source.text, buffer), 0);
  EXPECT_EQ(std::u16string(buffer), u"first");
}

// ReadLine has its own loops for speed; over noisy input it must give what
// the plain reading through ReadChar and PeekChar gives.
std::vector<std::u16string> LinesThroughReadChar(SourceText* text) {
  std::vector<std::u16string> lines;
  for (;;) {
    std::u16string line;
    bool nonBlank = false;
    int32_t c;
    // The condition is "> 0" rather than "!= -1" so that NUL, read as 0, ends a line just as the
    // end of input does.
    while ((c = ReadChar(text)) > 0 && c != '\r' && c != '\n' && c != 0x85) {
      nonBlank |= !IsWhiteSpace(static_cast<char32_t>(c));
      if (line.size() < kLineCapacity - 1) line += static_cast<char16_t>(c);
    }
    // At most one paired terminator is swallowed, matching ReadLine's CR LF and LF CR handling.
    // NEL and NUL take no partner.
    if (c == '\r' && PeekChar(text) == '\n') ReadChar(text);
    if (c == '\n' && PeekChar(text) == '\r') ReadChar(text);
    // At the end, a nonempty last line is kept even when blank, as in the "last line blank" case;
    // earlier lines need nonBlank.
    if (c == -1) {
      if (!line.empty()) lines.push_back(line);
      return lines;
    }
    if (nonBlank) lines.push_back(line);
  }
}

TEST(ReadLineTest, AgreesWithReadingCharacterByCharacter) {
  const std::string pieces[] = {
      "a",        "Z",           " ",        "\t",           "\r",
      "\n",       "\r\n",        "\n\r",     "\0"s,          "\x7F",
      "\x85",     "\xA0",        "\xC2\x85", "\xC2\xA0",     "\xE3\x80\x80",
      "\xC3",     "\xA9",        "\xFF",     "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
      "\xC0\x8A", "\xED\xA0\x80"};
  const int32_t encodings[] = {Ansi, Utf8, Utf16Le, Utf16Be, Utf32Le, Utf32Be};
  // The fixed seed repeats the same 300 inputs on every run. About one piece in 50 is preceded by
  // a run of 8190 to 8193 letters or spaces, straddling the cut at 8191.
  std::mt19937 random(12345);
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    const int count = static_cast<int>(random() % 60);
    for (int i = 0; i < count; ++i) {
      if (random() % 50 == 0) {  // a line near the cut, of letters or of blanks
        const size_t length = 8190 + random() % 4;
        bytes += std::string(length, random() % 2 ? 'w' : ' ');
      }
      bytes += pieces[random() % std::size(pieces)];
    }
    for (int32_t encoding : encodings) {
      SCOPED_TRACE(testing::Message() << "round " << round << " encoding " << encoding);
      // The same bytes are reread in all six encodings, so the pieces form arbitrary UTF-16 and
      // UTF-32 units and odd trailing bytes. Both sources share the randomly chosen code page, and
      // comparing final positions checks that ReadLine stops where the reference does.
      Source byLine(bytes, encoding, random() % 2 ? 1252 : 866);
      Source byChar(bytes, encoding, byLine.text.ansiCodePage);
      ASSERT_EQ(ReadLines(&byLine.text), LinesThroughReadChar(&byChar.text));
      EXPECT_EQ(byLine.text.position, byChar.text.position);
    }
  }
}

}  // namespace
