// PALEDIT for real in a pseudo-terminal: tmux on a socket of its own runs the
// shell, keys are typed into it, and the screen is read back with its colors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/test_support.h"

namespace {

std::string Capture(const std::string& command) { return testing_support::CommandOutput(command); }

class PaleditTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
    dir_ = testing_support::MakeTempDir();
    static int count = 0;
    socket_ = "paledit-" + std::to_string(getpid()) + "-" + std::to_string(++count);
  }
  void TearDown() override {
    if (socket_.empty()) return;
    std::system(("tmux -L " + socket_ + " kill-server >/dev/null 2>&1").c_str());
    testing_support::RemoveTree(dir_);
  }

  // Starts the shell in a 100 x 30 terminal; when it ends, the terminal's
  // settings are written to `dir_/after`.
  void Start(const std::string& options = "") {
    const std::string script = "cd " + dir_ + " && stty -g > before; " +
                               testing_support::BinaryDir() + "/vantor --noloadmsg 1 " + options +
                               "; stty -g > after; sleep 60";
    const std::string command =
        "tmux -L " + socket_ + " new-session -d -x 100 -y 30 '" + script + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(WaitFor(">")) << Screen();
  }

  void Keys(const std::string& keys) {
    std::system(("tmux -L " + socket_ + " send-keys " + keys).c_str());
  }
  std::string Screen(bool colors = false) {
    return Capture("tmux -L " + socket_ + " capture-pane -p" + (colors ? " -e" : ""));
  }
  bool WaitFor(const std::string& text, bool colors = false) {
    for (int i = 0; i < 200; ++i) {
      if (Screen(colors).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool TerminalRestored() {
    for (int i = 0; i < 200; ++i) {
      std::string after = testing_support::ReadFile(dir_ + "/after");
      if (!after.empty()) return after == testing_support::ReadFile(dir_ + "/before");
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // The shell: the only child of the pane's own shell.
  int ShellPid() {
    std::string pane = Capture("tmux -L " + socket_ + " list-panes -F '#{pane_pid}'");
    return std::atoi(Capture("pgrep -P " + std::to_string(std::atoi(pane.c_str()))).c_str());
  }

  // The background of the grid row for background 1, as "R;G;B".
  std::string RowOneBackground() {
    const std::string screen = Screen(true);
    size_t row = screen.find("   1 : ");
    size_t at = row == std::string::npos ? row : screen.find("48;2;", row);
    if (at == std::string::npos) return "";
    at += 5;
    return screen.substr(at, screen.find('m', at) - at);
  }
  bool WaitForRowOne(const std::string& rgb) {
    for (int i = 0; i < 200; ++i) {
      if (RowOneBackground() == rgb) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  std::string dir_;
  std::string socket_;
};

TEST_F(PaleditTerminalTest, TheGridInItsColorsTheArrowsAndTheTerminalBack) {
  Start();
  Keys("'paledit /d' Enter");
  ASSERT_TRUE(WaitFor("File loaded:  defaults")) << Screen();
  // Cell 1E: the defaults' bright yellow on their blue, straight from the ziruroz.
  const std::string screen = Screen(true);
  const size_t row1 = screen.find("   1 : ");
  ASSERT_NE(row1, std::string::npos) << screen;
  EXPECT_NE(screen.find("48;2;0;0;153m", row1), std::string::npos) << screen;
  EXPECT_NE(screen.find("38;2;255;255;0m 1E ", row1), std::string::npos) << screen;
  Keys("Down");
  ASSERT_TRUE(WaitFor("Background (1)")) << Screen();
  Keys("Right");
  ASSERT_TRUE(WaitFor("Foreground (0)")) << Screen();
  Keys("Escape");
  ASSERT_TRUE(WaitFor("\n>\n")) << Screen();
  // Typed text shows again: the terminal is back in line mode.
  Keys("option Enter");
  ASSERT_TRUE(WaitFor("stdcolors=Black on Blue")) << Screen();
  Keys("exit Enter");
  EXPECT_TRUE(TerminalRestored());
}

// A person edits a color in the color dialog's form, undoes and redoes it,
// saves and loads through the file dialogs' forms, and leaves.
TEST_F(PaleditTerminalTest, EditUndoRedoSaveAndLoadAtTheKeyboard) {
  Start("--registry " + dir_ + "/registry");
  Keys("'paledit /d' Enter");
  ASSERT_TRUE(WaitFor("File loaded:  defaults")) << Screen();
  ASSERT_TRUE(WaitForRowOne("0;0;153")) << Screen(true);
  Keys("1");
  ASSERT_TRUE(WaitFor("Edit color #1 - Blue")) << Screen();
  Keys("orange");
  ASSERT_TRUE(WaitFor("#ffa500")) << Screen();
  Keys("Enter");
  ASSERT_TRUE(WaitForRowOne("255;165;0")) << Screen(true);
  Keys("C-z");
  ASSERT_TRUE(WaitFor("0 / 1")) << Screen();
  EXPECT_TRUE(WaitForRowOne("0;0;153")) << Screen(true);
  Keys("C-y");
  ASSERT_TRUE(WaitFor("1 / 0")) << Screen();
  EXPECT_TRUE(WaitForRowOne("255;165;0")) << Screen(true);

  Keys("S");
  ASSERT_TRUE(WaitFor("Save File Info")) << Screen();
  Keys("Mine Enter");
  ASSERT_TRUE(WaitFor("Save Ziruroz File:")) << Screen();
  Keys("mine.itermcolors Enter");
  ASSERT_TRUE(WaitFor("File saved:  mine.itermcolors")) << Screen();
  const std::string saved = testing_support::ReadFile(dir_ + "/mine.itermcolors");
  EXPECT_NE(saved.find("Name:\t\tMine"), std::string::npos) << saved;

  Keys("F8");
  ASSERT_TRUE(WaitFor("0 / 1")) << Screen();
  ASSERT_TRUE(WaitForRowOne("0;0;153")) << Screen(true);
  Keys("L");
  ASSERT_TRUE(WaitFor("Load Ziruroz File:")) << Screen();
  Keys("mine.itermcolors Enter");
  ASSERT_TRUE(WaitFor("File loaded:  mine.itermcolors")) << Screen();
  EXPECT_TRUE(WaitForRowOne("255;165;0")) << Screen(true);

  Keys("Escape");
  ASSERT_TRUE(WaitFor("\n>\n")) << Screen();
  Keys("option Enter");
  ASSERT_TRUE(WaitFor("stdcolors=White on Black")) << Screen();
  Keys("exit Enter");
  EXPECT_TRUE(TerminalRestored());
}

TEST_F(PaleditTerminalTest, CtrlCIsTheBreakAndACrashPutsTheTerminalBack) {
  Start();
  Keys("'paledit' Enter");
  ASSERT_TRUE(WaitFor("ESC: Exit")) << Screen();
  Keys("C-c");
  ASSERT_TRUE(WaitFor(" ^C")) << Screen();
  ASSERT_TRUE(WaitFor("\n>\n")) << Screen();
  Keys("'paledit' Enter");
  ASSERT_TRUE(WaitFor("ESC: Exit")) << Screen();
  // A crash while the editor reads keys.
  const int shell = ShellPid();
  ASSERT_GT(shell, 0);
  kill(shell, SIGSEGV);
  EXPECT_TRUE(TerminalRestored());
}

}  // namespace
