#include "input/encoding_detection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/processor.h"
#include "input/source_text.h"
#include "input/text_decoding.h"

using namespace std::string_literals;

namespace {

// An in-memory source whose bytes sit in a block of exactly their size.
struct Source {
  explicit Source(std::string_view raw, uint32_t codePage = 1252) : bytes(raw.begin(), raw.end()) {
    text.data = bytes.data();
    text.size = static_cast<uint32_t>(bytes.size());
    text.ansiCodePage = codePage;
    text.replacement = 0xFFFD;
    FindCodePageTables(codePage, &text.ansiTable);
  }
  Source(const Source&) = delete;

  std::vector<uint8_t> bytes;
  SourceText text{};
};

// ASCII text as UTF-16 or UTF-32 bytes: each character followed (little
// endian) or preceded (big endian) by its zero bytes.
std::string Widen(std::string_view ascii, int width, bool bigEndian = false) {
  std::string out;
  for (char c : ascii) {
    if (bigEndian) out.append(width - 1, '\0');
    out += c;
    if (!bigEndian) out.append(width - 1, '\0');
  }
  return out;
}

std::string Repeat(std::string_view piece, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Byte pairs: a space at an even offset with a NUL after it, a NUL at an even
// offset with a space after it, and pairs of letters.
std::string Pairs(int spaceEvenNulOdd, int nulEvenSpaceOdd, int letters) {
  return Repeat(" \0"s, spaceEvenNulOdd) + Repeat("\0 "s, nulEvenSpaceOdd) + Repeat("xx", letters);
}

TEST(DetectTextEncodingTest, ChoosesEncodingAndMark) {
  const struct {
    const char* name;
    std::string bytes;
    uint32_t codePage;
    int32_t encoding;
    uint32_t bomLength;
  } cases[] = {
      // Byte-order marks.
      {"utf16le mark", "\xFF\xFE" + Widen("ab", 2), 1252, Utf16Le, 2},
      {"utf16be mark", "\xFE\xFF" + Widen("ab", 2, true), 1252, Utf16Be, 2},
      {"utf8 mark", "\xEF\xBB\xBFxy", 1252, Utf8, 3},
      {"utf8 mark alone", "\xEF\xBB\xBF", 1252, Utf8, 3},
      {"utf32le mark", "\xFF\xFE\0\0"s + Widen("ab", 4), 1252, Utf32Le, 4},
      {"utf32be mark", "\0\0\xFE\xFF"s + Widen("ab", 4, true), 1252, Utf32Be, 4},
      {"utf32le mark alone", "\xFF\xFE\0\0"s, 1252, Utf32Le, 4},
      {"utf16le mark, one char", "\xFF\xFEZ\0"s, 1252, Utf16Le, 2},
      // UTF-32 and UTF-16 by where the zero bytes fall.
      {"utf32le", Widen("color0 = #000000", 4), 1252, Utf32Le, 0},
      {"utf32be", Widen("color0 = #000000", 4, true), 1252, Utf32Be, 0},
      // Big-endian UTF-32 counts only units with bits in 0xE0FF: control
      // characters do not vouch for it.
      {"utf32be of control characters", Widen("\n\n\na", 4, true), 1252, Utf16Be, 0},
      {"short utf16le", Widen("abcdefghij", 2), 1252, Utf16Le, 0},
      {"short utf16be", Widen("abcdefghij", 2, true), 1252, Utf16Be, 0},
      {"utf16le with spaces", Widen(Repeat("ab cd ", 17), 2), 1252, Utf16Le, 0},
      {"utf16be with spaces", Widen(Repeat("ab cd ", 17), 2, true), 1252, Utf16Be, 0},
      {"utf16le of 32 bytes without spaces", Widen(Repeat("abcd", 4), 2), 1252, Utf16Le, 0},
      {"utf16le of 40 bytes without spaces", Widen(Repeat("abcd", 5), 2), 1252, Ansi, 0},
      {"ratio 3 at 128 bytes", Pairs(3, 1, 60), 1252, Utf16Le, 0},
      {"ratio 3 above 128 bytes", Pairs(3, 1, 61), 1252, Ansi, 0},
      {"ratio 5 above 128 bytes", Pairs(5, 1, 61), 1252, Utf16Le, 0},
      // UTF-8 by structure.
      {"ascii", "color0 = #000000\r\n", 1252, Ansi, 0},
      {"one two-byte sequence", "caf\xC3\xA9", 1252, Utf8, 0},
      {"latin-1 letter", "caf\xE9 noir", 1252, Ansi, 0},
      {"lone continuation", "ab\x80", 1252, Ansi, 0},
      {"f8 byte", "\xC3\xA9\xF8", 1252, Ansi, 0},
      {"four-byte sequence", "\xF0\x9F\x98\x80", 1252, Utf8, 0},
      {"overlong and too high pass", "\xC0\x80\xF7\xBF\xBF\xBF", 1252, Utf8, 0},
      {"cut off at the end", "ab\xE2\x82", 1252, Utf8, 0},
      {"one byte", "\xC3", 1252, Ansi, 0},
      {"one ascii byte", "a", 1252, Ansi, 0},
      // The system code page is UTF-8: what is not UTF-16 or UTF-32 is UTF-8.
      {"65001 invalid", "caf\xE9 noir", 65001, Utf8, 0},
      {"65001 ascii", "a", 65001, Utf8, 0},
      {"65001 mark", "\xEF\xBB\xBFz", 65001, Utf8, 3},
      {"65001 utf16", "\xFF\xFEz\0"s, 65001, Utf16Le, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Source source(c.bytes, c.codePage);
    EXPECT_EQ(DetectTextEncoding(&source.text), c.encoding);
    EXPECT_EQ(source.text.encoding, c.encoding);
    EXPECT_EQ(source.text.bomLength, c.bomLength);
    EXPECT_EQ(source.text.position, c.bomLength);
  }
}

TEST(DetectTextEncodingTest, OnlyTheBoundedPrefixCounts) {
  const std::string utf16Start = Widen(Repeat("ab cd ", 65536 / 6 + 1), 2).substr(0, 131072);
  const std::string ascii262143(262143, 'a');
  const struct {
    const char* name;
    std::string bytes;
    int32_t encoding;
  } cases[] = {
      // The threshold counts the whole text, the count stops at 65,536 units.
      {"utf32 of 174,764 bytes", Widen(Repeat("a", 174764 / 4), 4), Utf32Le},
      {"utf32 of 174,768 bytes", Widen(Repeat("a", 174768 / 4), 4), Ansi},
      {"utf16 start, odd spaces after", utf16Start + Repeat("a ", 200000), Utf16Le},
      {"utf8 lead beyond the prefix", ascii262143 + "a\xC3\xA9", Ansi},
      {"utf8 cut off by the prefix", ascii262143 + "\xE2\x82\xAC", Utf8},
      {"invalid beyond the prefix", "\xC3\xA9" + ascii262143 + "\xFF", Utf8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Source source(c.bytes);
    EXPECT_EQ(DetectTextEncoding(&source.text), c.encoding);
  }
}

// The decision the single tests make one after the other, in their order.
int32_t DecidedByEachTest(SourceText* text) {
  int32_t encoding = DetectUtf32(text);
  if (encoding == 0) encoding = DetectUtf16(text);
  if (encoding == 0 && text->ansiCodePage == 65001) {
    encoding = Utf8;
    const bool marked = text->size >= 3 && std::memcmp(text->data, "\xEF\xBB\xBF", 3) == 0;
    text->bomLength = marked ? 3 : 0;
  }
  if (encoding == 0) encoding = DetectUtf8(text);
  return encoding;
}

// Plain ASCII is decided by one pass, in a wide and a baseline form; every
// other text by the single tests. A NUL or a byte above 0x7F anywhere in the
// prefix, at any offset within or at the edge of a block, gives what the
// single tests give.
TEST(DetectTextEncodingTest, PlainAsciiPassAgreesWithTheSingleTests) {
  // A lone lead byte at the end makes UTF-8 of a text that is cut off.
  const std::string inserts[] = {"\0"s,  "\x7F", "\x80",     "\xC3\xA9",    "\xC3",
                                 "\xFF", "\x01", "\xFF\xFE", "\xEF\xBB\xBF"};
  std::vector<std::string> texts;
  for (size_t length = 0; length <= 300; length += length < 140 ? 1 : 23) {
    const std::string plain = Repeat("<key>Ansi 0 Color</key>\r\n\t ", 12).substr(0, length);
    texts.push_back(plain);
    // Every place in short texts; in longer ones every seventh and the end.
    for (size_t at = 0; at <= length;
         at = at == length ? at + 1 : std::min(at + (length < 70 ? 1 : 7), length))
      for (const std::string& insert : inserts)
        texts.push_back(plain.substr(0, at) + insert + plain.substr(at));
  }
  // The edge of the prefix: a byte just inside and just beyond it.
  const std::string prefix(262144, 'a');
  for (size_t at : {size_t{131071}, size_t{131072}, size_t{262143}, size_t{262144}})
    for (const std::string& insert : {"\0"s, "\xC3\xA9"s, "\xE9"s}) {
      std::string text = prefix + "tail";
      text.replace(at, insert.size(), insert);
      texts.push_back(text);
    }
  for (bool baseline : {false, true}) {
    processor::UseBaselineOnly(baseline);
    for (const std::string& bytes : texts) {
      for (uint32_t codePage : {1252u, 65001u}) {
        Source expected(bytes, codePage), actual(bytes, codePage);
        const int32_t encoding = DecidedByEachTest(&expected.text);
        ASSERT_EQ(DetectTextEncoding(&actual.text), encoding)
            << "baseline " << baseline << ", code page " << codePage << ", size " << bytes.size()
            << ": " << bytes.substr(0, 80);
        ASSERT_EQ(actual.text.bomLength, expected.text.bomLength) << bytes.substr(0, 80);
      }
    }
  }
  processor::UseBaselineOnly(false);
}

TEST(DetectTextEncodingTest, ReadingStartsAfterTheMark) {
  Source utf16("\xFF\xFEZ\0\n\0"s);
  ASSERT_EQ(DetectTextEncoding(&utf16.text), Utf16Le);
  EXPECT_EQ(ReadChar(&utf16.text), 'Z');

  Source markOnly("\xEF\xBB\xBF");
  ASSERT_EQ(DetectTextEncoding(&markOnly.text), Utf8);
  char16_t line[kLineCapacity];
  EXPECT_EQ(ReadLine(&markOnly.text, line), -1);

  Source alreadyFurther("\xEF\xBB\xBFxyz");
  alreadyFurther.text.position = 5;
  DetectTextEncoding(&alreadyFurther.text);
  EXPECT_EQ(alreadyFurther.text.position, 5u);
}

TEST(DetectTextEncodingTest, SingleTestsLeavePositionAndReportOnlyTheirOwn) {
  Source utf16("\xFF\xFEz\0"s);
  EXPECT_EQ(DetectUtf32(&utf16.text), 0);
  EXPECT_EQ(DetectUtf8(&utf16.text), 0);
  EXPECT_EQ(utf16.text.bomLength, 0u);
  EXPECT_EQ(DetectUtf16(&utf16.text), Utf16Le);
  EXPECT_EQ(utf16.text.bomLength, 2u);
  EXPECT_EQ(utf16.text.position, 0u);

  Source utf8("\xEF\xBB\xBFxy");
  EXPECT_EQ(DetectUtf8(&utf8.text), Utf8);
  EXPECT_EQ(utf8.text.bomLength, 3u);
  EXPECT_EQ(utf8.text.position, 0u);

  SourceText empty{};
  EXPECT_EQ(DetectTextEncoding(nullptr), 0);
  EXPECT_EQ(DetectUtf32(nullptr), 0);
  EXPECT_EQ(DetectUtf16(&empty), 0);
  EXPECT_EQ(DetectUtf8(&empty), 0);
  empty.ansiCodePage = 65001;
  EXPECT_EQ(DetectTextEncoding(&empty), Utf8);  // no bytes to look at
}

}  // namespace
