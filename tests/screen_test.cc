#include "host/screen.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "color/console_ziruroz.h"
#include "frame/plugin.h"
#include "host/terminal/inline_view.h"
#include "platform/console.h"
#include "tests/test_support.h"

extern char** environ;

namespace {

const std::string kPlain = "\x1b[0;38;2;204;204;204;48;2;12;12;12m";  // attribute 07
const std::string kClear = "\x1b[0m\x1b[H\x1b[2J";

class ScreenTest : public testing_support::WorldTest {
 protected:
  sim::Console& console = sim::TheWorld().console;
  void Put(int column, int row, char16_t c, win::Word attribute) {
    console.cells[static_cast<size_t>(row) * console.width + column] = sim::Cell{c, attribute};
  }
};

TEST_F(ScreenTest, TheTerminalGetsOnlyWhatChanged) {
  host::TerminalView view;
  std::string first = view.Update(console, 25, 80);
  EXPECT_EQ(first.rfind(kClear + "\x1b[1;1H" + kPlain + "    ", 0), 0u);
  EXPECT_EQ(view.Update(console, 25, 80), "");

  Put(3, 2, u'A', 0x1F);
  Put(4, 2, 0x01, 0x1F);  // a control character shows as a blank
  EXPECT_EQ(view.Update(console, 25, 80),
            "\x1b[3;4H\x1b[0;38;2;242;242;242;48;2;0;55;218mA \x1b[1;1H" + kPlain);

  // A new color for entry 1 redraws exactly the cells that use it, at once.
  ASSERT_EQ(InitializeModule(), 0);
  std::vector<std::string> frames;
  console.onChange = [&] { frames.push_back(view.Update(console, 25, 80)); };
  win::ConsoleInfoEx info;
  ASSERT_TRUE(ReadConsoleZiruroz(&info));
  info.ColorTable[1] = 0x00FF00;
  ASSERT_TRUE(WriteConsoleZiruroz(&info));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0], "\x1b[3;4H\x1b[0;38;2;242;242;242;48;2;0;255;0mA \x1b[1;1H" + kPlain);
}

TEST_F(ScreenTest, CellsAreComparedByHowTheyLook) {
  host::TerminalView view;
  Put(0, 1, u'A', 0x07);
  Put(0, 2, u'B', 0x07);
  Put(5, 5, 0x01, 0x07);  // shown as a blank
  console.cursor = {0, 1};
  view.Update(console, 25, 80);
  // Another character that looks the same sends nothing.
  Put(5, 5, u' ', 0x07);
  EXPECT_EQ(view.Update(console, 25, 80), "");
  // The window moves down the buffer by a row: every row shows another.
  if (console.height < 27) GTEST_SKIP() << "the buffer has no room below the window";
  console.window.Top += 1;
  console.window.Bottom += 1;
  EXPECT_EQ(view.Update(console, 25, 80), "\x1b[1;1HA\x1b[2;1HB\x1b[3;1H \x1b[1;1H");

  // Drawn in the terminal's palette, a new color table changes no cell.
  host::TerminalView indexed(true);
  indexed.Update(console, 25, 80);
  console.colors[0] = 0x123456;
  console.colors[7] = 0x654321;
  EXPECT_EQ(indexed.Update(console, 25, 80), "");
  // Drawn in RGB values, it changes every cell that uses them: here all,
  // as a new view draws them.
  std::string frame = view.Update(console, 25, 80);
  host::TerminalView fresh;
  EXPECT_EQ(kClear + "\x1b[1;1H" + frame, fresh.Update(console, 25, 80));
  EXPECT_NE(frame.find("\x1b[0;38;2;33;67;101;48;2;86;52;18mA"), std::string::npos);
}

TEST_F(ScreenTest, AShrunkenWindowIsDrawnAfresh) {
  host::TerminalView view;
  view.Update(console, 25, 80);
  console.window = {0, 0, 78, 23};
  std::string redraw = view.Update(console, 25, 80);
  EXPECT_EQ(redraw.rfind(kClear, 0), 0u);
  EXPECT_EQ(redraw.find("\x1b[1;80H"), std::string::npos);
  EXPECT_NE(redraw.find("\x1b[24;1H"), std::string::npos);
  EXPECT_EQ(redraw.find("\x1b[25;1H"), std::string::npos);
}

TEST_F(ScreenTest, ALowTerminalShowsTheRowsWithTheCursor) {
  host::TerminalView view;
  Put(0, 20, u'Z', 0x07);
  console.cursor = {1, 20};
  std::string frame = view.Update(console, 10, 80);
  // Rows 11 to 20 of the window on the terminal's rows 1 to 10.
  EXPECT_NE(frame.find("\x1b[10;1HZ"), std::string::npos);
  EXPECT_EQ(frame.find("\x1b[11;1H"), std::string::npos);
  EXPECT_TRUE(frame.ends_with("\x1b[10;2H"));
  EXPECT_EQ(view.Leave(console), "\x1b[11;1H\x1b[0m\x1b[J");
}

