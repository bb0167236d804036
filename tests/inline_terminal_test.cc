// The shell at a real terminal (tmux) as a person meets it: output flows
// inline and stays, full-screen work gives the terminal back, Ctrl+L draws
// again, and Ctrl+C ends the command of a -c run or a batch file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/keyboard.h"
#include "platform/sim/world.h"
#include "tests/test_support.h"

namespace {

class InlineTerminalTest : public testing_support::TerminalTest {
 protected:
  InlineTerminalTest() : TerminalTest("inline") {}
  // Runs `script` in the test's directory, `vantor` standing for the shell.
  void Run(const std::string& script, int columns = 100, int rows = 40) {
    std::string text = "cd " + dir_ + " && PATH=" + testing_support::BinaryDir() + ":$PATH; " +
                       script + "; sleep 60";
    ASSERT_TRUE(Start(text, columns, rows));
  }
};

// What was on the terminal stays, and a -c run's text stays after it.
TEST_F(InlineTerminalTest, ARunsOutputStaysBelowWhatWasThere) {
  Run("echo BEFORE; vantor -c 'ziruroz /D /Q /SI:-'; echo AFTER");
  ASSERT_TRUE(WaitFor("AFTER")) << Screen();
  const std::string screen = Screen();
  EXPECT_EQ(screen.rfind("BEFORE\n[Table]\nDARK_BLACK     = 0,0,0\n", 0), 0u) << screen;
  EXPECT_NE(screen.find("BRIGHT_WHITE   = 255,255,255\n"), std::string::npos) << screen;
  EXPECT_LT(screen.find("BRIGHT_WHITE"), screen.find("AFTER")) << screen;
}

// A terminal narrower than the console's rows is told that they are cut.
TEST_F(InlineTerminalTest, ANarrowTerminalSaysThatRowsAreCut) {
  Run("vantor -c 'ziruroz /D /Q /SI:-'; echo AFTER", 60, 40);
  ASSERT_TRUE(WaitFor("AFTER")) << Screen();
  EXPECT_EQ(Screen().rfind("vantor: the terminal has 60 columns; the console's rows have\n 80 and "
                           "are cut at the terminal's edge\n[Table]\n",
                           0),
            0u)
      << Screen();
}

// Lines typed for a console read stay where they were typed, the command's
// answer and the next prompt below them; Ctrl+L clears the terminal and
// draws the shell's last lines from its top.
TEST_F(InlineTerminalTest, TypedLinesStayAndCtrlLDrawsAgain) {
  Run("echo BEFORE; vantor");
  ASSERT_TRUE(WaitForCursorAfter("> ")) << Screen();
  Keys("'ziruroz /R:- /V' Enter");
  ASSERT_TRUE(WaitFor("(^Z ends)")) << Screen();
  Keys("'black #102030' Enter 'white #f0f0f0' Enter C-z Enter");
  ASSERT_TRUE(WaitForCursorAfter("> ")) << Screen();
  Keys("'echo after' Enter");
  ASSERT_TRUE(WaitFor("\nafter\n")) << Screen();
  std::string screen = Screen();
  EXPECT_EQ(screen.rfind("BEFORE\nTinctor v", 0), 0u) << screen;
  EXPECT_NE(screen.find("> ziruroz /R:- /V\nReading text from the console: (^Z ends)\n"
                        "black #102030\nwhite #f0f0f0\n^Z\n"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("\n> echo after\nafter\n>"), std::string::npos) << screen;

  ASSERT_TRUE(WaitForCursorAfter("> ")) << Screen();
  Keys("C-l");
  ASSERT_TRUE(
      testing_support::Eventually([&] { return Screen().find("BEFORE") == std::string::npos; }, 10))
      << Screen();
  screen = Screen();
  EXPECT_EQ(screen.rfind("Tinctor v", 0), 0u) << screen;
  EXPECT_NE(screen.find("\n> echo after\nafter\n>"), std::string::npos) << screen;
}

// PALEDIT takes the whole terminal and gives it back as it was: the lines
// before it are there again, its screen is gone. A terminal smaller than
// the console's window says so instead of cutting the screen silently.
TEST_F(InlineTerminalTest, TheEditorTakesTheTerminalAndGivesItBack) {
  Run("echo BEFORE; vantor", 80, 20);
  ASSERT_TRUE(WaitForCursorAfter("> ")) << Screen();
  Keys("'paledit' Enter");
  ASSERT_TRUE(WaitFor("ESC: Exit")) << Screen();
  std::string screen = Screen();
  EXPECT_EQ(screen.find("BEFORE"), std::string::npos) << screen;
  EXPECT_NE(screen.find("is smaller than the console window (80x25)"), std::string::npos) << screen;
  Keys("Escape");
  ASSERT_TRUE(WaitFor("> paledit\n>")) << Screen();
  screen = Screen();
  EXPECT_EQ(screen.rfind("BEFORE\nTinctor v", 0), 0u) << screen;
  EXPECT_EQ(screen.find("ESC: Exit"), std::string::npos) << screen;
}

// Ctrl+C in a -c run or a batch file ends the command that waits (here for
// a named pipe nobody writes) as the break does; a batch file then ends,
// and the shell's status is the command's, not that of a killed process.
TEST_F(InlineTerminalTest, CtrlCEndsTheCommandOfARunOrABatchFile) {
  ASSERT_EQ(mkfifo((dir_ + "/fifo").c_str(), 0600), 0);
  testing_support::WriteFile(dir_ + "/two.btm", "echo first\nziruroz /R:fifo\necho NEVER\n");
  Run("vantor -c 'ziruroz /R:fifo'; echo status $? > status; vantor two.btm; "
      "echo status $? > status2");
  // No sign shows that the open waits; the break is sent once it surely does.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  Keys("C-c");
  EXPECT_EQ(WhenWritten("status"), "status 2\n") << Screen();
  ASSERT_TRUE(WaitFor("\nfirst\n")) << Screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  Keys("C-c");
  EXPECT_EQ(WhenWritten("status2"), "status 2\n") << Screen();
  const std::string screen = Screen();
  EXPECT_NE(screen.find("The I/O operation has been aborted"), std::string::npos) << screen;
  EXPECT_NE(screen.find("^C\n"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("NEVER"), std::string::npos) << screen;
}

// The simulated console reads a person's keys through the hook the shell
// sets; a break requested while a program that handles Ctrl+C reads keys
// reaches that program as its Ctrl+C, and an input that ended gives Esc.
class TerminalKeyboardTest : public testing_support::WorldTest {};

win::Dword g_event = 99;
win::Bool PLAT_STDCALL Handler(win::Dword event) noexcept {
  g_event = event;
  return 1;
}

TEST_F(TerminalKeyboardTest, KeysComeThroughTheHookAndABreakIsCtrlC) {
  sim::Keyboard& keyboard = sim::TheWorld().keyboard;
  keyboard.fromTerminal = true;
  std::deque<std::vector<sim::KeyEntry>> typed = {{{0xE0}, {0x48}}, {{'a', true}}};
  keyboard.readTerminal = [&typed](int, std::deque<sim::KeyEntry>& keys) {
    if (typed.empty()) return false;
    keys.insert(keys.end(), typed.front().begin(), typed.front().end());
    typed.pop_front();
    return true;
  };
  EXPECT_EQ(win::ReadKey(), 0xE0);
  EXPECT_EQ(win::ReadKey(), 0x48);
  EXPECT_EQ(win::ReadKey(), 'a');
  EXPECT_NE(win::GetAsyncKeyState(win::kVkMenu), 0);

  ASSERT_TRUE(win::SetConsoleCtrlHandler(Handler, 1));
  sim::RequestBreak();
  EXPECT_EQ(win::KeyWaiting(), 0);
  EXPECT_EQ(g_event, win::kCtrlCEvent);
  EXPECT_FALSE(sim::BreakRequested());
  bool released = false;
  keyboard.releaseTerminal = [&released] { released = true; };
  ASSERT_TRUE(win::SetConsoleCtrlHandler(Handler, 0));
  EXPECT_TRUE(released);
  // Nobody is left to type.
  {
    testing_support::UnansweredNotes notes;
    EXPECT_EQ(win::ReadKey(), 27);
    EXPECT_EQ(notes.what, std::vector<std::string>{"key"});
  }
  EXPECT_FALSE(keyboard.fromTerminal);
  // The hooks hold this test's locals.
  keyboard.readTerminal = nullptr;
  keyboard.releaseTerminal = nullptr;
}

}  // namespace
