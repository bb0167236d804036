// The shell's prompt for a person at a terminal: tmux on a socket of its own
// runs the shell in a directory of the test's, keys are typed into it and
// the screen is read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/test_support.h"

namespace {

class PromptTerminalTest : public ::testing::Test, protected testing_support::Tmux {
 protected:
  PromptTerminalTest() : Tmux("prompt") {}
  void SetUp() override {
    if (!Available()) GTEST_SKIP() << "no tmux";
    dir_ = testing_support::MakeTempDir();
    std::filesystem::create_directory(dir_ + "/sub");
    for (const char* name : {"alpha.ini", "alphabet.txt", "my scheme.txt", "sub/deep.ini"})
      testing_support::WriteFile(dir_ + "/" + name, "");
    // The shell's status and the terminal's settings after it are written
    // to files when it ends.
    const std::string script = "cd " + dir_ + " && stty -g > before; " +
                               testing_support::BinaryDir() +
                               "/vantor; echo $? > status; stty -g > after; sleep 60";
    ASSERT_TRUE(Start(script, 100, 40));
    ASSERT_TRUE(WaitFor("\n>")) << Screen();
  }
  void TearDown() override {
    if (dir_.empty()) return;
    Stop();
    testing_support::RemoveTree(dir_);
  }

  std::string WhenWritten(const std::string& name) {
    return testing_support::ReadFileWhenWritten(dir_ + "/" + name);
  }

  std::string dir_;
};

// Each row's keys are typed at a fresh prompt; the screen then shows the
// row's text (each line's command echoes what it was given).
TEST_F(PromptTerminalTest, EditingHistoryCompletionAndCtrlC) {
  const struct {
    const char* keys;
    const char* shows;
  } rows[] = {
      {"'echo one' Enter", "\n> echo one\none\n"},
      {"'ech x' Left Left 'o' End ' y' Enter", "\n> echo x y\nx y\n"},
      {"Up Up End ' three' Enter", "\n> echo one three\none three\n"},
      {"Up Up Down Enter", "\n> echo one three\none three\n> echo one three\n"},
      {"'echo one' Home DC DC 'E' C-e ' four' Enter", "\n> Eho one four\n"},
      {"'echo gone' C-c", "\n> echo gone^C\n>"},
      {"'echo /R:alp' Tab Tab", "\nalpha.ini  alphabet.txt\n> echo /R:alpha"},
      {"'.ini' Enter", "\n/R:alpha.ini\n"},
      {"'echo my' Tab Enter", "\n\"my scheme.txt\"\n"},
      // Ctrl+C while a command reads the console still reaches the command.
      {"'ziruroz /R:-' Enter", "Reading text from the console"},
      {"C-c", "File is empty"},
  };
  for (const auto& row : rows) {
    // Keys typed before the shell is back at its prompt (or before a command
    // waits for its line) would meet the terminal in line mode.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    Keys(row.keys);
    ASSERT_TRUE(WaitFor(row.shows)) << row.keys << "\n" << Screen();
  }
  EXPECT_EQ(Screen().find("^["), std::string::npos) << Screen();
  // Ctrl+D ends the shell only on an empty line; its status is the last
  // command's, and the terminal is as it was.
  Keys("'nothing' C-d Enter");
  ASSERT_TRUE(WaitFor("\n> nothing\nUnknown command")) << Screen();
  Keys("C-d");
  EXPECT_EQ(WhenWritten("status"), "1\n") << Screen();
  EXPECT_EQ(WhenWritten("after"), testing_support::ReadFile(dir_ + "/before"));
}

// Outside quotes a completed name separates with "\\", which the module
// does not read as an option; a rooted name too.
TEST_F(PromptTerminalTest, CompletedNamesAreNamesTheModuleTakes) {
  Keys("'ziruroz /D /C1:orange /X /S:su' Tab 'd' Tab Enter");
  ASSERT_TRUE(WaitFor("\n> ziruroz /D /C1:orange /X /S:sub\\deep.ini\n")) << Screen();
  Keys("'ziruroz /X /S:' '" + dir_ + "/su' Tab 'd' Tab Enter");
  std::string rooted = dir_ + "/sub/deep.ini";
  std::replace(rooted.begin(), rooted.end(), '/', '\\');
  ASSERT_TRUE(WaitFor("/S:" + rooted + "\nSaved 16 colors")) << Screen();
  EXPECT_EQ(Screen().find("Tinctor plugin:"), std::string::npos) << Screen();
}

}  // namespace
