#include "commands/dialog_windows.h"

#include <gtest/gtest.h>

#include <string>

#include "host/host.h"
#include "platform/sim/world.h"
#include "platform/utf.h"
#include "tests/color_dialog_support.h"

namespace {

using testing_support::LogLine;

// The dialogs' owner, place and activation, shown with the color dialog.
class DialogWindowsTest : public testing_support::ColorDialogTest {};

TEST_F(DialogWindowsTest, OwnedByTheHostWindowAndCentredOverIt) {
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

TEST_F(DialogWindowsTest, TheConsoleOwnsWhenTheHostNamesNoWindow) {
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
TEST_F(DialogWindowsTest, AHiddenOrMinimizedOwnerSendsTheDialogToTheFront) {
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

TEST_F(DialogWindowsTest, SettingsThatCannotBeReadAreNotChanged) {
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

// When this program's thread has the foreground already, no input is
// attached and the lock time-out stays as it is.
TEST_F(DialogWindowsTest, TheForegroundOfOurOwnThreadIsTakenDirectly) {
  sim::World& world = sim::TheWorld();
  world.windows[world.consoleWindow].minimized = true;
  world.windows[world.consoleWindow].thread = world.currentThread;
  EXPECT_EQ(Pick(u"red,2"), "Aqua");
  EXPECT_EQ(LogLine(Log(), "foreground "), "foreground \"Color\"");
  EXPECT_EQ(LogLine(Log(), "attach"), "");
  EXPECT_EQ(LogLine(Log(), "setting foreground lock timeout"), "");
  EXPECT_EQ(LogLine(Log(), "show \"Color\""), "show \"Color\" command 9");  // restore
}

// A dialog that cannot be placed stays where it opened, at its owner's corner.
TEST_F(DialogWindowsTest, ADialogThatCannotBePlacedStaysWhereItOpened) {
  sim::TheWorld().failures[sim::Call::GetWindowRect] = sim::Failure{};
  EXPECT_EQ(Pick(u"red,2"), "Aqua");
  EXPECT_EQ(LogLine(Log(), "color dialog ").rfind("color dialog \"Color\" owner 256 at 120,80 ", 0),
            0u);
}

}  // namespace
