/*
 * Tests for SplitArguments, which splits a command line into the global table ArgValues,
 * ArgLengths and ArgCount, with the texts stored in ArgBuffer. One table-driven test walks the
 * splitting rules for several flag words. The others check where arguments lie in the buffer, that
 * a null text changes nothing, the buffer's limit with its error message, and the table's limit of
 * 1024 entries. Each test reads the table right after its own call, since the next call overwrites
 * it.
 */
#include "base/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/utf.h"
#include "tests/test_support.h"

namespace {

// The flag word of the tests that split one command line each: white-space separators plus switch
// handling.
constexpr SplitFlags kSwitchesAndBlanks = SplitFlags::kWhiteSpace | SplitFlags::kSwitches;

class ArgumentsTest : public testing_support::WorldTest {
 protected:
  // The arguments as UTF-8, an empty argument as "<empty>".
  std::vector<std::string> Split(uint32_t flags, const std::u16string& text) {
    // SplitArguments returns the count and fills the global table, which the loop reads back entry
    // by entry.
    int count = SplitArguments(static_cast<SplitFlags>(flags), text.c_str());
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) {
      // An empty argument is stored as a null value with length 0, not as an empty string.
      if (ArgValues[i] == nullptr) {
        EXPECT_EQ(ArgLengths[i], 0);
        args.push_back("<empty>");
      } else {
        std::u16string value(ArgValues[i]);
        // Each stored length must match the length of the NUL-terminated text.
        EXPECT_EQ(static_cast<int>(value.size()), ArgLengths[i]);
        args.push_back(utf::ToUtf8(value));
      }
    }
    return args;
  }
};

struct SplitCase {
  uint32_t flags;
  std::u16string text;
  std::vector<std::string> expected;
};

TEST_F(ArgumentsTest, SplitsByTheRulesOfEachFlagWord) {
  // Each row gives a flag word, a command line and the arguments expected. Rows with 5 cover
  // slashes, colons, commas and quotes, rows with 0x82 cover comma fields, empty fields and
  // upper-casing, and the 0x87 row mixes both with letters outside ASCII. For example,
  // "\"a,b\",\"\",c" under 0x82 gives A,B, then <empty> for the empty quotes, then C.
  const SplitCase cases[] = {
      {5, u"/c1:red /Q", {"/c1:red", "/Q"}},
      {5, u"/Q/V", {"/Q", "/V"}},
      {5, u"//", {"//"}},
      {5, u"/R:\"my file.ini\"", {"/R:my file.ini"}},
      {5, u"/R:https://host/a/b.itermcolors", {"/R:https://host/a/b.itermcolors"}},
      {5, u"/R:c:/dir/file.ini", {"/R:c:", "/dir", "/file.ini"}},
      {5, u"/R:\"c:/dir/file.ini\"", {"/R:c:/dir/file.ini"}},
      {5, u"   \t ", {}},
      {5, u"", {}},
      {5, u"/A/B/C", {"/A", "/B", "/C"}},
      {5, u"x/y/z", {"x/y/z"}},
      {5, u"/S:1://a/b", {"/S:1:", "//a", "/b"}},
      {5, u"a , b", {"a", ",", "b"}},
      {5, u"\"  quoted  \"", {"  quoted"}},
      {5, u"a\"b c\"d", {"ab cd"}},
      {0x82, u"3 , 2", {"3", "2"}},
      {0x82, u",2", {"<empty>", "2"}},
      {0x82, u"3,", {"3"}},
      {0x82, u"3,,4", {"3", "<empty>", "4"}},
      {0x82, u"abc", {"ABC"}},
      {0x82, u"3,\"4, 5\",6", {"3", "4, 5", "6"}},
      {0x82, u"a\tb", {"A\tB"}},
      {0, u"one two", {"one", "two"}},  // neither separator bit: white space
      // Between quotes a run of text is taken at once; the colon of a web
      // address still counts, and so does the end of the quotes.
      {5, u"/R:\"http://h/a\"/b /V", {"/R:http://h/a/b", "/V"}},
      {5, u"/R:\"c:/a b\"/b", {"/R:c:/a b", "/b"}},
      {5, u"\"x://y\"/z", {"x://y/z"}},
      {5, u"\"1://y\"/z", {"1://y/z"}},
      {5, u"/R:\"1://h/a\"/b", {"/R:1://h/a", "/b"}},
      {5, u"\"a:/b:c\"", {"a:/b:c"}},
      {5, u"\" \t a, b/ \"c", {" \t a, b/ c"}},
      {0x87, u"/r:\"caf\u00e9 \u00ff/x\"/q", {"/R:CAF\u00c9 \u0178/X", "/Q"}},
      {0x82, u"\"a,b\",\"\",c", {"A,B", "<empty>", "C"}},
      {0x82, u"\"a\"\"b\"", {"AB"}},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(Split(c.flags, c.text), c.expected) << utf::ToUtf8(c.text);
    // ArgCount must agree with the number of arguments read back.
    EXPECT_EQ(ArgCount, static_cast<int>(c.expected.size()));
  }
}

