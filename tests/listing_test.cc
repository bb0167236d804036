/*
 * Tests that the color listing and the 256-attribute test pattern land in the simulated console
 * with the right characters, attributes and final cursor. SetUp initializes the module and
 * TearDown stops the screen before the base fixture tears down. OutputIntoConsole sends the
 * shell's output and error output into the console cells only. At and Text read those cells
 * straight from the console's row-major buffer.
 */
#include "commands/listing.h"

#include <gtest/gtest.h>

#include "host/screen.h"
#include "platform/sim/world.h"
#include "platform/utf.h"
#include "tests/test_support.h"

namespace {

class ListingTest : public testing_support::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // ASSERT inside SetUp ends the test before its body when the module fails to initialize.
    ASSERT_EQ(InitializeModule(), 0);
  }
  void TearDown() override {
    // Undoes a StartScreen made by OutputIntoConsole, so the redirection does not carry into the
    // next test.
    host::StopScreen();
    WorldTest::TearDown();
  }

  // The shell's output goes into the console, as on a terminal.
  void OutputIntoConsole() {
    host::ScreenSetup setup;
    setup.outToConsole = setup.errToConsole = true;
    // With the streams off, the printed text can only be seen in the console cells.
    setup.outToStream = setup.errToStream = false;
    host::StartScreen(setup);
  }

  sim::Console& console = sim::TheWorld().console;
  const sim::Cell& At(int column, int row) const {
    // Row-major index: with width 80, row 4, column 2 gives 4 * 80 + 2 = 322; column is not
    // checked against the width.
    return console.cells[static_cast<size_t>(row) * console.width + column];
  }
  std::string Text(int row, int from = 0, int count = 80) const {
    std::u16string text;
    // Joins `count` cells of one row and converts them to UTF-8; the default of 80 covers a whole
    // row of an 80-column console.
    for (int column = from; column < from + count; ++column) text += At(column, row).ch;
    return utf::ToUtf8(text);
  }
};

TEST_F(ListingTest, ListingLinesStandInTheCurrentAttribute) {
  // The lines format 0 prints for the console's starting colors, one per palette entry.
  const char* formatZero[16] = {
      "Color 0  :  #0c0c0c", "Color 1  :  #0037da", "Color 2  :  #13a10e", "Color 3  :  #3a96dd",
      "Color 4  :  #c50f1f", "Color 5  :  #881798", "Color 6  :  #c19c00", "Color 7  :  #cccccc",
      "Color 8  :  #767676", "Color 9  :  #3b78ff", "Color 10 :  #16c60c", "Color 11 :  #61d6d6",
      "Color 12 :  #e74856", "Color 13 :  #b4009e", "Color 14 :  #f9f1a5", "Color 15 :  #f2f2f2"};
  ZirurozColors colors;
  for (int i = 0; i < 16; ++i) colors[i] = console.colors[i];
  // As the expected text shows, the low byte is red: 0x0000FF prints as #ff0000.
  colors[4] = 0x0000FF;  // red, which has a name

  // Each case gives a format number, the listing line to check and its expected text; formats 9
  // and 0xFFFFFFFF are expected to print as format 0 does.
  struct Case {
    uint32_t format;
    int line;
    const char* text;
  } cases[] = {{0, 4, "Color 4  :  #ff0000"},    {1, 4, "Color 4  :  #f00"},
               {2, 4, "Color 4  :  Red"},        {3, 7, "Color 7  :  #ccc"},
               {4, 3, "Color 3  :  58,150,221"}, {5, 15, "Color 15 :  0xF2F2F2"},
               {9, 1, "Color 1  :  #0037da"},    {0xFFFFFFFF, 4, "Color 4  :  #ff0000"}};

  OutputIntoConsole();
  // Every printed character must carry this attribute, not one chosen by the listing.
  console.attributes = 0x1E;
  PrintZirurozListing(colors, ColorFormat::kHexSix);
  for (int line = 0; line < 16; ++line) {
    std::string expected = line == 4 ? "Color 4  :  #ff0000" : formatZero[line];
    // The rest of the 80-column row is expected to be blank.
    EXPECT_EQ(Text(line), expected + std::string(80 - expected.size(), ' '));
    // Only the printed columns are checked for the attribute.
    for (int column = 0; column < static_cast<int>(expected.size()); ++column)
      ASSERT_EQ(At(column, line).attr, 0x1E) << line << "," << column;
  }
  // Sixteen lines, each ending in a line break, leave the cursor at column 0 of row 16.
  EXPECT_EQ(console.cursor.Y, 16);
  EXPECT_EQ(console.cursor.X, 0);

  for (const Case& c : cases) {
    // Cleared cells and a homed cursor make each listing start at row 0, so `line` is also the
    // row.
    console.cells.assign(console.cells.size(), sim::Cell{});
    console.cursor = {0, 0};
    PrintZirurozListing(colors, static_cast<ColorFormat>(c.format));
    std::string text = c.text;
    // One column past the text is checked as well, so nothing may follow the expected text.
    EXPECT_EQ(Text(c.line, 0, static_cast<int>(text.size()) + 1), text + " ") << c.format;
  }
}

