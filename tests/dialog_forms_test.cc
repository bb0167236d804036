// The color dialog as a person meets it: vantor in a terminal (a tmux of its
// own), the form drawn over the console, keys typed into it.
#include <gtest/gtest.h>

#include <string>

#include "tests/test_support.h"

namespace {

class DialogFormTest : public testing_support::DirTest, protected testing_support::Tmux {
 protected:
  DialogFormTest() : Tmux("tinctor-forms") {}
  void SetUp() override {
    DirTest::SetUp();
    if (!Available()) GTEST_SKIP() << "no tmux";
    std::string shell = testing_support::BinaryDir() + "/vantor --registry " + dir + "/registry";
    ASSERT_TRUE(Start(shell + "; sleep 60", 100, 30));
    ASSERT_TRUE(WaitFor("loaded.")) << Screen();
  }
  void TearDown() override {
    Stop();
    DirTest::TearDown();
  }

  // Waits up to five seconds for `text` on the screen.
  bool WaitFor(const std::string& text) { return Tmux::WaitFor(text, false, 5); }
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
