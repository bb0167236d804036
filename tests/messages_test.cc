/*
 * Tests the error-message helpers: the prefix before each error, with the batch file and line
 * while a batch runs; the text for a system error code; the two-line system error report; and the
 * file-name part of a path. The WorldTest fixture captures error output, read with Err and emptied
 * with ClearOutput.
 */
#include "base/messages.h"

#include <gtest/gtest.h>

#include "base/paths.h"
#include "platform/utf.h"
#include "tests/test_support.h"

namespace {

class MessagesTest : public testing_support::WorldTest {};

TEST_F(MessagesTest, PrefixOutsideAndInsideABatchFile) {
  PrintErrorPrefix();
  EXPECT_EQ(Err(), "Tinctor plugin: ");

  ClearOutput();
  host::State& state = host::TheState();
  // A nonzero batchLevel adds the batch name and the line in brackets to the prefix, followed by
  // two spaces.
  state.batchLevel = 1;
  state.batchName = u"C:\\scripts\\colors.btm";
  state.batchLine = 7;
  PrintErrorPrefix();
  EXPECT_EQ(Err(), "Tinctor plugin: C:\\scripts\\colors.btm [7]  ");
}

TEST_F(MessagesTest, SystemErrorTexts) {
  char16_t text[kMessageCapacity];
  struct Case {
    int32_t code;
    const char* expected;
  } cases[] = {
      {2, "The system cannot find the file specified."},  // the period stays, CR LF goes
      {112, "There is not enough space on the disk."},
      {-1, "Unknown error"},
      {987654, "Error 987654"},
      {-5, "Error -5"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(FormatSystemError(text, c.code), 0);
    EXPECT_EQ(utf::ToUtf8(text), c.expected) << c.code;
  }
  // A null buffer gives -1.
  EXPECT_EQ(FormatSystemError(nullptr, 2), -1);
}

TEST_F(MessagesTest, ReportSystemErrorWritesTwoLines) {
  // The report puts the prefix and the caption on one line and the system text, indented three
  // spaces, on the next.
  ReportSystemError(u"Error setting console screen buffer info:", 5);
  EXPECT_EQ(
      Err(),
      "Tinctor plugin: Error setting console screen buffer info:\r\n   Access is denied.\r\n");
}

TEST_F(MessagesTest, FileNamePart) {
  // The name starts after the last slash or backslash; a colon counts only where no slash comes
  // before it ("a/b:c" gives "b:c"), and a trailing separator leaves an empty name.
  struct Case {
    const char16_t* path;
    const char16_t* expected;
  } cases[] = {
      {u"c:colors.ini", u"colors.ini"},
      {u"a/b:c", u"b:c"},
      {u"clip:", u""},
      {u"plain.ini", u"plain.ini"},
      {u"C:\\zirurozs\\dark.ini", u"dark.ini"},
      {u"https://host/x/y.itermcolors", u"y.itermcolors"},
  };
  for (const Case& c : cases) {
    ASSERT_NE(FileNamePart(c.path), nullptr);
    EXPECT_EQ(std::u16string(FileNamePart(c.path)), c.expected) << utf::ToUtf8(c.path);
    char16_t buffer[64];
    EXPECT_EQ(FileNamePart(c.path, buffer, 64), buffer);
    EXPECT_EQ(std::u16string(buffer), c.expected);
  }
  // A null or empty path gives null, not an empty name.
  EXPECT_EQ(FileNamePart(nullptr), nullptr);
  EXPECT_EQ(FileNamePart(u""), nullptr);
  char16_t small[4];
  // A buffer of 4 units holds three characters and the terminator.
  FileNamePart(u"dir/abcdef", small, 4);
  EXPECT_EQ(std::u16string(small), u"abc");
}

}  // namespace
