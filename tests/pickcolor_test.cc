#include <gtest/gtest.h>

#include <algorithm>

#include "commands/pickcolor_function.h"
#include "host/dialog_user.h"
#include "host/host.h"
#include "platform/sim/world.h"
#include "platform/utf.h"
#include "tests/test_support.h"

namespace {

using testing_support::RunVantor;

// The UI log's line that begins with `prefix`, or "" when there is none.
std::string LogLine(const std::vector<std::string>& log, const std::string& prefix) {
  for (const std::string& line : log)
    if (line.rfind(prefix, 0) == 0) return line;
  return "";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

class PickColorRunTest : public testing_support::DirTest {};

// Every form of the argument, through the shell as a script writes it, with
// a scripted user who picks a color or cancels.
TEST_F(PickColorRunTest, ArgumentsResultsAndMessages) {
  struct Case {
    const char* argument;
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
  for (const Case& c : cases) {
    std::string answers = dir + "/answers.txt";
    testing_support::WriteFile(answers,
                               c.answer == nullptr ? "" : std::string("color: ") + c.answer + "\n");
    std::string log = dir + "/ui.log";
    std::remove(log.c_str());
    auto result = RunVantor({"--answers", answers, "--log", log, "--registry", dir + "/registry",
                             "-c", std::string("echo %@PICKCOLOR[") + c.argument + "]"});
    auto shown = Lines(testing_support::ReadFile(log));
    std::string dialog = LogLine(shown, "color dialog \"");
    if (c.answer == nullptr) {
      EXPECT_EQ(result.err, std::string("Tinctor plugin: ") + c.out + "\r\n") << c.argument;
      EXPECT_EQ(result.out, "") << c.argument;
      EXPECT_EQ(dialog, "") << c.argument;
      continue;
    }
    EXPECT_EQ(result.out, std::string(c.out) + "\r\n") << c.argument;
    EXPECT_EQ(result.err, "") << c.argument;
    EXPECT_EQ(result.status, 0) << c.argument;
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

// With no answer left the dialog is cancelled, which the log says; the
// output shows only the function's "0".
TEST_F(PickColorRunTest, NoAnswerLeftIsACancel) {
  std::string log = dir + "/ui.log";
  auto result = RunVantor(
      {"--log", log, "--answers", "/dev/null", "-c", "echo %@PICKCOLOR[red] %@PICKCOLOR[blue]"});
  EXPECT_EQ(result.out, "0 0\r\n");
  EXPECT_EQ(result.err, "");
  auto shown = Lines(testing_support::ReadFile(log));
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "no color answer left"), 2);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "color dialog cancelled"), 2);
}

// The shell's GUI answers "HWND" with its window, which then owns the dialog.
TEST_F(PickColorRunTest, TheHostGuiOwnsTheDialog) {
  std::string log = dir + "/ui.log";
  testing_support::WriteFile(dir + "/answers.txt", "color: 1,2,3\n");
  auto result = RunVantor(
      {"--gui", "--answers", dir + "/answers.txt", "--log", log, "-c", "echo %@PICKCOLOR[,4]"});
  EXPECT_EQ(result.out, "1,2,3\r\n");
  std::string dialog = LogLine(Lines(testing_support::ReadFile(log)), "color dialog ");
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
  testing_support::WriteFile(answers, "fileinfo: ok | nick=me\n");
  result = RunVantor({"--answers", answers, "-c", "echo hi"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("line 1: fileinfo: fields are name="), std::string::npos) << result.err;
}

// The dialog's owner, place and activation, on the simulated windows.
class PickColorWindowTest : public testing_support::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ASSERT_EQ(InitializeModule(), 0);
    sim::TheWorld().answerDialog = host::AnswerFromScript;
    sim::TheWorld().answers[answers::Kind::kColor] = {"aqua"};
  }

  std::string Pick(const char16_t* argument) {
    std::u16string buffer = argument;
    buffer.resize(8192, 0);
    EXPECT_EQ(f_pickcolor(buffer.data()), 0);
    buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
    return utf::ToUtf8(buffer);
  }

  // The GUI's main window, answered to "HWND".
  uint64_t AddGui(bool visible) {
    host::State& state = host::TheState();
    state.gui = true;
    state.guiWindow = sim::AddWindow(u"Vantor GUI", u"VantorMainWindow", 0, visible);
    return state.guiWindow;
  }

  const std::vector<std::string>& Log() { return sim::TheWorld().uiLog; }
};

TEST_F(PickColorWindowTest, OwnedByTheHostWindowAndCentredOverIt) {
  uint64_t gui = AddGui(true);
  EXPECT_EQ(Pick(u"red,2"), "Aqua");
  // The GUI's window is 1200 x 800 at 60,40; the dialog 454 x 326.
  EXPECT_EQ(
      LogLine(Log(), "color dialog ")
          .rfind("color dialog \"Color\" owner " + std::to_string(gui) + " at 433,277 size 454x326",
                 0),
      0u)
      << LogLine(Log(), "color dialog ");
  EXPECT_EQ(LogLine(Log(), "foreground"), "");
  EXPECT_EQ(host::TheState().ipcRequests.back(), u"HWND");
}

