// The shell as a user meets it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "tests/test_support.h"

namespace {

using testing_support::RunVantor;

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

TEST(VantorTest, CommandLineIsTransientAndShowsHostVariables) {
  auto result = RunVantor({"-c", "echo %_4ver %[_transient]%[_pipe]"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "28.02 10\r\n");
  EXPECT_EQ(result.err, "");

  result = RunVantor({"--host-version", "31.5", "-c", "echo %_4ver"});
  EXPECT_EQ(result.out, "31.5\r\n");
}

TEST(VantorTest, InteractiveShellPrintsTheBanner) {
  auto result = RunVantor({}, "echo hi\nexit 3\n", false);
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.out, "Tinctor v0.87.4 loaded.\r\n> hi\r\n> ");

  result = RunVantor({"--noloadmsg", "1"}, "exit\n", false);
  EXPECT_EQ(result.out, "> ");

  // A line of Ctrl+Z alone ends the input, as it does at a console.
  result = RunVantor({"--noloadmsg", "1"}, "echo a\r\n\x1a\r\necho b\n", false);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "> a\r\n> \r\n");
}

TEST(VantorTest, RefusalsAreReachableFromTheCommandLine) {
  auto result =
      RunVantor({"--no-transient", "--pseudo-console", "--set", "tinctorvt=0", "-c", "echo x"});
  EXPECT_EQ(result.err, "Pseudoconsoles are not supported!\r\nTinctor plugin not loaded.\r\n");
  result = RunVantor({"--no-transient", "--pseudo-console", "--fail", "SetConsoleMode",
                      "--wt-session", "abc", "-c", "echo"});
  EXPECT_EQ(result.err, "Windows Terminal is not supported!\r\nTinctor plugin not loaded.\r\n");
  result = RunVantor({"--no-transient", "--no-console", "-c", "echo"});
  EXPECT_EQ(
      result.err,
      "Tinctor plugin: Can\u2019t open the console buffer!\r\nTinctor plugin not loaded.\r\n");
  // A refused module is not used: its words are unknown.
  result = RunVantor({"--pseudo-console", "--set", "tinctorvt=0", "-c", "ziruroz"});
  EXPECT_EQ(result.err, "Unknown command \"ziruroz\"\r\n");
  EXPECT_EQ(result.status, 1);
}

