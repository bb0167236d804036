// PALEDIT with scripted keys: the screen it draws, its keys, the history,
// the break, and the shell's standard colors on leaving.
#include "editor/paledit_cmd.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "color/color_value.h"
#include "editor/editor_screen.h"
#include "platform/keyboard.h"
#include "platform/sim/world.h"
#include "platform/utf.h"
#include "tests/test_support.h"

namespace {

using testing_support::RunVantor;

// Every error line begins with this prefix.
const char kPrefix[] = "Tinctor plugin: ";
// The usage text, with the line endings the command prints.
const char kUsage[] =
    "Edit the console ziruroz interactively.\n\nPALEDIT /D /I filename \r\n\n\t/D\tload a built-in "
    "set of default colors\n\t/I\tallow incomplete ziruroz files\n\n";

class PaleditTest : public testing_support::DirTest {
 protected:
  void SetUp() override {
    DirTest::SetUp();
    ASSERT_EQ(InitializeModule(), 0);
  }

  sim::World& world = sim::TheWorld();
  sim::Console& console = world.console;

  // Turns key names into the simulated keyboard's script, then passes paledit a writable,
  // zero-filled argument buffer of 8192 units.
  int Run(const std::string& arguments, const std::string& keys) {
    std::string error;
    EXPECT_TRUE(sim::ParseKeyNames(keys, world.keyboard.keys, error)) << error;
    std::u16string text = utf::FromUtf8(arguments);
    text.resize(8192);
    return paledit(text.data());
  }

