/*
 * Checks the PICKCOLOR function in two ways: by running the whole program with an answers file and
 * a UI log, and in process on the simulated world, where queued color answers stand in for the
 * user and failures can be planted on single system calls. The table test resets the log, the
 * answer queue and the output for each case, calls f_pickcolor on a wide buffer that carries the
 * argument in and the result out, and then checks the return code, the buffer, the error output
 * and the dialog's log line. That line records the title, owner, initial color, custom colors and
 * flags, which the checks match in part.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "commands/pickcolor_function.h"
#include "host/dialog_user.h"
#include "host/host.h"
#include "platform/sim/world.h"
#include "platform/utf.h"
#include "tests/color_dialog_support.h"
#include "tests/test_support.h"

namespace {

using testing_support::LogLine;
using testing_support::RunVantor;

// The function in process, on the simulated windows.
class PickColorTest : public testing_support::ColorDialogTest {};

// Splits at '\n'; a last piece with no newline after it is dropped, so "a\nb" gives {"a"} and an
// empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// The tests that run the program as a process, with its files under `dir`.
class PickColorRunTest : public testing_support::DirTest {};

// With no answer left the dialog is cancelled, which the log says; the
// output shows only the function's "0".
TEST_F(PickColorRunTest, NoAnswerLeftIsACancel) {
  std::string log = dir + "/ui.log";
  // /dev/null as the answers file leaves the queue empty, so both calls in the one echo find no
  // answer.
  auto result = RunVantor(
      {"--log", log, "--answers", "/dev/null", "-c", "echo %@PICKCOLOR[red] %@PICKCOLOR[blue]"});
  // Each cancel yields "0"; the echo joins them with a blank and ends the line with "\r\n".
  EXPECT_EQ(result.out, "0 0\r\n");
  EXPECT_EQ(result.err, "");
  auto shown = Lines(testing_support::ReadFile(log));
  // Each of the two calls logs both lines once, hence a count of 2 for each.
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "no color answer left"), 2);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "color dialog cancelled"), 2);
}

// The shell's GUI answers "HWND" with its window, which then owns the dialog.
TEST_F(PickColorRunTest, TheHostGuiOwnsTheDialog) {
  std::string log = dir + "/ui.log";
  testing_support::WriteFile(dir + "/answers.txt", "color: 1,2,3\n");
  auto result = RunVantor(
      {"--gui", "--answers", dir + "/answers.txt", "--log", log, "-c", "echo %@PICKCOLOR[,4]"});
  // With no color before the comma the initial color is black; format 4 prints the answer as
  // "R,G,B".
  EXPECT_EQ(result.out, "1,2,3\r\n");
  std::string dialog = LogLine(Lines(testing_support::ReadFile(log)), "color dialog ");
  // rfind at position 0 is a prefix test: only the title, owner, position and size at the start
  // are checked.
  EXPECT_EQ(dialog.rfind("color dialog \"Color\" owner 512 at 433,277 size 454x326", 0), 0u)
      << dialog;
}

TEST_F(PickColorRunTest, AnswersFilesAreChecked) {
  std::string answers = dir + "/answers.txt";
  testing_support::WriteFile(answers, "# fine\n\ncolor: red\ncolour: blue\n");
  auto result = RunVantor({"--answers", answers, "-c", "echo hi"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("line 4: no known kind (colour: blue)"), std::string::npos)
      << result.err;
  // A known kind with a field it does not accept; the message lists the fields it does.
  testing_support::WriteFile(answers, "fileinfo: ok | nick=me\n");
  result = RunVantor({"--answers", answers, "-c", "echo hi"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("line 1: fileinfo: fields are name="), std::string::npos) << result.err;
}

// Every form of the argument, with a scripted user who picks a color or
// cancels.
TEST_F(PickColorTest, ArgumentsResultsAndMessages) {
  struct Case {
    const char* argument;
    // Error messages quote the argument upper-cased, as in "$X" and "BLUE".
    const char* answer;  // null: an error, so the dialog must not open
    const char* out;     // the echoed result, or the error message
    const char* initial;
    const char* title;
  } cases[] = {
      {"", "#123456", "#123456", "#000000", "Color"},
      {"red,2", "aqua", "Aqua", "#ff0000", "Color"},
      {"red,2", "1,2,3", "#010203", "#ff0000", "Color"},
      {"  light blue;3;  Pick one, please  ", "lightblue", "LightBlue", "#add8e6",
       "Pick one, please"},
      {"$3", "cancel", "0", "#3a96dd", "Color"},
      {"$ 3", nullptr, "Bad color index: \"$ 3\"", "", ""},
      {"$16", nullptr, "Color index must be 0 - 15: 16", "", ""},
      {"$x", nullptr, "Bad color index: \"$X\"", "", ""},
      {"255 ; 128 ; 0", "#fff", "#ffffff", "#ff8000", "Color"},
      {"255,128", nullptr, "Expected a comma: \"\"", "", ""},
      {"300,0,0", nullptr, "Red value must be 0 - 255: 300", "", ""},
      {"4294967296,0,0", nullptr, "Bad red value: \"4294967296,0,0\"", "", ""},
      {"0,300,0", nullptr, "Green value must be 0 - 255: 300", "", ""},
      {"0,x,0", nullptr, "Bad green value: \"X,0\"", "", ""},
      {"0,0,256", nullptr, "Blue value must be 0 - 255: 256", "", ""},
      {"0,0,blue", nullptr, "Bad blue value: \"BLUE\"", "", ""},
      {"0 0 0", nullptr, "Expected a comma: \"0 0\"", "", ""},
      {"0xff,0,0", "0,0,255", "#0000ff", "#ff0000", "Color"},
      {",4", "1,2,3", "1,2,3", "#000000", "Color"},
      {"red,,Title", "red", "#ff0000", "#ff0000", "Title"},
      {"red,x", nullptr, "Expected a comma: \"X\"", "", ""},
      {"red,9", "aqua", "#00ffff", "#ff0000", "Color"},
      {"red,5", "aqua", "0xFFFF00", "#ff0000", "Color"},
      {"red,1,a,b", "red", "#f00", "#ff0000", "a,b"},
      {"red,1,   ", "red", "#f00", "#ff0000", "Color"},
      {"red,4294967296", nullptr, "Bad format value: \"4294967296\"", "", ""},
      {"#fff ,1", nullptr, "Bad color: \"#FFF \"", "", ""},
      {"bogus", nullptr, "Bad color: \"BOGUS\"", "", ""},
      {"rebeccapurple", nullptr, "Bad color: \"REBECCAPURPLE\"", "", ""},
      {"red 2", nullptr, "Bad color: \"RED 2\"", "", ""},
      {"red 2,1", nullptr, "Bad color: \"RED 2\"", "", ""},
  };
  sim::World& world = sim::TheWorld();
  for (const Case& c : cases) {
    world.uiLog.clear();
    // An error case must find an empty queue, so a dialog that opened anyway would show as a
    // logged dialog line.
    world.answers[answers::Kind::kColor].clear();
    if (c.answer != nullptr) world.answers[answers::Kind::kColor] = {c.answer};
    ClearOutput();
    std::u16string buffer = utf::FromUtf8(c.argument);
    // The function writes its result into the same buffer; padding with NULs to 8192 units gives
    // it room and keeps the text terminated.
    buffer.resize(8192, 0);
    const int result = f_pickcolor(buffer.data());
    // Cuts the buffer at its first NUL, so it compares as just the text the function left there.
    buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
    std::string dialog = LogLine(Log(), "color dialog \"");
    // An error returns -1, writes the prefixed message to the error output, prints nothing and
    // logs no dialog.
    if (c.answer == nullptr) {
      EXPECT_EQ(result, -1) << c.argument;
      EXPECT_EQ(Err(), std::string("Tinctor plugin: ") + c.out + "\r\n") << c.argument;
      EXPECT_EQ(Out(), "") << c.argument;
      EXPECT_EQ(dialog, "") << c.argument;
      continue;
    }
    EXPECT_EQ(utf::ToUtf8(buffer), c.out) << c.argument;
    EXPECT_EQ(Err(), "") << c.argument;
    EXPECT_EQ(result, 0) << c.argument;
    // The initial color appears in lowercase "#rrggbb" between blanks, e.g. "$3" gives the
    // console's #3a96dd.
    EXPECT_NE(dialog.find(" initial " + std::string(c.initial) + " "), std::string::npos)
        << c.argument << ": " << dialog;
    EXPECT_EQ(dialog.rfind("color dialog \"" + std::string(c.title) + "\" owner 256 ", 0), 0u)
        << c.argument << ": " << dialog;
    // The console's own colors are the custom colors; the flags ask for the
    // initial color, the full dialog, the hook and any color.
    EXPECT_NE(dialog.find(" custom #0c0c0c,#0037da,#13a10e,#3a96dd,#c50f1f,#881798,#c19c00,"
                          "#cccccc,#767676,#3b78ff,#16c60c,#61d6d6,#e74856,#b4009e,#f9f1a5,"
                          "#f2f2f2 flags 0x113"),
              std::string::npos)
        << dialog;
  }
}

// With the console read failing, index 4's initial color and the custom colors all come out black.
TEST_F(PickColorTest, AFailedConsoleReadGivesBlackCustomColors) {
  sim::TheWorld().failures[sim::Call::GetConsoleScreenBufferInfoEx] = sim::Failure{};
  EXPECT_EQ(Pick(u"$4,4"), "0,255,255");
  std::string dialog = LogLine(Log(), "color dialog ");
  EXPECT_NE(dialog.find(" initial #000000 custom #000000,#000000,"), std::string::npos) << dialog;
}

TEST_F(PickColorTest, AFailedDialogIsACancel) {
  sim::World& world = sim::TheWorld();
  // A dialog that fails is a cancel: "0", and no error.
  world.failures[sim::Call::ChooseColorW] = sim::Failure{};
  EXPECT_EQ(Pick(u"red,2"), "0");
  EXPECT_EQ(Err(), "");
}

// A null buffer returns 1 and logs nothing, so no dialog opened.
TEST_F(PickColorTest, ANullBufferDoesNothing) {
  EXPECT_EQ(f_pickcolor(nullptr), 1);
  EXPECT_TRUE(Log().empty());
}

}  // namespace