TEST_F(ArgumentsTest, ArgumentsLieOneAfterAnotherInTheBuffer) {
  ASSERT_EQ(SplitArguments(kSwitchesAndBlanks, u"ab cd"), 2);
  // "ab cd" is stored as a, b, NUL, c, d, NUL: the NUL at index 2 ends the first argument, the
  // second starts at index 3, and the entry after the last is null.
  EXPECT_EQ(ArgValues[0], &ArgBuffer[0]);
  EXPECT_EQ(ArgValues[1], &ArgBuffer[3]);
  EXPECT_EQ(ArgBuffer[2], 0);
  EXPECT_EQ(ArgValues[2], nullptr);
}

TEST_F(ArgumentsTest, NullTextLeavesTheTableAlone) {
  ASSERT_EQ(SplitArguments(kSwitchesAndBlanks, u"keep"), 1);
  // A null text returns -1 without touching the table, so the earlier split of "keep" survives.
  EXPECT_EQ(SplitArguments(kSwitchesAndBlanks, nullptr), -1);
  EXPECT_EQ(ArgCount, 1);
  EXPECT_EQ(std::u16string(ArgValues[0]), u"keep");
}

TEST_F(ArgumentsTest, BufferOverflowIsReportedAndEmptiesTheTable) {
  std::u16string text(8192, u'x');  // the last one would go into the buffer's last position
  // The table is emptied on overflow and the message reports b = 8191.
  EXPECT_EQ(SplitArguments(kSwitchesAndBlanks, text.c_str()), -1);
  EXPECT_EQ(ArgCount, 0);
  EXPECT_EQ(Err(), "Tinctor plugin: Buffer overflow: b = 8191, MAX_ARG_LEN = 8192 \r\n");

  ClearOutput();
  // 8191 units plus the NUL exactly fill the buffer, so nothing is reported.
  std::u16string fits(8191, u'x');
  EXPECT_EQ(SplitArguments(kSwitchesAndBlanks, fits.c_str()), 1);
  EXPECT_EQ(ArgLengths[0], 8191);
  EXPECT_EQ(Err(), "");

  // The same between quotes, where a run is taken at once.
  ClearOutput();
  std::u16string quoted = u"\"" + std::u16string(8192, u'x') + u"\"";
  EXPECT_EQ(SplitArguments(kSwitchesAndBlanks, quoted.c_str()), -1);
  EXPECT_EQ(Err(), "Tinctor plugin: Buffer overflow: b = 8191, MAX_ARG_LEN = 8192 \r\n");
  ClearOutput();
  // 8189 quoted blanks after "a " stay within the buffer, unlike the 8192 quoted characters above.
  std::u16string quotedFits = u"a \"" + std::u16string(8189, u' ') + u"\"";
  EXPECT_EQ(SplitArguments(kSwitchesAndBlanks, quotedFits.c_str()), 2);
  EXPECT_EQ(ArgValues[1], nullptr);  // blanks at the end go
  EXPECT_EQ(Err(), "");
}

TEST_F(ArgumentsTest, ArgumentsBeyondTheTableAreDroppedSilently) {
  std::u16string text;
  for (int i = 0; i < 1100; ++i) text += u"a ";
  // 1100 arguments are given but the table holds 1024; the rest are dropped without a message and
  // the count stops at 1024.
  EXPECT_EQ(SplitArguments(kSwitchesAndBlanks, text.c_str()), 1024);
  EXPECT_EQ(ArgCount, 1024);
  EXPECT_EQ(Err(), "");
}

}  // namespace
