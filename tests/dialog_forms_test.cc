// The color dialog as a person meets it: vantor in a terminal (a tmux of its
// own), the form drawn over the console, keys typed into it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "tests/test_support.h"

namespace {

std::string Shell(const std::string& command) {
  return testing_support::CommandOutput(command + " 2>/dev/null");
}

class DialogFormTest : public testing_support::DirTest {
 protected:
  void SetUp() override {
    DirTest::SetUp();
    if (Shell("command -v tmux").empty()) GTEST_SKIP() << "no tmux";
    static int sessions = 0;
    tmux = "tmux -L tinctor-forms-" + std::to_string(getpid()) + "-" + std::to_string(++sessions) +
           " ";
    std::string shell = testing_support::BinaryDir() + "/vantor --registry " + dir + "/registry";
    Shell(tmux + "new-session -d -x 100 -y 30 '" + shell + "; sleep 60'");
    ASSERT_TRUE(WaitFor("loaded.")) << Screen();
  }
  void TearDown() override {
    if (!tmux.empty()) Shell(tmux + "kill-server");
    DirTest::TearDown();
  }

  std::string Screen() { return Shell(tmux + "capture-pane -p"); }
  void Keys(const std::string& keys) { Shell(tmux + "send-keys " + keys); }
  // Waits up to five seconds for `text` on the screen.
  bool WaitFor(const std::string& text) {
    for (int i = 0; i < 100; ++i) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  std::string tmux;
};

TEST_F(DialogFormTest, TypingANameAndEnterPicksIt) {
  Keys("'echo %@PICKCOLOR[red,2]' Enter");
  ASSERT_TRUE(WaitFor("Custom colors:")) << Screen();
  EXPECT_NE(Screen().find("#ff0000"), std::string::npos) << Screen();
  Keys("aqua");
  ASSERT_TRUE(WaitFor("#00ffff")) << Screen();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("\nAqua\n")) << Screen();
  // The form is gone: the console shows again where it stood.
  EXPECT_EQ(Screen().find("Custom colors:"), std::string::npos) << Screen();
}

TEST_F(DialogFormTest, EscapeCancels) {
  Keys("'echo %@PICKCOLOR[red,2] done' Enter");
  ASSERT_TRUE(WaitFor("Custom colors:")) << Screen();
  Keys("Escape");
  ASSERT_TRUE(WaitFor("\n0 done\n")) << Screen();
}

TEST_F(DialogFormTest, TheArrowsChangeRedGreenAndBlue) {
  Keys("'echo %@PICKCOLOR[0,0,0,4]' Enter");
  ASSERT_TRUE(WaitFor("Custom colors:")) << Screen();
  Keys("Tab Right Right Tab PageUp Enter");
  ASSERT_TRUE(WaitFor("\n2,16,0\n")) << Screen();
}

}  // namespace
