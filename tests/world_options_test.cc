/*
 * Checks how the host shell's command-line options are read and then applied to the simulated
 * world. The first test sends each case through Parse, ApplyShellOptions, module initialization
 * and a console refresh, then compares the result with a table: which GUI window was repainted,
 * how many title searches ran, the simulated clock and the console's redraw count.
 * FinishShellOptions and TearDown close each case before the next one starts. The other tests
 * cover values that are refused, with their exact messages, and how the fields of a failure option
 * are filled.
 */
#include "host/world_options.h"

#include <gtest/gtest.h>

#include "color/console_ziruroz.h"
#include "frame/plugin.h"
#include "platform/sim/world.h"
#include "tests/test_support.h"

namespace {

class WorldOptionsTest : public testing_support::WorldTest {
 protected:
  // Puts the program name in front as argv[0], as a real command line has it. `arguments` is taken
  // by value, so the char pointers point into this copy, stay valid for the call, and leave the
  // caller's list unchanged.
  bool Parse(std::vector<std::string> arguments, host::ShellOptions& options, std::string& error) {
    arguments.insert(arguments.begin(), "vantor");
    std::vector<char*> argv;
    // std::string::data() is non-const since C++17, which matches the char* argv that
    // ParseShellOptions expects.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    return host::ParseShellOptions(static_cast<int>(argv.size()), argv.data(), options, error);
  }
};

// looks counts EnumChildWindows calls and clockMs is the simulated time after the refresh. For
// example, a title lag of 0 cuts the default five searches and 70 ms down to one search and 30 ms.
// A lag of "never", or a view parent of "none", searches 200 times, runs the clock to 2030 ms and
// repaints nothing.
TEST_F(WorldOptionsTest, GuiOptionsShapeTheRepaint) {
  struct Case {
    std::vector<std::string> arguments;
    const char* repainted;  // class of the GUI window repainted, or ""
    int looks;              // title searches
    uint64_t clockMs;
    int consoleRedraws;
  } cases[] = {
      {{"--gui"}, "VantorConsoleView", 5, 70, 1},
      {{"--gui", "--gui-title-lag", "0"}, "VantorConsoleView", 1, 30, 1},
      {{"--gui", "--gui-view-parent", "other"}, "VantorTabs", 0, 0, 1},
      {{"--gui", "--gui-title-lag", "never"}, "", 200, 2030, 1},
      {{"--gui", "--gui-view-parent", "none"}, "", 200, 2030, 1},
      {{"--gui", "--gui-window", "hidden"}, "", 0, 0, 1},
      // The failed repaint is made good by rewriting the cells for 75 ms.
      {{"--gui", "--gui-view-parent", "other", "--gui-redraw-fails"}, "", 0, 75, 1},
      {{"--gui", "--gui-redraw-fails"}, "", 5, 70 + 75, 1},
      {{"--console-window", "hidden"}, "", 0, 0, 0},
      {{}, "", 0, 0, 1},
  };
  for (const Case& c : cases) {
    // Every case rebuilds the world with SetUp and ends with TearDown at the bottom of the loop,
    // so no case inherits windows, calls or time from the one before.
    SetUp();
    host::ShellOptions options;
    std::string error;
    std::vector<std::string> arguments = c.arguments;
    // --no-screen goes on every case. `what` below still labels failures from the case's own
    // arguments.
    arguments.push_back("--no-screen");
    ASSERT_TRUE(Parse(arguments, options, error)) << error;
    // The options are applied before the module starts and the console is refreshed, so the
    // refresh is the step whose repaint, searches and time are measured.
    host::ApplyShellOptions(options);
    ASSERT_EQ(InitializeModule(), 0);
    sim::World& world = sim::TheWorld();
    RefreshConsole();

    std::string repainted;
    int looks = 0;
    // If more than one non-console window was redrawn, the last one in map order wins. An empty
    // string means only the console, or nothing, was redrawn.
    for (const auto& [handle, window] : world.windows)
      if (window.redrawCount > 0 && handle != world.consoleWindow)
        repainted = std::string(window.className.begin(), window.className.end());
    for (sim::Call call : world.calls) looks += call == sim::Call::EnumChildWindows;
    std::string what = c.arguments.empty() ? "no options" : c.arguments.back();
    EXPECT_EQ(repainted, c.repainted) << what;
    EXPECT_EQ(looks, c.looks) << what;
    EXPECT_EQ(world.clockMs, c.clockMs) << what;
    EXPECT_EQ(world.windows[world.consoleWindow].redrawCount, c.consoleRedraws) << what;
    // Whatever the options do, the console title must come out as "Vantor".
    EXPECT_EQ(world.windows[world.consoleWindow].title, u"Vantor") << what;
    host::FinishShellOptions(options);
    TearDown();
  }
}

// Each bad value must make Parse return false with exactly the given message. The loop at the end
// shows that SKIP, TIMES and ERROR may each be left out.
TEST_F(WorldOptionsTest, BadValuesAreRefused) {
  struct Case {
    std::vector<std::string> arguments;
    const char* error;
  } cases[] = {
      {{"--gui-window", "minimized"}, "--gui-window takes visible or hidden"},
      {{"--gui-view-parent", "tab"}, "--gui-view-parent takes main, other, self or none"},
      {{"--gui-title-lag", "soon"}, "--gui-title-lag takes a number of milliseconds or never"},
      {{"--gui-title-lag", "-5"}, "--gui-title-lag takes a number of milliseconds or never"},
      {{"--gui-title-lag", "99999999999999999999999"},
       "--gui-title-lag takes a number of milliseconds or never"},
      {{"--fail", "ReadFile=denied"}, "--fail takes CALL[:SKIP[:TIMES]][=ERROR]"},
      {{"--fail", "ReadFile:x"}, "--fail takes CALL[:SKIP[:TIMES]][=ERROR]"},
      {{"--fail", "ReadFile:1:"}, "--fail takes CALL[:SKIP[:TIMES]][=ERROR]"},
      {{"--fail", "ReadFile:9999999999"}, "--fail takes CALL[:SKIP[:TIMES]][=ERROR]"},
      {{"--fail", "=5"}, "--fail takes CALL[:SKIP[:TIMES]][=ERROR]"},
      {{"--svg"}, "option --svg needs a value"},
      {{"--fail", "CreateFileW=abc"}, "--fail takes CALL[:SKIP[:TIMES]][=ERROR]"},
      {{"--fail", "CreateFileW:x"}, "--fail takes CALL[:SKIP[:TIMES]][=ERROR]"},
      {{"--fail", "CreateFileW:1:2:3"}, "--fail takes CALL[:SKIP[:TIMES]][=ERROR]"},
      {{"--fail", ":1=5"}, "--fail takes CALL[:SKIP[:TIMES]][=ERROR]"},
      {{"--largest-source", "16777217"},
       "--largest-source takes a number of bytes up to 16 MiB (16777216)"},
      {{"--source-deadline", "60001"},
       "--source-deadline takes a number of milliseconds up to 60000"},
      {{"--source-deadline", "soon"},
       "--source-deadline takes a number of milliseconds up to 60000"},
      {{"--env", "NOVALUE"}, "--env needs NAME=VALUE"},
      {{"--env", "=x"}, "--env needs NAME=VALUE"},
      {{"--answers", "/nonexistent/answers.txt"},
       "can't read the answers file /nonexistent/answers.txt"},
  };
  for (const Case& c : cases) {
    host::ShellOptions options;
    std::string error;
    EXPECT_FALSE(Parse(c.arguments, options, error));
    EXPECT_EQ(error, c.error);
  }
  for (const char* failure : {"ReadFile", "ReadFile=5", "ReadFile:2", "ReadFile:0:1=87"}) {
    host::ShellOptions options;
    std::string error;
    EXPECT_TRUE(Parse({"--fail", failure}, options, error)) << failure << ": " << error;
  }
}

// ParseFailureOption writes only the fields the text gives. The values preset before each call act
// as the defaults: skip 0, times -1 and error 5.
TEST_F(WorldOptionsTest, FailureOptionsAreRead) {
  struct Case {
    const char* text;
    int skip, times;
    uint32_t error;
  } cases[] = {
      {"ReadFile", 0, -1, 5},  // what is not given keeps its default
      {"ReadFile:2", 2, -1, 5},
      {"ReadFile:2:1=112", 2, 1, 112},
      {"ReadFile:0:-1=6", 0, -1, 6},
  };
  for (const Case& c : cases) {
    std::string call;
    int skip = 0, times = -1;
    uint32_t error = 5;
    ASSERT_TRUE(host::ParseFailureOption(c.text, call, skip, times, error)) << c.text;
    EXPECT_EQ(call, "ReadFile");
    EXPECT_EQ(skip, c.skip) << c.text;
    EXPECT_EQ(times, c.times) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

}  // namespace
