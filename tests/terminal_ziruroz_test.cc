/*
 * Tests the plugin's terminal path: formatting the console's 16-color table and an attribute as
 * OSC 4, 10 and 11 writes, parsing the terminal's replies to palette queries byte by byte, and how
 * loading and later color writes behave on a simulated pseudoconsole. Each test drives the
 * simulated world through the fixture's helpers, loads the plugin with InitializePlugin, and
 * checks what the simulated terminal received, its palette and the console's table. Console and
 * terminal number the base colors differently: console 1 and 4 swap places as the terminal's 4 and
 * 1, and console 3 is the terminal's 6. Many expected values below rest on that mapping.
 */
#include "color/terminal_ziruroz.h"

#include <gtest/gtest.h>

#include <string>

#include "base/module_state.h"
#include "color/console_ziruroz.h"
#include "commands/ziruroz_command.h"
#include "editor/paledit_cmd.h"
#include "frame/plugin.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/sim/console_terminal.h"
#include "platform/sim/world.h"
#include "platform/system.h"
#include "platform/utf.h"
#include "tests/test_support.h"

namespace {

// One OSC 4 query per terminal palette index from 0 to 15, each ended by ST, then a device
// attributes request. A reply to that request of the form ESC [ ? ... c sets
// TerminalReplies::ended, as the parsing cases show.
constexpr const char* kQueries =
    "\x1b]4;0;?\x1b\\\x1b]4;1;?\x1b\\\x1b]4;2;?\x1b\\\x1b]4;3;?\x1b\\\x1b]4;4;?\x1b\\"
    "\x1b]4;5;?\x1b\\\x1b]4;6;?\x1b\\\x1b]4;7;?\x1b\\\x1b]4;8;?\x1b\\\x1b]4;9;?\x1b\\"
    "\x1b]4;10;?\x1b\\\x1b]4;11;?\x1b\\\x1b]4;12;?\x1b\\\x1b]4;13;?\x1b\\\x1b]4;14;?\x1b\\"
    "\x1b]4;15;?\x1b\\\x1b[c";

// Gives each test short access to the simulated console and terminal, and wraps the commands so a
// test can pass its argument text as a literal.
class TerminalZirurozTest : public testing_support::WorldTest {
 protected:
  sim::World& world = sim::TheWorld();
  sim::Console& console() { return world.console; }
  sim::ConsoleTerminal& terminal() { return world.console.terminal; }
  // Gives the console window the class name under which the plugin treats the console as a
  // pseudoconsole; the plain-console cases leave it unset.
  void PseudoConsole() { world.windows[world.consoleWindow].className = u"PseudoConsoleWindow"; }
  // Sets TINCTORVT in the host's state, where the plugin reads it at load and, as a later test
  // shows, again at each color write.
  void SetTinctorVt(const char16_t* value) { host::TheState().variables[u"TINCTORVT"] = value; }
  // Starts the parse afresh, then feeds one byte at a time; the cast to uint8_t keeps bytes of
  // 0x80 and above from turning negative.
  void Feed(const std::string& bytes, TerminalReplies& replies) {
    StartTerminalReplies(&replies);
    for (char c : bytes) FeedTerminalReply(&replies, static_cast<uint8_t>(c));
  }
  // The commands take their argument text in a buffer of their own.
  int Ziruroz(const char16_t* arguments) {
    std::u16string text = arguments;
    return ziruroz(text.data());
  }
  int PalEdit() {
    // paledit is given an empty but writable argument buffer.
    char16_t none[1] = {0};
    return paledit(none);
  }
  // Compares all 16 entries of two color tables.
  bool SameTable(const win::ColorRef (&a)[16], const win::ColorRef (&b)[16]) {
    return std::equal(a, a + 16, b);
  }
};

TEST_F(TerminalZirurozTest, TheZirurozGoesOutAsOneOsc4AndTheDefaultColorsEachEndedBySt) {
  win::ColorRef colors[16];
  // Each entry gets distinct channels. Entry 2 is 0x020406, whose low byte is red, so it goes out
  // as rgb:06/04/02.
  for (int i = 0; i < 16; ++i) colors[i] = static_cast<win::ColorRef>(i * 0x010203);
  colors[1] = 0xFF0000;  // console 1 is blue: the terminal's 4
  colors[4] = 0x0000FF;  // console 4 is red: the terminal's 1
  char16_t text[kTerminalZirurozCapacity];
  // Attribute 0x1E takes its foreground from console 14, which is 0x0E1C2A and is sent by OSC 10
  // as rgb:2a/1c/0e. Its background comes from console 1, which is 0xFF0000 and is sent by OSC 11
  // as rgb:00/00/ff.
  int length = FormatTerminalZiruroz(colors, 0x1E, text);  // yellow on blue
  std::string expected =
      "\x1b]4;0;rgb:00/00/00;1;rgb:ff/00/00;2;rgb:06/04/02;3;rgb:12/0c/06;4;rgb:00/00/ff;"
      "5;rgb:0f/0a/05;6;rgb:09/06/03;7;rgb:15/0e/07;8;rgb:18/10/08;9;rgb:24/18/0c;"
      "10;rgb:1e/14/0a;11;rgb:2a/1c/0e;12;rgb:1b/12/09;13;rgb:27/1a/0d;14;rgb:21/16/0b;"
      "15;rgb:2d/1e/0f\x1b\\\x1b]10;rgb:2a/1c/0e\x1b\\\x1b]11;rgb:00/00/ff\x1b\\";
  EXPECT_EQ(utf::ToUtf8(std::u16string_view(text, static_cast<size_t>(length))), expected);
  // The formatted text must fit the caller's buffer with room to spare.
  EXPECT_LT(length, kTerminalZirurozCapacity);
}

// Each case is fed into a fresh TerminalReplies. A reply for the terminal's 1 sets console bit 4,
// and one for the terminal's 4 sets bit 1. Colors are stored as ColorRef, with red in the low
// byte.
TEST_F(TerminalZirurozTest, RepliesAreTakenOnlyInXtermsForms) {
  struct Case {
    const char* bytes;
    unsigned answered;    // bits by console index
    win::ColorRef color;  // of the lowest bit answered
    bool ended;
  } cases[] = {
      // rgb: with one to four digits a channel, ended by ST or BEL.
      {"\x1b]4;1;rgb:ffff/0000/8080\x1b\\", 1u << 4, 0x8000FF, false},
      {"\x1b]4;1;rgb:f/0/8\a", 1u << 4, 0x8800FF, false},
      {"\x1b]4;4;rgb:12/345/6789\a", 1u << 1, 0x673412, false},
      {"\x1b]4;15;rgb:ff/ff/ff\x1b\\\x1b[?61;4c", 1u << 15, 0xFFFFFF, true},
      {"\x1b]4;0;rgb:1/2/3;2;rgb:4/5/6\x1b\\", 0x5, 0x332211, false},
      // Anything else is no answer.
      {"\x1b]4;16;rgb:1/2/3\x1b\\", 0, 0, false},
      {"\x1b]4;1;rgb:12345/0/0\x1b\\", 0, 0, false},
      {"\x1b]4;1;rgb:zz/00/00\x1b\\", 0, 0, false},
      {"\x1b]4;1;rgb:1/2\x1b\\", 0, 0, false},
      {"\x1b]4;1;rgb:1/2/3/4\x1b\\", 0, 0, false},
      {"\x1b]4;1;rgb:/2/3\x1b\\", 0, 0, false},
      {"\x1b]4;1;#123456\x1b\\", 0, 0, false},
      {"\x1b]4;1;RGB:1/2/3\x1b\\", 0, 0, false},
      {"\x1b]4;;rgb:1/2/3\x1b\\", 0, 0, false},
      {"\x1b]4;001;rgb:1/2/3\x1b\\", 0, 0, false},
      {"\x1b]4;0;rgb:1/2/3;2;rgb:x/5/6\x1b\\", 0, 0, false},  // one bad pair spoils all
      {"\x1b]10;rgb:1/2/3\x1b\\", 0, 0, false},
      {"4;1;rgb:1/2/3\x1b\\", 0, 0, false},                         // no introducer
      {"\x1b]4;1;rgb:1/2/3", 0, 0, false},                          // never ended
      {"\x1b]4;1;rgb:1/2\n/3\x1b\\", 0, 0, false},                  // a line break inside
      {"\x1bPx\a\x1b]4;1;rgb:1/2/3\a", 1u << 4, 0x332211, false},   // after a DCS string
      {"\x1bP\x1b]4;1;rgb:1/2/3\x1b\\", 1u << 4, 0x332211, false},  // ESC ends the string
      {"\x1b]4;1;rgb:1/2/3\x1b[?1c", 0, 0, true},                   // an ESC cuts the answer
      {"\x1b[?c", 0, 0, false},
      {"\x1b[61;4c", 0, 0, false},
      {"\x1b[?61;4x", 0, 0, false},
      // Text and other sequences around an answer do not spoil it.
      {"dir\r\x1b[A\x1b]4;1;rgb:1/2/3\x1b\\xyz", 1u << 4, 0x332211, false},
  };
  // Channels of other than two digits are scaled to a byte. rgb:f/0/8 gives ff, 00 and 88, so
  // 0x8800FF. rgb:ffff/0000/8080 keeps each channel's high byte, giving 0x8000FF. Three digits
  // such as 345 give 34.
  for (const Case& c : cases) {
    TerminalReplies replies;
    Feed(c.bytes, replies);
    EXPECT_EQ(replies.answered, c.answered) << sim::VisibleSequence(utf::FromUtf8(c.bytes));
    EXPECT_EQ(replies.ended, c.ended) << c.bytes;
    if (c.answered != 0) {
      // __builtin_ctz picks the lowest answered console index; it is only called on a nonzero
      // mask, since its result for zero is undefined.
      EXPECT_EQ(replies.colors[__builtin_ctz(c.answered)], c.color) << c.bytes;
    }
  }
}

// A 100000-digit channel and a 5000-digit attributes reply are each dropped without stopping the
// parse. Only the later answer for the terminal's 2 (console bit 2) counts, and the final ESC [ ?
// 1 c still sets ended.
TEST_F(TerminalZirurozTest, AFloodInsideAnAnswerIsDroppedAndTheNextAnswerStillCounts) {
  TerminalReplies replies;
  Feed("\x1b]4;1;rgb:" + std::string(100000, 'f') + "\x1b\\\x1b]4;2;rgb:1/2/3\x1b\\" +
           std::string(100000, 'x') + "\x1b[?" + std::string(5000, '1') + "c\x1b[?1c",
       replies);
  EXPECT_EQ(replies.answered, 1u << 2);
  EXPECT_TRUE(replies.ended);
}

// On a pseudoconsole, loading turns on virtual terminal processing, sends the queries, and copies
// the simulated terminal's answers into the console's table.
TEST_F(TerminalZirurozTest, APseudoConsoleLoadsWithTheTerminalsPaletteInTheTable) {
  PseudoConsole();
  console().outputMode = 0x3 | 0x8;  // a flag that was on stays on
  win::ColorRef before[16];
  std::copy(console().colors, console().colors + 16, before);
  uint64_t start = world.clockMs;
  EXPECT_EQ(InitializePlugin(), 0);
  EXPECT_EQ(Out(), "Tinctor v0.87.4 loaded.\r\n");
  EXPECT_EQ(Err(), "");
  EXPECT_EQ(console().outputMode, 0x3u | 0x8u | win::kEnableVirtualTerminalProcessing);
  EXPECT_EQ(console().inputMode, 0x1F7u);  // virtual terminal input only while reading
  EXPECT_EQ(terminal().received, kQueries);
  EXPECT_TRUE(SameTable(console().colors, terminal().palette));
  EXPECT_LT(world.clockMs - start, 50u);  // the answers end the wait
  // No byte of the answers is left behind as a typed key.
  EXPECT_TRUE(world.keyboard.keys.empty());
  // The cells hold nothing of the queries.
  for (const sim::Cell& cell : console().cells) ASSERT_EQ(cell.ch, u' ');
  ShutdownPlugin(0);
}

// Wine's console reads the terminal's ESC and the character after it as
// that character typed with Alt: the answers are taken all the same.
TEST_F(TerminalZirurozTest, AnEscapeReadAsAltStillEndsAnAnswer) {
  PseudoConsole();
  console().escapeAsAlt = true;
  EXPECT_EQ(InitializePlugin(), 0);
  // The table still matches the terminal's palette, so every answer was taken.
  EXPECT_TRUE(SameTable(console().colors, terminal().palette));
  ShutdownPlugin(0);
}

// Whichever reply kind the simulated terminal is set to, loading still succeeds within
// kTerminalAnswerMs and leaves the console's table unchanged.
TEST_F(TerminalZirurozTest, ATerminalThatDoesNotAnswerCostsAtMostTheWaitAndLeavesNothingBehind) {
  for (const char* kind : {"silent", "late", "garbage"}) {
    // The fixture's SetUp runs once for the whole loop, so each kind resets the world and clears
    // the variables itself.
    sim::Reset();
    host::TheState().variables.clear();
    PseudoConsole();
    terminal().replies = kind;
    win::ColorRef before[16];
    std::copy(console().colors, console().colors + 16, before);
    uint64_t start = world.clockMs;
    EXPECT_EQ(InitializePlugin(), 0) << kind;
    EXPECT_LE(world.clockMs - start, kTerminalAnswerMs) << kind;
    EXPECT_TRUE(SameTable(console().colors, before)) << kind;
    // What the terminal sends later reaches no key reader as typed text.
    win::Sleep(2000);
    // KeyWaiting lets the key reader look at whatever arrived during the two simulated seconds.
    win::KeyWaiting();
    EXPECT_TRUE(world.keyboard.keys.empty()) << kind << " " << world.keyboard.keys.size();
    EXPECT_TRUE(terminal().input.empty()) << kind;
    ShutdownPlugin(0);
  }
}

// On a pseudoconsole, the terminal path is on unless TINCTORVT is "0", and that value makes the
// load fail. On a plain console the path is on only for "1"; any other value, or none, leaves it
// off.
TEST_F(TerminalZirurozTest, TinctorvtChoosesThePath) {
  struct Case {
    bool pseudo;
    const char16_t* setting;  // null: unset
    bool loads;
    bool toTerminal;
  } cases[] = {
      {true, nullptr, true, true}, {true, u"", true, true},    {true, u"yes", true, true},
      {true, u"1", true, true},    {true, u"0", false, false}, {false, nullptr, true, false},
      {false, u"2", true, false},  {false, u"0", true, false}, {false, u"1", true, true},
  };
  for (const Case& c : cases) {
    std::string label = std::string(c.pseudo ? "pseudo " : "plain ") +
                        (c.setting ? utf::ToUtf8(c.setting) : "unset");
    sim::Reset();
    host::TheState().variables.clear();
    ClearOutput();
    if (c.pseudo) PseudoConsole();
    if (c.setting) SetTinctorVt(c.setting);
    ASSERT_EQ(InitializePlugin(), c.loads ? 0 : 1) << label;
    if (!c.loads) continue;
    // Cleared so that only what the command itself writes is checked.
    terminal().received.clear();
    EXPECT_EQ(Ziruroz(u"/c1:red"), 0) << label;
    EXPECT_EQ(console().colors[1], 0x0000FFu) << label;
    // A terminal write starts the output with the whole table from entry 0, as in the formatting
    // test.
    EXPECT_EQ(terminal().received.find("\x1b]4;0;rgb") == 0, c.toTerminal) << label;
    EXPECT_EQ(terminal().palette[1] == 0x0000FFu, c.toTerminal) << label;
    ShutdownPlugin(0);
  }
}

// On a plain console the setting is not fixed at load. Switching it to "1" sends the next change
// to the terminal, and switching back to "0" keeps the one after from being sent.
TEST_F(TerminalZirurozTest, TheSettingIsReadAgainAtEveryWrite) {
  ASSERT_EQ(InitializePlugin(), 0);
  EXPECT_EQ(console().outputMode & win::kEnableVirtualTerminalProcessing, 0u);
  SetTinctorVt(u"1");
  EXPECT_EQ(Ziruroz(u"/c2:white"), 0);
  // Turned on when first needed.
  EXPECT_NE(console().outputMode & win::kEnableVirtualTerminalProcessing, 0u);
  EXPECT_EQ(terminal().palette[2], 0xFFFFFFu);
  SetTinctorVt(u"0");
  terminal().received.clear();
  EXPECT_EQ(Ziruroz(u"/c2:black"), 0);
  EXPECT_EQ(terminal().received, "");
  ShutdownPlugin(0);
}

// When the console write carrying the sequence fails, the command returns 1 and reports the same
// error as a failed change to the console's own table.
TEST_F(TerminalZirurozTest, AFailedTerminalWriteIsAFailedConsoleWrite) {
  PseudoConsole();
  ASSERT_EQ(InitializePlugin(), 0);
  ClearOutput();
  world.failures[sim::Call::WriteConsoleW] = sim::Failure{0, -1, 31};
  EXPECT_EQ(Ziruroz(u"/c1:red"), 1);
  EXPECT_EQ(Err().rfind("Tinctor plugin: Error setting console screen buffer info:", 0), 0u)
      << Err();
  ShutdownPlugin(0);
}

// If the console mode cannot be read or set, a pseudoconsole is refused with the pseudoconsole
// message and no query is sent.
TEST_F(TerminalZirurozTest, AConsoleWhoseModeCannotBeReadOrSetRefusesAsBefore) {
  for (sim::Call call : {sim::Call::GetConsoleMode, sim::Call::SetConsoleMode}) {
    sim::Reset();
    host::TheState().variables.clear();
    ClearOutput();
    PseudoConsole();
    world.failures[call] = sim::Failure{};
    SCOPED_TRACE(sim::CallName(call));
    EXPECT_EQ(InitializePlugin(), 1);
    EXPECT_EQ(Err(), "Pseudoconsoles are not supported!\r\nTinctor plugin not loaded.\r\n");
    EXPECT_EQ(terminal().received, "");
  }
}

// Runs the vantor binary on a simulated pseudoconsole whose terminal output goes to a file. The
// answers file supplies what is asked for, and the keys 3, Ctrl+Z and Esc drive the editor.
TEST_F(TerminalZirurozTest, EditorChangesAndItsLeavingReachTheTerminal) {
  std::string dir = testing_support::MakeTempDir();
  std::string answers = dir + "/answers", passed = dir + "/terminal";
  testing_support::WriteFile(answers, "color: #123456\n");
  testing_support::RunResult run =
      testing_support::RunVantor({"--pseudo-console", "--answers", answers, "--keys",
                                  "3 Ctrl+Z Esc", "--terminal-out", passed, "-c", "paledit"});
  EXPECT_EQ(run.status, 0) << run.err;
  std::string received = testing_support::ReadFile(passed);
  // The queries at load, then the edit, the undo and the leaving.
  EXPECT_EQ(received.rfind(kQueries, 0), 0u);
  // Counts full table writes by how they start; the queries carry ? in place of rgb and are not
  // counted.
  size_t writes = 0;
  for (size_t at = received.find("\x1b]4;0;rgb"); at != std::string::npos;
       at = received.find("\x1b]4;0;rgb", at + 1))
    ++writes;
  EXPECT_EQ(writes, 3u);
  // Console 3 is the terminal's 6.
  size_t edit = received.find(";6;rgb:12/34/56;");
  // Searched from the edit's position, so the undo's value must come after the edit.
  size_t undo = received.find(";6;rgb:00/cd/cd;", edit);
  EXPECT_NE(edit, std::string::npos);
  EXPECT_NE(undo, std::string::npos);
  testing_support::RemoveTree(dir);
}

// Checks the simulated console itself: it interprets sequences and passes them to the terminal
// only while processing is on.
TEST_F(TerminalZirurozTest, TheSimulatedConsoleInterpretsSequencesWithProcessingOn) {
  win::Handle out = win::CreateFile(u"conout$", 0xC0000000u, 2, 3, 0);
  auto write = [&](const std::u16string& text) {
    win::Dword n = 0;
    ASSERT_TRUE(win::WriteConsole(out, text.data(), static_cast<win::Dword>(text.size()), &n));
    EXPECT_EQ(n, text.size());
  };
  // Without processing, an escape is a character like any other.
  write(u"\x1b]4;1;rgb:ff/ff/ff\x1b\\");
  EXPECT_EQ(console().cells[0].ch, u'\x1b');
  EXPECT_EQ(terminal().received, "");
  ASSERT_TRUE(win::SetConsoleMode(out, 0x3 | win::kEnableVirtualTerminalProcessing));
  win::Dword mode = 0;
  ASSERT_TRUE(win::GetConsoleMode(out, &mode));
  EXPECT_EQ(mode, 0x3u | win::kEnableVirtualTerminalProcessing);
  // A mode with an unknown bit is refused with kErrorInvalidParameter.
  EXPECT_FALSE(win::SetConsoleMode(out, 0x10000));
  EXPECT_EQ(win::GetLastError(), win::kErrorInvalidParameter);

  // On the 80-column console, row 1 starts at cell 80.
  console().cursor = {0, 1};
  // A sequence split over two writes; text and colors around it.
  write(u"a\x1b[31;44mb\x1b]4;1;rgb:12/");
  // The OSC 4 begun in the first write ends here. ESC [ ? 25 l takes no cell, so e lands right
  // after d.
  write(u"34/56\x1b\\c\x1b]11;rgb:0/0/0\ad\x1b[?25le");
  EXPECT_EQ(console().cells[80].ch, u'a');
  EXPECT_EQ(console().cells[81].ch, u'b');
  EXPECT_EQ(console().cells[81].attr, 0x14);  // red on blue in the console's order
  EXPECT_EQ(console().cells[82].ch, u'c');
  EXPECT_EQ(console().cells[83].ch, u'd');
  EXPECT_EQ(console().cells[84].ch, u'e');
  EXPECT_EQ(console().cells[85].ch, u' ');
  EXPECT_EQ(console().colors[4], 0x563412u);  // the terminal's 1 is the console's 4
  // Only the OSC sequences are passed on, exactly as sent; the SGR and ESC [ ? 25 l are not.
  EXPECT_EQ(terminal().received, "\x1b]4;1;rgb:12/34/56\x1b\\\x1b]11;rgb:0/0/0\a");
  EXPECT_EQ(terminal().palette[4], 0x563412u);
  // The log shows each sequence.
  bool logged = false;
  // Each sequence is logged with ESC shown as \e.
  for (const std::string& line : world.uiLog)
    logged |= line == "console sequence: \\e]4;1;rgb:12/34/56\\e\\";
  EXPECT_TRUE(logged);
}

}  // namespace