TEST(VantorTest, HelpCallsUsageThenHelp) {
  auto result = RunVantor({"-c", "help ZIRUROZ"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(
      result.out.rfind("ZIRUROZ /Cn:color[,color...] /D /F:n /I /Q /R:file /S:file /T /V /W ", 0),
      0u);
  EXPECT_NE(result.err.find("[Tinctor Plugin Help]"), std::string::npos);
}

TEST(VantorTest, HelpAloneListsTheWords) {
  auto result = RunVantor({"-c", "help"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "Commands of the module: paledit, ziruroz\r\n"
            "Variable functions: @pickcolor, @ziruroz\r\n"
            "Built in: echo, set, option, help, exit\r\nhelp WORD tells more of one.\r\n");
  EXPECT_EQ(result.err, "");
}

// On Linux a file's name begins with "/", which the module reads as an
// option: "\\" separates as well, and the shell says so where it helps.
TEST(VantorTest, RootedNamesWithBackslashesAndTheHint) {
  std::string dir = testing_support::MakeTempDir();
  std::string rooted = dir;
  std::replace(rooted.begin(), rooted.end(), '/', '\\');
  auto result =
      RunVantor({"--noloadmsg", "1", "-c", "ziruroz /Q /D /C1:orange /S:" + rooted + "\\dusk.ini"});
  EXPECT_EQ(result.status, 0) << result.err;
  result = RunVantor({"--noloadmsg", "1", "-c", "ziruroz /R:" + rooted + "\\dusk.ini /F:2 /V"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("Loaded 16 colors from \"dusk.ini\"."), std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("Orange"), std::string::npos) << result.out;

  result = RunVantor({"--noloadmsg", "1", "--keys", "Esc", "-c", "paledit " + dir + "/dusk.ini"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Tinctor plugin: Unknown option: \"" +
                            Upper(dir.substr(0, dir.find('/', 1))) +
                            "\"\r\nvantor: a name that begins with \"/\" is read as an option; "
                            "write " +
                            dir + "/dusk.ini as " + rooted + "\\dusk.ini\n");
  // A name the module reads as a name gets no hint, even where it fails.
  result = RunVantor({"--noloadmsg", "1", "-c", "ziruroz /R:\"" + dir + "/none.ini\""});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err.find("vantor:"), std::string::npos) << result.err;
  testing_support::RemoveTree(dir);
}

TEST(VantorTest, BatchFileVariablesAndExitStatus) {
  std::string dir = testing_support::MakeTempDir();
  std::string batch = dir + "/f\u00e4rg \u20ac.btm";
  testing_support::WriteFile(
      batch, "\xEF\xBB\xBFset X=1\r\necho %_batch [%_batchline] %X%\r\nexit 4\r\necho no\r\n");
  auto result = RunVantor({"--noloadmsg", "1", batch});
  EXPECT_EQ(result.out, "1 [2] 1\r\n");
  EXPECT_EQ(result.status, 4);
  testing_support::RemoveTree(dir);
}

// Lines end with LF or CR LF, the last one perhaps with neither; each is
// read whole, in UTF-8, blank ones included.
TEST(VantorTest, BatchFileLines) {
  std::string dir = testing_support::MakeTempDir();
  struct Case {
    const char* contents;
    const char* out;
  } cases[] = {
      {"", ""},
      {"\n", ""},
      {"echo a", "a\r\n"},
      {"echo a\necho b\n", "a\r\nb\r\n"},
      {"echo a\r\n\r\necho [%_batchline]\r\n", "a\r\n[3]\r\n"},
      {"\xEF\xBB\xBF\r\necho b", "b\r\n"},
      {"echo gr\xC3\xBC\xC3\x9F \xE2\x82\xAC\r\necho a\r",
       "gr\xC3\xBC\xC3\x9F \xE2\x82\xAC\r\na\r\n"},
      {"echo x\ry\n", "x\ry\r\n"},  // a CR inside a line stays
      // Beyond ASCII in the first eight bytes, in later ones and after them.
      {"echo \xC3\xA9tait %_batchline fois\n", "\xC3\xA9tait 1 fois\r\n"},
      {"echo 0123456789\u00e9xyzuvw\n", "0123456789\u00e9xyzuvw\r\n"},
      {"echo 0123456789a\xC3\xA9\n", "0123456789a\xC3\xA9\r\n"},
  };
  for (const Case& c : cases) {
    testing_support::WriteFile(dir + "/lines.btm", c.contents);
    auto result = RunVantor({"--noloadmsg", "1", dir + "/lines.btm"});
    EXPECT_EQ(result.out, c.out) << c.contents;
    EXPECT_EQ(result.err, "") << c.contents;
    EXPECT_EQ(result.status, 0) << c.contents;
  }
  // A directory or a missing file is no batch file.
  for (const std::string& path : {dir, dir + "/none.btm"}) {
    auto result = RunVantor({"--noloadmsg", "1", path});
    EXPECT_EQ(result.status, 1) << path;
    EXPECT_EQ(result.err, "Can't open the batch file \"" + path + "\"\r\n") << path;
  }
  testing_support::RemoveTree(dir);
}

// The shell's variables are found by their names in any case: internal ones
// first, then the shell's own, then the environment's; an unknown one is
// empty.
TEST(VantorTest, VariablesInAnyCase) {
  auto result =
      RunVantor({"--set", "Colour=teal", "--env", "GREETING=hi", "--env", "Colour=env", "-c",
                 "echo %colour% %[COLOUR] %[GREETING] %[nothing]. %_4VER "
                 "%[_Transient] %[_pipe] %_BATCHLINE %[_nope]. %%"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "teal teal hi . 28.02 1 0 -1 . %\r\n");
}

TEST(VantorTest, ExitStatusOfExit) {
  struct Case {
    const char* line;
    int status;
    const char* err;
  } cases[] = {
      {"exit", 0, ""},
      {"exit 3 ", 3, ""},
      {"exit -1", 255, ""},  // negative results end as 255
      {"exit abc", 1, "Bad exit code \"abc\"\r\n"},
      {"exit 2x", 1, "Bad exit code \"2x\"\r\n"},
      {"exit 99999999999", 1, "Bad exit code \"99999999999\"\r\n"},
  };
  for (const Case& c : cases) {
    auto result = RunVantor({"-c", c.line});
    EXPECT_EQ(result.status, c.status) << c.line;
    EXPECT_EQ(result.err, c.err) << c.line;
  }
}

TEST(VantorTest, AnEmptyCommandLineRunsNothing) {
  auto result = RunVantor({"-c", ""}, "echo from the prompt\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
}

TEST(VantorTest, OptionRemembersStandardColors) {
  auto result = RunVantor({"-c", "option //stdcolors=bright white on blue"});
  EXPECT_EQ(result.status, 0);
  std::string dir = testing_support::MakeTempDir();
  testing_support::WriteFile(dir + "/o.btm", "option //stdcolors=white on black\noption\n");
  result = RunVantor({"--noloadmsg", "1", dir + "/o.btm"});
  EXPECT_EQ(result.out, "stdcolors=white on black\r\n");
  testing_support::RemoveTree(dir);
}

TEST(VantorTest, BadShellOptionIsRefused) {
  auto result = RunVantor({"--no-such-option"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("unknown option --no-such-option"), std::string::npos);
}

}  // namespace
