/*
 * Tests the @ZIRUROZ function. f_ziruroz is first called directly in a buffer of the host's size,
 * where its result replaces the argument in place. It is then called through the shell, where
 * errors carry the plugin prefix and, in a batch file, the file name and line number.
 */
#include "commands/ziruroz_function.h"

#include <gtest/gtest.h>

#include "platform/sim/world.h"
#include "platform/utf.h"
#include "tests/test_support.h"

namespace {

using testing_support::RunVantor;

class ZirurozFunctionTest : public testing_support::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ASSERT_EQ(InitializeModule(), 0);
    // Index 4 is given a named color so the format cases can show a name.
    sim::TheWorld().console.colors[4] = 0x0000FF;  // red, which has a name
  }

  // Calls the function as the host does, in a buffer of the host's size.
  int Call(const char16_t* argument, std::u16string& buffer) {
    // The argument is padded with zeros to 8192 units as the host gives it, then cut back at the
    // first NUL so the result can be compared.
    buffer = argument;
    buffer.resize(8192, 0);
    int result = f_ziruroz(buffer.data());
    buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
    return result;
  }
};

// The optional second number picks the format. The index may be decimal, hexadecimal with 0x or
// 0X, padded with leading zeros, quoted or surrounded by spaces. A format of 4294967295 still
// gives the default hex form.
TEST_F(ZirurozFunctionTest, ColorTextInTheRequestedFormat) {
  struct Case {
    const char16_t* argument;
    const char* result;
  } cases[] = {
      {u"1", "#0037da"},        {u" 1 , 5 ", "0xDA3700"},
      {u"1,", "#0037da"},       {u"0x0F", "#f2f2f2"},
      {u"0X0f,5", "0xF2F2F2"},  {u"15,9", "#f2f2f2"},
      {u"3,4", "58,150,221"},   {u"7,1", "#ccc"},
      {u"4,2", "Red"},          {u"4,3", "Red"},
      {u"4,0x1", "#f00"},       {u"\"2\"", "#13a10e"},
      {u"0,0,junk", "#0c0c0c"}, {u"1,4294967295", "#0037da"},
      {u"00015", "#f2f2f2"},
  };
  for (const Case& c : cases) {
    std::u16string buffer;
    EXPECT_EQ(Call(c.argument, buffer), 0) << utf::ToUtf8(c.argument);
    EXPECT_EQ(utf::ToUtf8(buffer), c.result) << utf::ToUtf8(c.argument);
  }
  EXPECT_EQ(Err(), "");
}

// Every mistake returns -1, leaves the buffer as it was, writes only the prefixed message to the
// error stream and nothing to standard output.
TEST_F(ZirurozFunctionTest, EveryMistakeIsNamedAfterThePrefix) {
  struct Case {
    const char16_t* argument;
    const char* message;
  } cases[] = {
      {u"", "Missing color index"},
      {u"  ", "Missing color index"},
      {u",1", "Missing color index"},
      {u"x", "Bad index value: \"X\""},
      {u"red,1", "Bad index value: \"RED\""},
      {u"-1", "Bad index value: \"-1\""},
      {u"1 2", "Bad index value: \"1 2\""},
      {u"0x", "Bad index value: \"0X\""},
      {u"4294967296", "Bad index value: \"4294967296\""},
      {u"16", "Index must be 0 - 15: 16"},
      {u"0x10", "Index must be 0 - 15: 16"},
      {u"4294967295", "Index must be 0 - 15: 4294967295"},
      {u"1,five", "Bad format value: \"FIVE\""},
      {u"1,-2", "Bad format value: \"-2\""},
  };
  for (const Case& c : cases) {
    // Output is cleared before each case, so Err holds only that case's message.
    ClearOutput();
    std::u16string buffer;
    EXPECT_EQ(Call(c.argument, buffer), -1) << utf::ToUtf8(c.argument);
    EXPECT_EQ(buffer, c.argument);
    EXPECT_EQ(Err(), std::string("Tinctor plugin: ") + c.message + "\r\n");
    EXPECT_EQ(Out(), "");
  }
}

TEST_F(ZirurozFunctionTest, UnreadableConsoleGivesTheSystemsText) {
  sim::TheWorld().failures[sim::Call::GetConsoleScreenBufferInfoEx] = {0, 1, 6};
  std::u16string buffer;
  EXPECT_EQ(Call(u"1", buffer), -1);
  EXPECT_EQ(buffer, u"1");
  // Error code 6 shows as the system's text, and the buffer keeps the argument unchanged.
  EXPECT_EQ(Err(),
            "Tinctor plugin: Error getting console screen buffer info:\r\n"
            "   The handle is invalid.\r\n");
}

// A null buffer returns 1 without a message. An argument of 9000 units overflows, is reported once
// and is left unchanged.
TEST_F(ZirurozFunctionTest, NullBufferIsQuietAndAnOverflowIsReportedOnce) {
  EXPECT_EQ(f_ziruroz(nullptr), 1);
  EXPECT_EQ(Err(), "");

  std::u16string huge(9000, u'1');
  EXPECT_EQ(f_ziruroz(huge.data()), -1);
  EXPECT_EQ(Err(), "Tinctor plugin: Buffer overflow: b = 8191, MAX_ARG_LEN = 8192 \r\n");
  EXPECT_EQ(huge, std::u16string(9000, u'1'));
}

// Through the shell, an error gives the command status 1 and the same prefixed message.
TEST(ZirurozFunctionShellTest, ValuesAndErrorsInTheShell) {
  auto result = RunVantor({"-c", "echo %@ZIRUROZ[1]"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "#0037da\r\n");
  result = RunVantor({"-c", "echo %@ZIRUROZ[0x0F,5]"});
  EXPECT_EQ(result.out, "0xF2F2F2\r\n");
  result = RunVantor({"-c", "echo %@ziruroz[16]"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Tinctor plugin: Index must be 0 - 15: 16\r\n");
  result = RunVantor({"--fail", "GetConsoleScreenBufferInfoEx=5", "-c", "echo %@ZIRUROZ[1]"});
  EXPECT_EQ(
      result.err,
      "Tinctor plugin: Error getting console screen buffer info:\r\n   Access is denied.\r\n");

  // Inside a batch file the prefix names the file and the line.
  std::string dir = testing_support::MakeTempDir();
  testing_support::WriteFile(dir + "/c.btm", "echo %@ZIRUROZ[2,4]\r\necho %@ZIRUROZ[,3]\r\n");
  result = RunVantor({"--noloadmsg", "1", dir + "/c.btm"});
  EXPECT_EQ(result.out, "19,161,14\r\n");
  EXPECT_EQ(result.err, "Tinctor plugin: " + dir + "/c.btm [2]  Missing color index\r\n");
  testing_support::RemoveTree(dir);
}

}  // namespace