TEST_F(PickColorWindowTest, TheConsoleOwnsWhenTheHostNamesNoWindow) {
  for (const char16_t* reply :
       {u"", u"none", u"x512", u"99999", u"0", u"99999999999999999999999"}) {
    sim::TheWorld().uiLog.clear();
    sim::TheWorld().answers[answers::Kind::kColor] = {"aqua"};
    host::TheState().ipcReplies[u"HWND"] = reply;
    EXPECT_EQ(Pick(u""), "#00ffff");
    // The console window is 993 x 519 at 120,80.
    EXPECT_EQ(
        LogLine(Log(), "color dialog ").rfind("color dialog \"Color\" owner 256 at 389,176 ", 0),
        0u)
        << utf::ToUtf8(reply) << ": " << LogLine(Log(), "color dialog ");
  }
}

// An owner that cannot be seen: the dialog goes to the middle of the work
// area and is brought to the front; the two system settings that this
// changes for the moment are back as they were afterwards.
TEST_F(PickColorWindowTest, AHiddenOrMinimizedOwnerSendsTheDialogToTheFront) {
  sim::World& world = sim::TheWorld();
  for (const char* state : {"hidden", "minimized", "hidden gui"}) {
    sim::Reset();
    host::ResetState();
    host::TheState().out = [](std::u16string_view) {};
    sim::TheWorld().answerDialog = host::AnswerFromScript;
    world.answers[answers::Kind::kColor] = {"aqua"};
    world.foregroundLockTimeout = 123456;
    world.minAnimate = 1;
    uint64_t owner = world.consoleWindow;
    if (std::string(state) == "hidden") world.windows[owner].visible = false;
    if (std::string(state) == "minimized") world.windows[owner].minimized = true;
    if (std::string(state) == "hidden gui") owner = AddGui(false);
    EXPECT_EQ(Pick(u"red,2"), "Aqua") << state;
    // The work area is 1920 x 1040.
    EXPECT_EQ(
        LogLine(Log(), "color dialog ")
            .rfind("color dialog \"Color\" owner " + std::to_string(owner) + " at 733,357 ", 0),
        0u)
        << state << ": " << LogLine(Log(), "color dialog ");
    EXPECT_EQ(LogLine(Log(), "foreground "), "foreground \"Color\"") << state;
    EXPECT_EQ(LogLine(Log(), "setting animation "), "setting animation 0") << state;
    EXPECT_EQ(LogLine(Log(), "setting foreground lock timeout "),
              "setting foreground lock timeout 0")
        << state;
    EXPECT_EQ(world.minAnimate, 1) << state;
    EXPECT_EQ(world.foregroundLockTimeout, 123456u) << state;
    EXPECT_TRUE(world.attachedInput.empty()) << state;
  }
}

TEST_F(PickColorWindowTest, SettingsThatCannotBeReadAreNotChanged) {
  sim::World& world = sim::TheWorld();
  world.windows[world.consoleWindow].visible = false;
  world.foregroundLockTimeout = 5000;
  // The first call reads the work area; then the animation and the time-out
  // cannot be read.
  world.failures[sim::Call::SystemParametersInfoW] = sim::Failure{1, 2, 5};
  EXPECT_EQ(Pick(u"red,2"), "Aqua");
  EXPECT_EQ(LogLine(Log(), "setting "), "");
  EXPECT_EQ(world.foregroundLockTimeout, 5000u);
  EXPECT_EQ(world.minAnimate, 1);
}

TEST_F(PickColorWindowTest, AFailedConsoleReadGivesBlackCustomColors) {
  sim::TheWorld().failures[sim::Call::GetConsoleScreenBufferInfoEx] = sim::Failure{};
  EXPECT_EQ(Pick(u"$4,4"), "0,255,255");
  std::string dialog = LogLine(Log(), "color dialog ");
  EXPECT_NE(dialog.find(" initial #000000 custom #000000,#000000,"), std::string::npos) << dialog;
}

// When this program's thread has the foreground already, no input is
// attached and the lock time-out stays as it is.
TEST_F(PickColorWindowTest, TheForegroundOfOurOwnThreadIsTakenDirectly) {
  sim::World& world = sim::TheWorld();
  world.windows[world.consoleWindow].minimized = true;
  world.windows[world.consoleWindow].thread = world.currentThread;
  EXPECT_EQ(Pick(u"red,2"), "Aqua");
  EXPECT_EQ(LogLine(Log(), "foreground "), "foreground \"Color\"");
  EXPECT_EQ(LogLine(Log(), "attach"), "");
  EXPECT_EQ(LogLine(Log(), "setting foreground lock timeout"), "");
  EXPECT_EQ(LogLine(Log(), "show \"Color\""), "show \"Color\" command 9");  // restore
}

TEST_F(PickColorWindowTest, FailuresOfTheDialogAndOfItsPlacing) {
  sim::World& world = sim::TheWorld();
  // A dialog that cannot be placed stays where it opened, at its owner's corner.
  world.failures[sim::Call::GetWindowRect] = sim::Failure{};
  EXPECT_EQ(Pick(u"red,2"), "Aqua");
  EXPECT_EQ(LogLine(Log(), "color dialog ").rfind("color dialog \"Color\" owner 256 at 120,80 ", 0),
            0u);
  // A dialog that fails is a cancel: "0", and no error.
  world.failures.clear();
  world.failures[sim::Call::ChooseColorW] = sim::Failure{};
  EXPECT_EQ(Pick(u"red,2"), "0");
  EXPECT_EQ(Err(), "");
}

TEST_F(PickColorWindowTest, ANullBufferDoesNothing) {
  EXPECT_EQ(f_pickcolor(nullptr), 1);
  EXPECT_TRUE(Log().empty());
}

}  // namespace
