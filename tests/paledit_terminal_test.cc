// PALEDIT for real in a pseudo-terminal: tmux on a socket of its own runs the
// shell, keys are typed into it, and the screen is read back with its colors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/test_support.h"

namespace {

class PaleditTerminalTest : public testing_support::TerminalTest {
 protected:
  PaleditTerminalTest() : TerminalTest("paledit") {}

  // Starts the shell in a 100 x 30 terminal; when it ends, the terminal's
  // settings are written to `dir_/after`.
  void Start(const std::string& options = "") {
    const std::string script = "cd " + dir_ + " && stty -g > before; " +
                               testing_support::BinaryDir() + "/vantor --noloadmsg 1 " + options +
                               "; stty -g > after; sleep 60";
    ASSERT_TRUE(Tmux::Start(script, 100, 30));
    ASSERT_TRUE(WaitFor(">")) << Screen();
  }

  bool TerminalRestored() {
    return WhenWritten("after") == testing_support::ReadFile(dir_ + "/before");
  }
  // The shell: the only child of the pane's own shell.
  int ShellPid() {
    return std::atoi(
        testing_support::CommandOutput("pgrep -P " + std::to_string(PanePid())).c_str());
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
    return testing_support::Eventually([&] { return RowOneBackground() == rgb; });
  }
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

// The load dialog's form lists the directories first, then the files its
// filter shows (no hidden ones), and Tab completes a name as far as every
// match agrees, into a directory too.
TEST_F(PaleditTerminalTest, TheFileFormListsAndCompletesNames) {
  std::filesystem::create_directory(dir_ + "/sub");
  std::filesystem::create_directory(dir_ + "/.hidden");
  for (const char* name : {"scheme-one.ini", "scheme-two.ini", ".secret.ini", "sub/dusk.txt"}) {
    const auto run = testing_support::RunVantor(
        {"--noloadmsg", "1", "-c", "ziruroz /D /C1:orange /S:\"" + dir_ + "/" + name + "\""});
    ASSERT_EQ(run.status, 0) << run.err;
  }
  Start();
  Keys("'paledit /d' Enter");
  ASSERT_TRUE(WaitFor("File loaded:  defaults")) << Screen();
  Keys("L");
  ASSERT_TRUE(WaitFor("Load Ziruroz File:")) << Screen();
  ASSERT_TRUE(WaitFor("scheme-two.ini")) << Screen();
  const std::string listed = Screen();
  EXPECT_LT(listed.find(".hidden/"), listed.find("sub/")) << listed;
  EXPECT_LT(listed.find("sub/"), listed.find("scheme-one.ini")) << listed;
  EXPECT_LT(listed.find("scheme-one.ini"), listed.find("scheme-two.ini")) << listed;
  EXPECT_EQ(listed.find(".secret.ini"), std::string::npos) << listed;
  Keys("sch Tab");
  ASSERT_TRUE(WaitFor("Name: scheme- ")) << Screen();
  Keys("BSpace BSpace BSpace BSpace BSpace BSpace BSpace su Tab");
  ASSERT_TRUE(WaitFor("Name: sub/ ")) << Screen();
  ASSERT_TRUE(WaitFor("dusk.txt")) << Screen();
  Keys("d Tab Enter");
  ASSERT_TRUE(WaitFor("File loaded:  dusk.txt")) << Screen();
  EXPECT_TRUE(WaitForRowOne("255;165;0")) << Screen(true);
}

// A name is text from outside: what it holds shows, and nothing of it
// reaches the terminal as a control (here a sequence that clears the screen).
TEST_F(PaleditTerminalTest, TheFileFormShowsControlsInNamesAsBlanks) {
  std::filesystem::create_directory(dir_ + "/x\x1b[2J\xc2\x9b" + "2Jy");
  Start();
  Keys("'paledit /d' Enter");
  ASSERT_TRUE(WaitFor("File loaded:  defaults")) << Screen();
  Keys("L");
  ASSERT_TRUE(WaitFor("x [2J 2Jy/")) << Screen();
  EXPECT_NE(Screen().find("File loaded:  defaults"), std::string::npos) << Screen();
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
