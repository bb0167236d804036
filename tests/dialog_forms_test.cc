// The dialogs' forms as a person meets them: vantor in a terminal (a tmux
// of its own), the form drawn over the console, keys typed into it.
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

TEST_F(DialogFormTest, ATextThatIsNoColorIsSaidAndTheFormStays) {
  Keys("'echo %@PICKCOLOR[red,2]' Enter");
  ASSERT_TRUE(WaitFor("Custom colors:")) << Screen();
  Keys("'dakr orange' Enter");
  ASSERT_TRUE(WaitFor("Not a color: \"dakr orange\"")) << Screen();
  EXPECT_NE(Screen().find("Custom colors:"), std::string::npos) << Screen();
  for (int i = 0; i < 11; ++i) Keys("BSpace");
  Keys("'$4' Enter");
  // Custom color 4 is the console's color 4.
  ASSERT_TRUE(WaitFor("\n#c50f1f\n")) << Screen();
}

TEST_F(DialogFormTest, TheFieldNamesTheColorTheArrowsMadeAndCtrlCCancels) {
  Keys("'echo %@PICKCOLOR[0,0,0,4] done' Enter");
  ASSERT_TRUE(WaitFor("Custom colors:")) << Screen();
  EXPECT_NE(Screen().find("#000000"), std::string::npos) << Screen();
  Keys("Tab Right Right");
  ASSERT_TRUE(WaitFor("#020000")) << Screen();
  Keys("C-c");
  ASSERT_TRUE(WaitFor("\n0 done\n")) << Screen();
}

// The Save File Info form through the terminal's own keys: Alt and a
// label's letter, the arrows, Home and Delete in a field.
TEST_F(DialogFormTest, SaveFileInfoTakesAltMnemonicsAndEditingKeys) {
  Keys("paledit Enter");
  ASSERT_TRUE(WaitFor("F5:")) << Screen();
  Keys("I");
  ASSERT_TRUE(WaitFor("Show This Dialog:")) << Screen();
  EXPECT_EQ(Screen().find('&'), std::string::npos) << Screen();
  Keys("M-a");
  Keys("xDusk Home Delete End Left Left BSpace");
  ASSERT_TRUE(WaitFor("Dsk")) << Screen();
  Keys("M-n");
  ASSERT_TRUE(WaitFor("(*) Never")) << Screen();
  Keys("Enter");
  EXPECT_TRUE(testing_support::Eventually([&] {
    return testing_support::ReadFile(dir + "/registry").find("\"SFI dialog\"=4:02000000") !=
           std::string::npos;
  })) << testing_support::ReadFile(dir + "/registry");
  ASSERT_TRUE(WaitFor("F5:")) << Screen();
  EXPECT_EQ(Screen().find("Show This Dialog:"), std::string::npos) << Screen();
}

// A terminal's answer that comes when nobody asked any more (an OSC or a
// device-attributes reply) is dropped whole, never typed.
TEST_F(DialogFormTest, ALateTerminalAnswerIsNeverTyped) {
  std::string osc = "-H 1b 5d 34 3b 31 3b 0d 65 63 68 6f 20 49 4e 4a 0d 1b 5c";  // ...\recho INJ\r
  std::string deviceAttributes = "-H 1b 5b 3f 36 34 3b 31 63";                   // ESC[?64;1c
  Keys(osc);
  Keys(deviceAttributes);
  Keys("-H c2 9d 65 63 68 6f 20 43 31 0d 07");  // 8-bit OSC "echo C1\r" BEL
  Keys("'echo typed' Enter");
  ASSERT_TRUE(WaitFor("\ntyped\n")) << Screen();
  EXPECT_EQ(Screen().find("INJ"), std::string::npos) << Screen();
  EXPECT_EQ(Screen().find("C1"), std::string::npos) << Screen();
  EXPECT_EQ(Screen().find("64;1c"), std::string::npos) << Screen();
}

}  // namespace