TEST_F(ScreenTest, PictureOfTheWindow) {
  Put(3, 2, u'A', 0x1F);
  Put(4, 2, u'<', 0x1F);
  Put(5, 2, u'&', 0x4E);
  Put(6, 2, u'b', 0x4E | 0x4000);  // reverse video
  Put(0, 24, u'z', 0x07);
  Put(0, 25, u'!', 0x07);    // below the window
  Put(10, 3, 0xFFFF, 0x07);  // a character no XML text may hold
  Put(11, 3, 0xD800, 0x07);  // half a pair
  std::string svg = host::ConsoleSvg(console);
  EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"720\" height=\"450\"", 0),
            0u);
  for (const char* part :
       {"<rect x=\"0\" y=\"0\" width=\"720\" height=\"18\" fill=\"#0c0c0c\"/>\n",
        "<rect x=\"0\" y=\"36\" width=\"27\" height=\"18\" fill=\"#0c0c0c\"/>\n"
        "<rect x=\"27\" y=\"36\" width=\"18\" height=\"18\" fill=\"#0037da\"/>\n"
        "<rect x=\"45\" y=\"36\" width=\"9\" height=\"18\" fill=\"#c50f1f\"/>\n"
        "<rect x=\"54\" y=\"36\" width=\"9\" height=\"18\" fill=\"#f9f1a5\"/>\n"
        "<rect x=\"63\" y=\"36\" width=\"657\" height=\"18\" fill=\"#0c0c0c\"/>\n"
        "<text x=\"27 36\" y=\"50\" fill=\"#f2f2f2\">A&lt;</text>\n"
        "<text x=\"45\" y=\"50\" fill=\"#f9f1a5\">&amp;</text>\n"
        "<text x=\"54\" y=\"50\" fill=\"#c50f1f\">b</text>\n",
        "<text x=\"90 99\" y=\"68\" fill=\"#cccccc\">\uFFFD\uFFFD</text>\n",
        "<text x=\"0\" y=\"446\" fill=\"#cccccc\">z</text>\n</svg>\n"})
    EXPECT_NE(svg.find(part), std::string::npos) << part;
  EXPECT_EQ(svg.find("!"), std::string::npos);
}

// Runs vantor with its standard output and error on a terminal.
std::string RunOnTerminal(const std::vector<std::string>& arguments) {
  int master = -1, slave = -1;
  winsize size{};
  size.ws_row = 30;
  size.ws_col = 100;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return "no terminal";
  std::string program = testing_support::BinaryDir() + "/vantor";
  std::vector<std::string> copies = arguments;
  std::vector<char*> argv{program.data()};
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, slave, 1);
  posix_spawn_file_actions_adddup2(&actions, slave, 2);
  posix_spawn_file_actions_addclose(&actions, master);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(slave);
  std::string output;
  char buffer[4096];
  ssize_t n;
  // The read fails with EIO once the child has closed the terminal.
  while (spawned == 0 && (n = read(master, buffer, sizeof buffer)) > 0)
    output.append(buffer, static_cast<size_t>(n));
  close(master);
  if (spawned == 0) waitpid(pid, nullptr, 0);
  return output;
}

TEST(ScreenShellTest, OnATerminalTheOutputGoesIntoTheVisibleConsole) {
  // Inline: the console's row where the terminal's cursor stood, nothing
  // cleared or placed by position, and the cursor left on the next line.
  std::string shown = RunOnTerminal({"-c", "echo %@ZIRUROZ[1]"});
  EXPECT_EQ(shown, kPlain + "#0037da\x1b[0m\r\r\n" + kPlain + "\x1b[0m");

  // The whole window, as a console shows it.
  shown = RunOnTerminal({"--full-window", "-c", "echo %@ZIRUROZ[1]"});
  EXPECT_EQ(shown.rfind(kClear + "\x1b[1;1H" + kPlain, 0), 0u);
  // The echo lands in row 1 of the console; its line end moves the cursor.
  EXPECT_NE(shown.find("\x1b[1;1H#0037da\x1b[2;1H"), std::string::npos);
  EXPECT_TRUE(shown.ends_with("\x1b[2;1H\x1b[0m\x1b[J"));

  // Without a terminal the streams get it, and a picture can still be had.
  std::string dir = testing_support::MakeTempDir();
  auto result = testing_support::RunVantor({"--svg", dir + "/c.svg", "-c", "echo %@ZIRUROZ[1]"});
  EXPECT_EQ(result.out, "#0037da\r\n");
  std::string svg = testing_support::ReadFile(dir + "/c.svg");
  EXPECT_NE(svg.find("<text x=\"0 9 18 27 36 45 54\" y=\"14\" fill=\"#cccccc\">#0037da</text>"),
            std::string::npos);
  testing_support::RemoveTree(dir);

  shown = RunOnTerminal({"--no-screen", "-c", "echo %@ZIRUROZ[1]"});
  EXPECT_EQ(shown, "#0037da\r\r\n");  // the terminal turns the line feed into CR LF
}

