// ZIRUROZ as a user types it: command lines through the vantor shell, with
// their exact output, errors and results.
#include "commands/ziruroz_command.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/paths.h"
#include "host/screen.h"
#include "platform/sim/world.h"
#include "platform/utf.h"
#include "tests/test_support.h"

namespace {

using testing_support::RunVantor;

// Output of a bare ziruroz on a fresh console: indexes 0 to 15, each index left-aligned in a
// two-character field and each line ended with CRLF.
const char kDefaultListing[] =
    "Color 0  :  #0c0c0c\r\nColor 1  :  #0037da\r\nColor 2  :  #13a10e\r\nColor 3  :  #3a96dd\r\n"
    "Color 4  :  #c50f1f\r\nColor 5  :  #881798\r\nColor 6  :  #c19c00\r\nColor 7  :  #cccccc\r\n"
    "Color 8  :  #767676\r\nColor 9  :  #3b78ff\r\nColor 10 :  #16c60c\r\nColor 11 :  #61d6d6\r\n"
    "Color 12 :  #e74856\r\nColor 13 :  #b4009e\r\nColor 14 :  #f9f1a5\r\nColor 15 :  #f2f2f2\r\n";

// Every message on the error stream starts with this prefix. LineCase.err holds only the text that
// follows it.
const char kPrefix[] = "Tinctor plugin: ";

struct LineCase {
  std::string line;
  int status;
  std::string out;
  std::string err;  // after the prefix; empty when nothing is expected
};

// A bad option gives status 1 and nothing on standard output. Where the message quotes the option,
// it shows it in upper case, so "/quiet" is reported as "/QUIET".
TEST(ZirurozCommandTest, OptionErrorsAndTheirMessages) {
  const LineCase cases[] = {
      {"ziruroz /BAD /?", 1, "", "Unknown option: \"/BAD\"\r\n"},
      {"ziruroz /quiet", 1, "", "Unknown option: \"/QUIET\"\r\n"},
      {"ziruroz colors.ini", 1, "", "Syntax error: \"COLORS.INI\"\r\n"},
      {"ziruroz /CLEAR", 1, "", "Bad index value: \"/CLEAR\"\r\n"},
      {"ziruroz /C16:red", 1, "", "Index must be 0 - 15: 16\r\n"},
      {"ziruroz /C3", 1, "", "Expected a colon or equals sign: \"/C3\"\r\n"},
      {"ziruroz /C3:", 1, "", "Missing color name:\"/C3:\"\r\n"},
      {"ziruroz /c3:nocolor", 1, "", "Bad color name: \"NOCOLOR\"\r\n"},
      {"ziruroz /K0:1,2,3;", 1, "", "Missing red value: \"/K0:1,2,3;\"\r\n"},
      {"ziruroz /K0:1,2", 1, "", "Expected a comma: \"/K0:1,2\"\r\n"},
      {"ziruroz /K0:1,2,256", 1, "", "Blue value must be 0 - 255: 256\r\n"},
      {"ziruroz /K0:300,2,3", 1, "", "Red value must be 0 - 255: 300\r\n"},
      {"ziruroz /K0:1,x,3", 1, "", "Missing green value: \"/K0:1,X,3\"\r\n"},
      {"ziruroz /K0:1,2,3x", 1, "", "Expected a semicolon: \"/K0:1,2,3X\"\r\n"},
      {"ziruroz /K0:99999999999,2,3", 1, "", "Bad red value: \"/K0:99999999999,2,3\"\r\n"},
      {"ziruroz /K16:1,2,3", 1, "", "Index must be 0 - 15: 16\r\n"},
      {"ziruroz /Fx", 1, "", "Bad format value: \"/Fx\"\r\n"},
      {"ziruroz /R:a.ini /D", 1, "", "Can\u2019t combine /R and /D\r\n"},
      {"ziruroz /D /R:a.ini", 1, "", "Can\u2019t combine /D and /R\r\n"},
      {"ziruroz /D /D", 1, "", "Can\u2019t combine /R and /D\r\n"},
      {"ziruroz /R:a.ini /r:b.ini", 1, "", "Can\u2019t read multiple /R:files: \"/R:B.INI\"\r\n"},
      {"ziruroz /R:", 1, "", "Missing filename: \"/R:\"\r\n"},
      {"ziruroz /Rx", 1, "", "Expected a colon or equals sign: \"/RX\"\r\n"},
      {"ziruroz /S:a.ini /s:b.ini", 1, "", "Can\u2019t save to multiple files: \"/S:B.INI\"\r\n"},
      {"ziruroz /SI:", 1, "", "Missing filename: \"/SI:\"\r\n"},
      {"ziruroz /Sq:x", 1, "", "Expected a colon or equals sign: \"/SQ:X\"\r\n"},
      {"ziruroz /Nname", 1, "", "Expected a colon or equals sign: \"/NNAME\"\r\n"},
  };
  for (const LineCase& c : cases) {
    auto result = RunVantor({"-c", c.line});
    EXPECT_EQ(result.status, c.status) << c.line;
    EXPECT_EQ(result.out, c.out) << c.line;
    // The prefix is added only when a message is expected. An empty err means the error stream
    // must be empty too.
    EXPECT_EQ(result.err, c.err.empty() ? "" : kPrefix + c.err) << c.line;
  }
}

TEST(ZirurozCommandTest, HelpAndVersion) {
  auto result = RunVantor({"-c", "ziruroz /Q /?"});
  EXPECT_EQ(result.status, 0);
  // rfind with position 0 can only match at the start, so comparing the result with 0 is a
  // starts-with test.
  EXPECT_EQ(result.out.rfind("Display or change the console ziruroz.\n\nZIRUROZ /Cn:", 0), 0u);
  EXPECT_EQ(result.out.find("0.87.4.1"), std::string::npos);
  result = RunVantor({"-c", "ziruroz /??"});
  EXPECT_NE(result.out.find("separated by commas.\n\r\n\t\t\t\tTinctor  0.87.4.1 (x86)\r\n"),
            std::string::npos);
}

// A bare ziruroz lists the defaults. A change prints nothing unless /V is given.
TEST(ZirurozCommandTest, ListingAndColorChanges) {
  auto result = RunVantor({"-c", "ziruroz"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, kDefaultListing);

  // A change lists nothing unless /V asks for it; the change shows in @ZIRUROZ.
  result = RunVantor({"-c", "ziruroz /C1:red"});
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.status, 0);
  // Each RunVantor call starts from the default colors, so the red set by the previous run doesn't
  // appear in this listing.
  result = RunVantor({"-c", "ziruroz /F:2"});
  EXPECT_EQ(result.out, kDefaultListing);

  // Each pair holds a command line and the output lines it must produce. "/c3:red,,blue" sets 3
  // and 5 and leaves 4 at its default, so an empty item skips an index. "/C15:red,blue" lists only
  // 15, because nothing follows index 15.
  const std::pair<std::string, std::string> lists[] = {
      {"ziruroz /c3:red,,blue /V",
       "Color 3  :  #ff0000\r\nColor 4  :  #c50f1f\r\nColor 5  :  #0000ff\r\n"},
      {"ziruroz /C15:red,blue /V", "Color 15 :  #ff0000\r\n"},
      {"ziruroz /C3:red; /V", "Color 3  :  #ff0000\r\n"},
      {"ziruroz /5:#f00 /V", "Color 5  :  #ff0000\r\n"},
      {"ziruroz /C0x0A:navy /V", "Color 10 :  #000080\r\n"},
      {"ziruroz /K0:0,0,0;255,255,255 /V", "Color 0  :  #000000\r\nColor 1  :  #ffffff\r\n"},
      {"ziruroz /D /C1:red /V", "Color 1  :  #ff0000\r\nColor 2  :  #009900\r\n"},
      {"ziruroz /C1:red /D /V", "Color 1  :  #ff0000\r\nColor 2  :  #009900\r\n"},
      {"ziruroz /D /F:2 /V",
       "Loaded 16 colors from \"defaults\".\r\nColor 12 :  Red\r\nColor 15 :  White\r\n"},
      {"ziruroz /Q /F4 /D", ""},
      {"ziruroz /F4 /D /V", "Color 4  :  153,0,0\r\n"},
  };
  for (const auto& [line, expected] : lists) {
    result = RunVantor({"-c", line});
    EXPECT_EQ(result.status, 0) << line;
    EXPECT_EQ(result.err, "") << line;
    std::string rest = expected;
    // The expected text is cut at each CRLF and every piece is searched for separately. Their
    // order and any extra output are not checked.
    while (!rest.empty()) {
      // Each piece keeps its CRLF, found position plus 2. This relies on every expected text
      // ending with CRLF.
      std::string one = rest.substr(0, rest.find("\r\n") + 2);
      EXPECT_NE(result.out.find(one), std::string::npos) << line << " lacks " << one;
      rest.erase(0, one.size());
    }
    // With an empty expectation the loop checks nothing, so an empty text instead requires the
    // whole output to be empty.
    if (expected.empty()) {
      EXPECT_EQ(result.out, "") << line;
    }
  }
}

// Options are all checked before anything changes: a later bad option cancels an earlier good
// change.
TEST(ZirurozCommandTest, OptionErrorLeavesTheConsoleUntouched) {
  // The bad option comes last; the color change before it must not happen.
  auto result = RunVantor({"-c", "ziruroz /C1:red /C2:nocolor"});
  EXPECT_EQ(result.status, 1);
  // Both lines go to one shell run, so the echo reads index 1 after the failed command and must
  // still see its default.
  result =
      RunVantor({"--noloadmsg", "1"}, "ziruroz /C1:red /C2:nocolor\necho %@ZIRUROZ[1]\n", false);
  EXPECT_NE(result.out.find("#0037da"), std::string::npos);
}

// A hidden console window brings a warning after the change, and /W silences it. With --gui the
// change is visible through the GUI's view and gets no warning, but with host version 27.0 the
// warning returns.
TEST(ZirurozCommandTest, VisibilityWarning) {
  const char kWarning[] =
      "\r\n \u2022 The console window is not visible; color changes will not be seen.\r\n";
  auto result = RunVantor({"--console-window", "hidden", "-c", "ziruroz /C1:red"});
  EXPECT_EQ(result.out, kWarning);
  result = RunVantor({"--console-window", "hidden", "-c", "ziruroz /C1:red /W"});
  EXPECT_EQ(result.out, "");
  // A host GUI that shows a view of the console makes the change visible.
  result = RunVantor({"--console-window", "hidden", "--gui", "-c", "ziruroz /C1:red"});
  EXPECT_EQ(result.out, "");
  result = RunVantor(
      {"--console-window", "hidden", "--host-version", "27.0", "--gui", "-c", "ziruroz /C1:red"});
  EXPECT_EQ(result.out, kWarning);
}

// A failed read of the console gives status 2, and a failed write gives status 1. Both add the
// system's text for the error code, indented under the message.
TEST(ZirurozCommandTest, ConsoleFailures) {
  auto result = RunVantor({"--fail", "GetConsoleScreenBufferInfoEx=6", "-c", "ziruroz"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, std::string(kPrefix) +
                            "Error getting console screen buffer info:\r\n   The handle is "
                            "invalid.\r\n");
  // A console that refuses the corrected window rectangle, as Wine's does
  // where the window is as wide as the buffer, still takes every change.
  for (const char* line :
       {"ziruroz /C1:red /V", "ziruroz /K1:255,0,0 /V", "ziruroz /D /C1:red /V"}) {
    result = RunVantor({"--wine-console", "-c", line});
    EXPECT_EQ(result.status, 0) << line;
    EXPECT_EQ(result.err, "") << line;
    EXPECT_NE(result.out.find("Color 1  :  #ff0000\r\n"), std::string::npos) << line;
  }
  result = RunVantor({"--fail", "SetConsoleScreenBufferInfoEx=5", "-c", "ziruroz /C1:red"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            std::string(kPrefix) +
                "Error setting console screen buffer info:\r\n   Access is denied.\r\n");
}

// The work phase inside the module, with standard output going into the
// console as on a terminal: what is repainted, and what the console shows.
class ZirurozWorkTest : public testing_support::WorldTest {
 protected:
  // Module initialization comes before the screen starts. Output goes into the console cells
  // rather than a stream, so Row can read what the command wrote.
  void SetUp() override {
    WorldTest::SetUp();
    ASSERT_EQ(InitializeModule(), 0);
    host::ScreenSetup setup;
    setup.outToConsole = true;
    setup.outToStream = false;
    host::StartScreen(setup);
  }
  void TearDown() override {
    // The screen stops before the world is torn down, the reverse of SetUp.
    host::StopScreen();
    WorldTest::TearDown();
  }

  // Bound to the world that TheWorld returns when the fixture is built. SetUp starts the module in
  // that same world.
  sim::World& world = sim::TheWorld();
  // Reads one row of console cells, starting at row * width, and drops the trailing spaces. An
  // all-space row gives "" because find_last_not_of returns npos, and npos + 1 wraps to 0.
  std::string Row(int row) const {
    const sim::Console& console = world.console;
    std::u16string text;
    for (int column = 0; column < console.width; ++column)
      text += console.cells[static_cast<size_t>(row) * console.width + column].ch;
    return utf::ToUtf8(text.substr(0, text.find_last_not_of(u' ') + 1));
  }
};

// Calls ziruroz directly. With /T the pattern fills rows 1 to 16 and the listing starts at row 18;
// otherwise the listing starts at row 0. Row 1 holds either the first pattern row, the second
// listing line or nothing.
TEST_F(ZirurozWorkTest, RepaintThenPatternThenListing) {
  const char kPatternFirst[] =
      "          00  01  02  03  04  05  06  07  08  09  0A  0B  0C  0D  0E  0F";
  const char kPatternLast[] =
      "          F0  F1  F2  F3  F4  F5  F6  F7  F8  F9  FA  FB  FC  FD  FE  FF";
  struct Case {
    const char16_t* line;
    std::optional<sim::Call> failingCall;
    int result;
    int redraws;          // of the console window
    bool pattern;         // rows 1 to 16, after the line feed that starts it
    const char* listing;  // its first line, or null
  } cases[] = {
      {u"", std::nullopt, 0, 0, false, "Color 0  :  #0c0c0c"},
      {u"/C1:red", std::nullopt, 0, 1, false, nullptr},
      {u"/C1:red", sim::Call::SetConsoleScreenBufferInfoEx, 1, 0, false, nullptr},
      {u"/Z", std::nullopt, 0, 1, false, nullptr},
      {u"/Z /V", std::nullopt, 0, 1, false, "Color 0  :  #0c0c0c"},
      {u"/T", std::nullopt, 0, 0, true, nullptr},
      {u"/V /T /C0:navy", std::nullopt, 0, 1, true, "Color 0  :  #000080"},
  };
  // A default-built Console supplies the default colors that each case is reset to.
  const sim::Console fresh;
  for (const Case& c : cases) {
    std::string what = utf::ToUtf8(c.line);
    // Colors, failures, cells, cursor and the redraw count are all reset, so every case starts
    // from the same console.
    std::copy(std::begin(fresh.colors), std::end(fresh.colors), world.console.colors);
    world.failures.clear();
    // A default failure entry makes the given call fail. In the third case this gives result 1 and
    // no redraw.
    if (c.failingCall) world.failures[*c.failingCall] = {};
    world.console.cells.assign(world.console.cells.size(), sim::Cell{});
    world.console.cursor = {0, 0};
    world.windows[world.consoleWindow].redrawCount = 0;
    // ziruroz takes a writable buffer, so the line is copied out of the string literal.
    std::u16string line = c.line;

    EXPECT_EQ(ziruroz(line.data()), c.result) << what;
    EXPECT_EQ(world.windows[world.consoleWindow].redrawCount, c.redraws) << what;
    EXPECT_EQ(Row(1), c.pattern              ? kPatternFirst
                      : c.listing == nullptr ? ""
                                             : "Color 1  :  #0037da")
        << what;
    if (c.pattern) {
      EXPECT_EQ(Row(16), kPatternLast) << what;
    }
    EXPECT_EQ(Row(c.pattern ? 18 : 0), c.listing == nullptr ? "" : c.listing) << what;
  }
}

// 8300 characters pass the 8192-unit argument limit. The command must stop with status 1 and print
// nothing.
TEST(ZirurozCommandTest, ArgumentOverflowStopsTheCommand) {
  std::string line = "ziruroz /C1:" + std::string(8300, 'a');
  auto result = RunVantor({"-c", line});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            std::string(kPrefix) + "Buffer overflow: b = 8191, MAX_ARG_LEN = 8192 \r\n");
}

// FileExtension returns a pointer to the last dot only if no '/', '\\' or ':' follows it, and null
// otherwise. For "x.tar.gz" that gives ".gz", and for "a.b/c" null.
TEST(ZirurozCommandTest, FileExtension) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"x.ini", u".ini"},
      {u"a.b/c", nullptr},
      {u"c:\\d.x\\file", nullptr},
      {u"x.tar.gz", u".gz"},
      {u"name", nullptr},
      {u"a.b:c", nullptr},
      {u"x.ITERMCOLORS", u".ITERMCOLORS"},
  };
  for (const auto& [path, expected] : cases) {
    const char16_t* extension = FileExtension(path);
    if (expected == nullptr) {
      EXPECT_EQ(extension, nullptr) << utf::ToUtf8(path);
    } else {
      ASSERT_NE(extension, nullptr) << utf::ToUtf8(path);
      EXPECT_EQ(std::u16string(extension), expected);
    }
  }
}

}  // namespace