  // The characters of row `y` from column `x`, `length` of them.
  std::string Text(int y, int x = 0, int length = -1) {
    return testing_support::ConsoleText(console, y, x, length);
  }
  // Row-major index into the cells, as in the Text helper.
  win::Word Attr(int y, int x) { return console.cells[y * console.width + x].attr; }
  // The shell's standard colors set on leaving the editor; they stay empty when the editor never
  // started.
  std::string StdColors() { return utf::ToUtf8(host::TheState().stdcolors); }
};

// The commands run through the whole shell with Esc scripted, so any editor that starts leaves at
// once; option letters appear upper case in the messages.
TEST_F(PaleditTest, ArgumentErrorsUsageAndVersionThroughTheShell) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string err;
  } cases[] = {
      {{"-c", "paledit /X"}, 1, "Unknown option: \"/X\"\r\n"},
      {{"-c", "paledit /D file.txt"}, 1, "Syntax error: \"FILE.TXT\"\r\n"},
      {{"-c", "paledit a.txt b.txt"}, 1, "Syntax error: \"B.TXT\"\r\n"},
      {{"-c", "paledit /Dx"}, 1, "Unknown option: \"/DX\"\r\n"},
      {{"--console-window", "hidden", "-c", "paledit"},
       2,
       "The console window is not visible!\r\n"},
      {{"--console-window", "hidden", "--host-version", "27.0", "--gui", "-c", "paledit"},
       2,
       "The console window is not visible!\r\n"},
      {{"-c", "paledit /d/i"}, 0, ""},
      {{"--console-window", "hidden", "--gui", "-c", "paledit"}, 0, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"--no-transient", "--keys", "Esc"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    auto result = RunVantor(arguments);
    EXPECT_EQ(result.status, c.status) << c.arguments.back();
    // A case with no expected error means no error output at all.
    EXPECT_EQ(result.err, c.err.empty() ? "" : kPrefix + c.err) << c.arguments.back();
  }
  // The usage needs no console, not even a visible one.
  auto usage = RunVantor(
      {"--no-transient", "--noloadmsg", "1", "--console-window", "hidden", "-c", "paledit /?"});
  EXPECT_EQ(usage.status, 0);
  EXPECT_EQ(usage.out, kUsage);
  auto version = RunVantor({"--no-transient", "-c", "paledit /X /?? /Y"});
  EXPECT_EQ(version.status, 1);
  version = RunVantor({"--no-transient", "--noloadmsg", "1", "-c", "paledit /??"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string(kUsage) +
                             "\r\n\t\t\t\tTinctor  0.87.4.1 (x86)\r\n"
                             "\t\t\t\tpaledit_cmd.cc  0.99.7\r\n");
}

TEST_F(PaleditTest, HiddenConsoleLeavesNoHandlerAndNoOptionCommand) {
  // A hidden console ends the start with status 2, leaves no control handler registered and sets
  // no standard colors.
  world.windows[world.consoleWindow].visible = false;
  EXPECT_EQ(Run("", "Esc"), 2);
  EXPECT_EQ(Err(), std::string(kPrefix) + "The console window is not visible!\r\n");
  EXPECT_TRUE(world.keyboard.handlers.empty());
  EXPECT_EQ(StdColors(), "");
}

// The grid gives one row per background, from row 3 for background 1 down to row 17 for background
// F; the help lines are in rows 19 and 20.
TEST_F(PaleditTest, TheGridAndHelpLinesInTheDisplayAttribute) {
  console.attributes = 0x1F;
  ASSERT_EQ(Run("", "Esc"), 0);
  EXPECT_EQ(Text(0), std::string(80, ' '));
  EXPECT_EQ(Text(1), std::string(80, ' '));
  EXPECT_EQ(Text(3, 0, 79),
            "   1 :      10  11  12  13  14  15  16  17  18  19  1A  1B  1C  1D  1E  1F     ");
  EXPECT_EQ(Text(17, 0, 11), "   F :     ");
  for (int x = 0; x < 7; ++x) EXPECT_EQ(Attr(3, x), 0x1F);
  for (int x : {7, 10, 75, 78}) EXPECT_EQ(Attr(3, x), 0x1F) << x;  // blue swatches
  // In each row the frame columns take that row's background with foreground F, here 0x2F in row
  // 4.
  for (int x : {7, 10, 75, 78}) EXPECT_EQ(Attr(4, x), 0x2F) << x;
  for (int j = 0; j < 16; ++j) {
    // Each four-column swatch has its two edge columns in background 1 with foreground j.
    EXPECT_EQ(Attr(3, 11 + 4 * j), 0x10 + j);
    EXPECT_EQ(Attr(3, 14 + 4 * j), 0x10 + j);
  }
  EXPECT_EQ(Attr(3, 79), 0x1F);
  EXPECT_EQ(Text(18), std::string(80, ' '));
  EXPECT_EQ(Text(19, 0, 79),
            "     0 - F: Edit color    ↑ ↓ Background (1)    ← → Foreground (F)    ESC: Exit");
  EXPECT_EQ(Text(20, 0, 79),
            "     F5: Refresh    L: Load from file   S: Save to file    ^Z: Undo    ^Y: Redo");
  EXPECT_EQ(Text(20, 79), std::string(1, ' '));
  for (int x = 0; x < 80; ++x) EXPECT_EQ(Attr(19, x), 0x1F);
  // Leaving names the display attribute 0x1F as the standard colors.
  EXPECT_EQ(StdColors(), "Bright White on Blue");
  EXPECT_TRUE(world.keyboard.handlers.empty());
}

TEST_F(PaleditTest, ALargeBufferIsBlankedWhole) {
  console.width = 120;
  console.height = 3000;
  console.cells.assign(120 * 3000, sim::Cell{u'x', 0x4E});
  console.attributes = 0x07;
  // No key is scripted, on purpose: the read that finds none is noted once.
  testing_support::UnansweredNotes unanswered;
  ASSERT_EQ(Run("", ""), 0);
  EXPECT_EQ(unanswered.what, std::vector<std::string>{"key"});
  // Every row from 21 to the end of a 3000-row, 120-column buffer is blanked in the display
  // attribute.
  for (int y = 21; y < 3000; ++y) {
    ASSERT_EQ(Text(y), std::string(120, ' ')) << y;
    for (int x = 0; x < 120; ++x) ASSERT_EQ(Attr(y, x), 0x07) << x << "," << y;
  }
  // Row 2 is blanked past column 79 as well.
  EXPECT_EQ(Text(2, 79), std::string(41, ' '));
  // No key was scripted: the editor got Esc, and only the log says so.
  EXPECT_TRUE(Logged("keys: none left, Esc"));
  EXPECT_EQ(Out() + Err(), "");
}

TEST_F(PaleditTest, ArrowsChangeTheDisplayColors) {
  struct Case {
    win::Word start;
    std::string keys;
    std::string colors;
  } cases[] = {
      {0x07, "Up", "Black on Bright White"},  // background 0 - 1 is 15
      {0x07, "Down", "Bright White on Blue"},
      {0xFE, "Right", "Black on Bright White"},  // 15 is the background: one further
      {0xF1, "Left Left", "Bright Yellow on Bright White"},
      {0x07, "Left Right Right", "Bright Black on Black"},
      {0x07, "Alt+S Alt+1 X Home", "White on Black"},
  };
  for (const Case& c : cases) {
    console.attributes = c.start;
    EXPECT_EQ(Run("", c.keys + " Esc"), 0) << c.keys;
    EXPECT_EQ(StdColors(), c.colors) << c.keys;
  }
}

TEST_F(PaleditTest, CtrlCWhileWaitingShowsTheNoticeAndLeaves) {
  console.attributes = 0x07;
  // Ctrl+C arrives as a control event while the editor waits; it shows " ^C " on row 21 and leaves
  // without reading the second Down.
  ASSERT_EQ(Run("", "Down Ctrl+C Down"), 0);
  EXPECT_TRUE(Logged("control event Ctrl+C"));
  EXPECT_EQ(Text(21, 0, 4), " ^C ");
  // Background 1 and bright white: the notice is 1B on that background.
  EXPECT_EQ(Attr(21, 1), 0x1B);
  // The attribute left on the console is the display attribute after one Down.
  EXPECT_EQ(console.attributes, 0x1F);
  EXPECT_EQ(StdColors(), "Bright White on Blue");  // the second Down was never read
  EXPECT_TRUE(world.keyboard.handlers.empty());
  // The handler only takes Ctrl+C and Ctrl+Break.
  EXPECT_EQ(EditorCtrlHandler(win::kCtrlCloseEvent), 0);
  EXPECT_EQ(EditorCtrlHandler(win::kCtrlBreakEvent), 1);
}

TEST_F(PaleditTest, TheNoticeAttributeIsReadableOnEveryBackground) {
  struct Case {
    win::Word before, notice;
  } cases[] = {{0x07, 0x0E}, {0x0E, 0x0F}, {0x1F, 0x1B}, {0x1B, 0x1F},
               {0x70, 0x79}, {0x79, 0x70}, {0xF0, 0xF2}, {0xC5, 0xC0}};
  for (const Case& c : cases) {
    console.attributes = c.before;
    EXPECT_EQ(HighlightAttribute(), c.before);
    EXPECT_EQ(console.attributes, c.notice) << std::hex << c.before;
  }
  // Attributes that cannot be read are not changed, so nothing is to be restored.
  console.attributes = 0x1F;
  world.failures[sim::Call::GetConsoleScreenBufferInfo] = sim::Failure{};
  // A failed read gives -1 and leaves the attribute as it was.
  EXPECT_EQ(HighlightAttribute(), -1);
  EXPECT_EQ(console.attributes, 0x1F);
}

TEST_F(PaleditTest, LoadOnTheCommandLine) {
  // An argument that begins with "/" is an option: the file is named relative.
  const std::string partial =
      std::filesystem::relative(dir + "/partial.txt", std::filesystem::current_path()).string();
  testing_support::WriteFile(partial, "Color 1 : #ff0000\nColor 2 : #00ff00\n");
  const win::ColorRef before7 = console.colors[7];
  // Without /I an incomplete file is refused with the loader's message.
  EXPECT_EQ(Run(partial, "Esc"), 2);
  // The message names the file by its full path, even though the argument was relative.
  EXPECT_EQ(Err(),
            std::string(kPrefix) + "Not all colors were found in \"" + dir + "/partial.txt\"\r\n");
  EXPECT_TRUE(world.keyboard.handlers.empty());
  EXPECT_EQ(StdColors(), "");
  ClearOutput();
  // With /I the colors it leaves out keep the console's own.
  EXPECT_EQ(Run("/I " + partial, "Esc"), 0);
  // "#ff0000" is stored with red in the low byte.
  EXPECT_EQ(console.colors[1], 0x0000FFu);
  EXPECT_EQ(console.colors[2], 0x00FF00u);
  EXPECT_EQ(console.colors[7], before7);
  // The status line ends at column 79: 54 blanks plus the 26 characters of "File loaded:
  // partial.txt " make 80.
  EXPECT_EQ(Text(0), std::string(54, ' ') + "File loaded:  partial.txt ");
  EXPECT_EQ(Out(), "");
  // /D after a file name replaces it.
  EXPECT_EQ(Run("no-such-file.txt /D", "Esc"), 0);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(console.colors[i], DefaultZiruroz[i]);
  EXPECT_EQ(Text(0), std::string(57, ' ') + "File loaded:  defaults ");
}

TEST_F(PaleditTest, UnreadableConsoleEndsTheStart) {
  // When the extended buffer info cannot be read, the start ends with status 2 and leaves no
  // handler.
  world.failures[sim::Call::GetConsoleScreenBufferInfoEx] = sim::Failure{};
  EXPECT_EQ(Run("", "Esc"), 2);
  EXPECT_EQ(Err(), std::string(kPrefix) + "Unable to get console buffer info\r\n");
  EXPECT_TRUE(world.keyboard.handlers.empty());
}

TEST_F(PaleditTest, RefreshRedrawsTheScreen) {
  ASSERT_EQ(Run("", "Esc"), 0);
  // Spoils the "1" of the first swatch in row 3 at column 12; R and F5 are each expected to redraw
  // it as " 10 ".
  console.cells[3 * 80 + 12].ch = u'?';
  ASSERT_EQ(Run("", "R Esc"), 0);
  EXPECT_EQ(Text(3, 11, 4), " 10 ");
  console.cells[3 * 80 + 12].ch = u'?';
  ASSERT_EQ(Run("", "F5 Esc"), 0);
  EXPECT_EQ(Text(3, 11, 4), " 10 ");
}

}  // namespace