// What a person sees of the inline view: rows appear below where the
// cursor stood, a row that changes is redrawn in place, rows beyond the
// terminal's height scroll it, and rows that scrolled away are never
// reached for again.
TEST_F(ScreenTest, InlineRowsFlowAndScrollTheTerminal) {
  host::InlineView view;
  auto write = [](const char16_t* text) { win::WriteConsoleDirect(text); };
  // The first frame starts where the terminal's cursor stands.
  EXPECT_EQ(view.Update(console, 5, 100), kPlain);
  write(u"ab\r\ncd");
  EXPECT_EQ(view.Update(console, 5, 100), "ab\x1b[0m\r\n" + kPlain + "cd");
  // A changed row: from its first changed cell, and the cells that went
  // blank erased.
  console.cursor = {0, 0};
  write(u"aX");
  console.cursor = {1, 1};
  write(u" ");
  console.cursor = {1, 1};
  EXPECT_EQ(view.Update(console, 5, 100), "\x1b[1A\x1b[2GX\x1b[1B\x1b[2G\x1b[0m\x1b[K" + kPlain);
  // Six more rows on a terminal of five: each drawn as it comes, the
  // terminal scrolling, ending with the cursor on the last.
  write(u"\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6");
  std::string frame = view.Update(console, 5, 100);
  EXPECT_EQ(frame.find("\x1b[H"), std::string::npos);
  for (const char* text : {"1", "2", "3", "4", "5", "6"})
    EXPECT_NE(frame.find(text), std::string::npos);
  // Row 0 scrolled away: a change to it is not drawn, nor is the cursor
  // sent up to reach it.
  console.cursor = {0, 0};
  write(u"Z");
  console.cursor = {1, 7};
  frame = view.Update(console, 5, 100);
  EXPECT_EQ(frame.find("Z"), std::string::npos) << frame;
  EXPECT_EQ(frame.find("A"), std::string::npos) << frame;
  // Leaving puts the cursor on the line after the output.
  EXPECT_EQ(view.Leave(console), "\x1b[0m\r\n");
}

// The console's buffer scrolls at its last row: the view follows its rows
// instead of drawing the shifted buffer again.
TEST_F(ScreenTest, InlineFollowsTheBufferWhenItScrolls) {
  host::InlineView view;
  console.cursor = {0, static_cast<int16_t>(console.height - 2)};
  view.Update(console, 25, 100);
  win::WriteConsoleDirect(u"x\r\ny\r\nz");
  std::string frame = view.Update(console, 25, 100);
  EXPECT_EQ(frame, "x\x1b[0m\r\n" + kPlain + "y\x1b[0m\r\n" + kPlain + "z") << frame;
  EXPECT_EQ(view.Update(console, 25, 100), "");
}

// Lines the terminal echoed as they were typed (more than it has rows) are
// taken as shown: not drawn again, and what follows goes below them.
TEST_F(ScreenTest, InlineTakesEchoedLinesAsShown) {
  host::InlineView view;
  view.Update(console, 3, 100);
  int from = console.cursor.Y;
  win::WriteConsoleDirect(u"one\r\ntwo\r\nthree\r\nfour\r\n");
  view.TakeEchoed(console, from);
  EXPECT_EQ(view.Update(console, 3, 100), kPlain);
  win::WriteConsoleDirect(u"five");
  EXPECT_EQ(view.Update(console, 3, 100), "five");
}

// Ctrl+L: the terminal cleared and the flow's last rows drawn from its top.
TEST_F(ScreenTest, InlineRedrawClearsAndDrawsTheRowsAgain) {
  host::InlineView view;
  view.Update(console, 3, 100);
  win::WriteConsoleDirect(u"A\r\nB\r\nC\r\nD");
  view.Update(console, 3, 100);
  std::string redraw = view.Redraw(console, 3, 100);
  EXPECT_EQ(redraw.rfind(kClear, 0), 0u) << redraw;
  EXPECT_EQ(redraw.find("A"), std::string::npos) << redraw;
  EXPECT_EQ(redraw.find("\x1b[1A"), std::string::npos) << redraw;
  EXPECT_NE(redraw.find("B"), std::string::npos) << redraw;
  EXPECT_LT(redraw.find("B"), redraw.find("C")) << redraw;
  EXPECT_LT(redraw.find("C"), redraw.find("D")) << redraw;
}

}  // namespace
