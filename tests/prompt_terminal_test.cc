// The shell's prompt for a person at a terminal: tmux on a socket of its own
// runs the shell in a directory of the test's, keys are typed into it and
// the screen is read back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/test_support.h"

namespace {

class PromptTerminalTest : public testing_support::TerminalTest {
 protected:
  PromptTerminalTest() : TerminalTest("prompt") {}
  void SetUp() override {
    TerminalTest::SetUp();
    if (dir_.empty()) return;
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
};

// Each row's keys are typed at a fresh prompt; the screen then shows the
// row's text (each line's command echoes what it was given).
TEST_F(PromptTerminalTest, EditingHistoryCompletionAndCtrlC) {
  // `after`: what the cursor stands after once the shell waits for the
  // row's keys (keys typed before would meet the terminal in line mode).
  const struct {
    const char* after;
    const char* keys;
    const char* shows;
  } rows[] = {
      {"> ", "'echo one' Enter", "\n> echo one\none\n"},
      {"> ", "'ech x' Left Left 'o' End ' y' Enter", "\n> echo x y\nx y\n"},
      {"> ", "Up Up End ' three' Enter", "\n> echo one three\none three\n"},
      {"> ", "Up Up Down Enter", "\n> echo one three\none three\n> echo one three\n"},
      {"> ", "'echo one' Home DC DC 'E' C-e ' four' Enter", "\n> Eho one four\n"},
      {"> ", "'echo gone' C-c", "\n> echo gone^C\n>"},
      {"> ", "'echo /R:alp' Tab Tab", "\nalpha.ini  alphabet.txt\n> echo /R:alpha"},
      {"alpha", "'.ini' Enter", "\n/R:alpha.ini\n"},
      {"> ", "'echo my' Tab Enter", "\n\"my scheme.txt\"\n"},
      // Ctrl+C while a command reads the console still reaches the command.
      {"> ", "'ziruroz /R:-' Enter", "Reading text from the console"},
      {"", "C-c", "File is empty"},
  };
  for (const auto& row : rows) {
    ASSERT_TRUE(WaitForCursorAfter(row.after)) << row.keys << "\n" << Screen();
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

// Ctrl+C while a command waits (a download that never ends, a named pipe
// that nobody writes) ends that command as the console's break does: its
// temporary file goes, the shell and its prompt stay.
TEST(PromptBreakTest, CtrlCEndsTheCommandThatWaitsNotTheShell) {
  if (!testing_support::Tmux::Available()) GTEST_SKIP() << "no tmux";
  const std::string dir = testing_support::MakeTempDir();
  testing_support::TestServers servers;
  ASSERT_TRUE(testing_support::StartTestServers(dir, servers));
  std::filesystem::create_directory(dir + "/tmp");
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
  const testing_support::Tmux tmux("break");
  ASSERT_TRUE(tmux.Start("cd " + dir + " && no_proxy=127.0.0.1 " + testing_support::BinaryDir() +
                             "/vantor --env TMPDIR=" + dir +
                             "/tmp; echo status $? > status; sleep 60",
                         100, 40));
  ASSERT_TRUE(tmux.WaitFor("\n>"));
  const struct {
    std::string command;
    const char* message;
  } rows[] = {
      {"ziruroz /R:http://127.0.0.1:" + std::to_string(servers.http) + "/trickle",
       "The operation was canceled"},
      {"ziruroz /R:fifo", "The I/O operation has been aborted"},
  };
  for (const auto& row : rows) {
    tmux.Keys("'" + row.command + "' Enter");
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    tmux.Keys("C-c");
    ASSERT_TRUE(tmux.WaitFor(row.message, false, 10)) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("^C\n>", false, 10)) << tmux.Screen();
    EXPECT_TRUE(std::filesystem::is_empty(dir + "/tmp")) << row.command;
  }
  tmux.Keys("'echo still here' Enter");
  EXPECT_TRUE(tmux.WaitFor("\nstill here\n")) << tmux.Screen();
  tmux.Keys("'exit 4' Enter");
  EXPECT_EQ(testing_support::ReadFileWhenWritten(dir + "/status"), "status 4\n");
  tmux.Stop();
  testing_support::StopTestServers(servers);
  testing_support::RemoveTree(dir);
}

}  // namespace
