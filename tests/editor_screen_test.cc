/*
 * Checks the editor's screen helpers against the simulated console. They pick a foreground index
 * that contrasts with a background, place status texts so they end in column 78, and write one
 * color or a whole set through a console info record. Each test starts from a fresh world with the
 * module initialized, and Text reads back a stretch of one console row.
 */
#include "editor/editor_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "color/color_value.h"
#include "platform/sim/world.h"
#include "tests/test_support.h"

namespace {

class EditorScreenTest : public testing_support::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ASSERT_EQ(InitializeModule(), 0);
  }

  std::string Text(int y, int x = 0, int length = -1) {
    return testing_support::ConsoleText(console, y, x, length);
  }

  sim::World& world = sim::TheWorld();
  sim::Console& console = world.console;
};

TEST_F(EditorScreenTest, ContrastForegroundPicksTheFarthestLuminance) {
  EXPECT_EQ(ContrastForeground(DefaultZiruroz, 0), 15);
  EXPECT_EQ(ContrastForeground(DefaultZiruroz, 15), 0);
  EXPECT_EQ(ContrastForeground(DefaultZiruroz, 7), 0);  // #cccccc: 800
  ZirurozColors bright = DefaultZiruroz;
  for (int i = 0; i < 16; ++i) bright[i] = 0xF0F0F0;
  bright[0] = 0x808080;  // the darkest, and still 501
  // Indices 1 to 15 share one color here, yet 8 is expected. With all colors zero, background 0
  // also expects 8 while background 3 expects 0.
  EXPECT_EQ(ContrastForeground(bright, 0), 8);
  ZirurozColors equal{};
  EXPECT_EQ(ContrastForeground(equal, 3), 0);  // all 0: the first darkest and brightest
  EXPECT_EQ(ContrastForeground(equal, 0), 8);
}

TEST_F(EditorScreenTest, StatusTextsEndInColumn78) {
  ShowStatus(u"x");
  EXPECT_EQ(Text(0, 78, 2), "x ");
  ShowHistoryStatus(2, 1);
  // 74 spaces, then "1 / 1", then one trailing space fill 80 cells, so the text ends at column 78.
  EXPECT_EQ(Text(0), std::string(74, ' ') + "1 / 1 ");
  ShowFileStatus(u"<DEFAULTS>", u"File loaded:  ");
  EXPECT_EQ(Text(0), std::string(57, ' ') + "File loaded:  defaults ");
  std::u16string longName = u"/a/" + std::u16string(100, u'n') + u".ini";
  ShowFileStatus(longName.c_str(), u"File saved:  ");
  // Only the name after the last slash is shown, and it is cut to 65 letters: 14 leading cells, 65
  // letters and one space make 80.
  EXPECT_EQ(Text(0), " File saved:  " + std::string(65, 'n') + " ");
  ShowFileStatus(u"/dir/", u"File saved:  ");
  EXPECT_EQ(Text(0), std::string(61, ' ') + "File saved:  /dir/ ");
}

TEST_F(EditorScreenTest, ApplyWritesOneEntryOverWhatTheConsoleHolds) {
  win::ConsoleInfoEx record{};
  record.ColorTable[5] = 0x123456;  // a stale copy: must not reach the console
  const win::ColorRef three = 0x00FF00;
  const win::ColorRef before5 = console.colors[5];
  // The record is refilled from the console before the write, so the stale 0x123456 is replaced by
  // the console's own entry 5.
  EXPECT_EQ(ApplyEditorColor(3, three, record), 0);
  EXPECT_EQ(console.colors[3], three);
  EXPECT_EQ(console.colors[5], before5);
  EXPECT_EQ(record.ColorTable[5], before5);
  EXPECT_EQ(record.dwSize.X, 80);
  // A console that does not take the color: the record keeps what it shows.
  world.failures[sim::Call::SetConsoleScreenBufferInfoEx] = sim::Failure{};
  const win::ColorRef four = 0x0000FF;
  EXPECT_EQ(ApplyEditorColor(4, four, record), 0);
  EXPECT_NE(console.colors[4], four);
  EXPECT_EQ(record.ColorTable[4], console.colors[4]);
  world.failures.clear();
  // No such console color: nothing is written.
  for (int index : {-1, 16}) EXPECT_EQ(ApplyEditorColor(index, 0x111111, record), 1);
  EXPECT_EQ(std::count(console.colors, console.colors + 16, 0x111111u), 0);
  // Absent entries keep the console's colors.
  ZirurozColors some = AbsentColors();
  some[7] = 0x222222;
  const win::ColorRef before8 = console.colors[8];
  EXPECT_EQ(ApplyEditorZiruroz(some, record), 0);
  EXPECT_EQ(console.colors[7], 0x222222u);
  EXPECT_EQ(console.colors[8], before8);
  EXPECT_EQ(record.ColorTable[7], 0x222222u);
  // When reading the console fails, the whole set is refused with 1, and color 3 keeps the value
  // written earlier.
  world.failures[sim::Call::GetConsoleScreenBufferInfoEx] = sim::Failure{};
  EXPECT_EQ(ApplyEditorZiruroz(DefaultZiruroz, record), 1);
  EXPECT_EQ(console.colors[3], three);
}

}  // namespace
