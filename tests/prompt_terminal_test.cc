// The shell's prompt for a person at a terminal: tmux on a socket of its own
// runs the shell in a directory of the test's, keys are typed into it and
// the screen is read back.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/test_support.h"

namespace {

std::string Capture(const std::string& command) { return testing_support::CommandOutput(command); }

class PromptTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
    dir_ = testing_support::MakeTempDir();
    socket_ = "prompt-" + std::to_string(getpid());
    for (const char* name : {"alpha.ini", "alphabet.txt", "my scheme.txt"})
      testing_support::WriteFile(dir_ + "/" + name, "");
    // The shell's status and the terminal's settings after it are written
    // to files when it ends.
    const std::string script = "cd " + dir_ + " && stty -g > before; " +
                               testing_support::BinaryDir() +
                               "/vantor; echo $? > status; stty -g > after; sleep 60";
    ASSERT_EQ(std::system(
                  ("tmux -L " + socket_ + " new-session -d -x 100 -y 40 '" + script + "'").c_str()),
              0);
    ASSERT_TRUE(WaitFor("\n>")) << Screen();
  }
  void TearDown() override {
    if (socket_.empty()) return;
    std::system(("tmux -L " + socket_ + " kill-server >/dev/null 2>&1").c_str());
    testing_support::RemoveTree(dir_);
  }

  void Keys(const std::string& keys) {
    std::system(("tmux -L " + socket_ + " send-keys " + keys).c_str());
  }
  std::string Screen() { return Capture("tmux -L " + socket_ + " capture-pane -p"); }
  bool WaitFor(const std::string& text) {
    for (int i = 0; i < 200; ++i) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  std::string WhenWritten(const std::string& name) {
    for (int i = 0; i < 200; ++i) {
      std::string text = testing_support::ReadFile(dir_ + "/" + name);
      if (!text.empty()) return text;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
  }

  std::string dir_;
  std::string socket_;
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

}  // namespace