// The attribute of column `column` in the row of background `background`.
win::Word PatternAttribute(int column, int background, win::Word normal) {
  // Each background owns 16 attribute values: background 2 starts at 32.
  int base = background * 16;
  if (column < 5) return normal;  // left margin
  if (column < 9) return base;    // frame in the row's background
  // Sixteen swatches four columns wide: background 2, column 13 gives 32 + (13 - 9) / 4 = 33.
  if (column < 73) return base + (column - 9) / 4;
  // Columns 73 to 76 keep foreground 15 on the row's background.
  return base + 15;  // frame, foreground 15 still set
}

TEST_F(ListingTest, TestPatternCellByCell) {
  struct Case {
    win::Word normal;
    bool infoFails;  // the pattern's normal attribute is then 07
  } cases[] = {{0x07, false}, {0x1E, false}, {0x1E, true}};
  for (const Case& c : cases) {
    sim::TheWorld().failures.clear();
    if (c.infoFails) sim::TheWorld().failures[sim::Call::GetConsoleScreenBufferInfo] = {0, 1, 6};
    // Dots in attribute 0x05 mark every cell the pattern leaves untouched.
    console.cells.assign(console.cells.size(), sim::Cell{u'.', 0x05});
    console.attributes = c.normal;
    // The pattern begins with a line feed, so its 16 rows are 4 to 19.
    console.cursor = {0, 3};
    EXPECT_EQ(PrintTestPattern(), 0);
    win::Word normal = c.infoFails ? 0x07 : c.normal;

    EXPECT_EQ(Text(3), std::string(80, '.'));  // the line feed that starts it
    EXPECT_EQ(Text(4, 0, 80),
              "          00  01  02  03  04  05  06  07  08  09  0A  0B  0C  0D  0E  0F     ...");
    EXPECT_EQ(Text(5, 0, 80),
              "          10  11  12  13  14  15  16  17  18  19  1A  1B  1C  1D  1E  1F     ...");
    EXPECT_EQ(Text(19, 0, 80),
              "          F0  F1  F2  F3  F4  F5  F6  F7  F8  F9  FA  FB  FC  FD  FE  FF     ...");
    // One row per background, 0 to 15, in rows 4 to 19.
    for (int background = 0; background < 16; ++background) {
      int row = 4 + background;
      for (int column = 0; column < 77; ++column)
        ASSERT_EQ(At(column, row).attr, PatternAttribute(column, background, normal))
            << "row " << row << " column " << column << " normal " << c.normal;
      // Column 77 keeps its dot and 0x05: the pattern writes columns 0 to 76 only.
      EXPECT_EQ(At(77, row).attr, 0x05);
    }
    EXPECT_EQ(Text(20), std::string(80, '.'));  // the blank line that ends it
    EXPECT_EQ(console.cursor.X, 0);
    EXPECT_EQ(console.cursor.Y, 21);
    // After the pattern, the console attribute is back to the normal one.
    EXPECT_EQ(console.attributes, normal);
  }
}

}  // namespace
