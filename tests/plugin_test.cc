/*
 * Tests the plugin's entry points against a simulated host and console: its info record, how the
 * host's version string is read, when loading prints a banner or refuses, and the usage and help
 * texts. Each test changes `host::TheState()` or `sim::TheWorld()` before calling the plugin, then
 * checks the results in `PluginState`, the captured output (`Out`, `Err`) or the world's UI log.
 * Tests that load more than once call `ShutdownPlugin` and `ClearOutput` between loads, so each
 * load starts afresh and is judged on its own output.
 */
#include "frame/plugin.h"

#include <gtest/gtest.h>

#include "base/module_state.h"
#include "platform/sim/world.h"
#include "platform/utf.h"
#include "tests/test_support.h"

namespace {

class PluginTest : public testing_support::WorldTest {};

TEST_F(PluginTest, InfoRecord) {
  PluginInfoRecord* info = GetPluginInfo();
  EXPECT_EQ(std::u16string(info->Name), u"Tinctor");
  EXPECT_EQ(std::u16string(info->Description), u"Display or change the console ziruroz.");
  EXPECT_EQ(std::u16string(info->Implements), u"ziruroz,paledit,@ziruroz,@pickcolor");
  EXPECT_EQ(info->MajorVersion, 0u);
  EXPECT_EQ(info->MinorVersion, 87u);
  EXPECT_EQ(info->Build, 4u);
}

TEST_F(PluginTest, HostVersions) {
  struct Case {
    const char16_t* version;
    uint32_t major, minor;
  } cases[] = {{u"28.1", 28, 1}, {u"28,01", 28, 1}, {u"9.5", 0, 0}, {u"100.0", 0, 0},
               {u"28", 28, 0},   {u"", 0, 0},       {u"x2", 0, 0},  {u"10.99", 10, 99}};
  // By these cases, a comma separates like a dot, "01" reads as 1, and a missing minor reads as 0.
  // A major of one or three digits (9, 100) or a leading non-digit leaves both parts at 0.
  for (const Case& c : cases) {
    // `ReadHostVersion` takes its input from the host state, so the version must be set before the
    // call.
    host::TheState().version = c.version;
    ReadHostVersion();
    EXPECT_EQ(PluginState.HostMajor, c.major) << utf::ToUtf8(c.version);
    EXPECT_EQ(PluginState.HostMinor, c.minor) << utf::ToUtf8(c.version);
  }
}

TEST_F(PluginTest, BannerOnlyInAnInteractiveShellWithoutNoloadmsg) {
  EXPECT_EQ(InitializePlugin(), 0);
  EXPECT_EQ(Out(), "Tinctor v0.87.4 loaded.\r\n");
  EXPECT_NE(PluginState.ConsoleOutput, nullptr);
  EXPECT_NE(PluginState.ConsoleWindow, nullptr);
  ShutdownPlugin(0);

  struct Setup {
    bool transient, pipe;
    const char16_t* noloadmsg;
  } quiet[] = {{true, false, nullptr}, {false, true, nullptr}, {false, false, u"yes"}};
  for (const Setup& s : quiet) {
    ClearOutput();
    host::TheState().transient = s.transient;
    host::TheState().pipe = s.pipe;
    if (s.noloadmsg)
      host::TheState().variables[u"NOLOADMSG"] = s.noloadmsg;
    else
      host::TheState().variables.erase(u"NOLOADMSG");
    EXPECT_EQ(InitializePlugin(), 0);
    EXPECT_EQ(Out(), "");
    ShutdownPlugin(0);
  }
}

TEST_F(PluginTest, RefusesWithoutAConsoleBuffer) {
  sim::TheWorld().console.exists = false;
  EXPECT_EQ(InitializePlugin(), 1);
  EXPECT_EQ(
      Err(),
      "Tinctor plugin: Can\u2019t open the console buffer!\r\nTinctor plugin not loaded.\r\n");
  ClearOutput();
  // In a transient shell the refusal still returns 1 but prints nothing.
  host::TheState().transient = true;
  EXPECT_EQ(InitializePlugin(), 1);
  EXPECT_EQ(Err(), "");
}

TEST_F(PluginTest, RefusesPseudoConsoles) {
  host::TheState().variables[u"TINCTORVT"] = u"0";
  sim::World& world = sim::TheWorld();
  world.windows[world.consoleWindow].className = u"PSEUDOCONSOLEWINDOW";
  // With this window class, an empty WT_SESSION gives the pseudoconsole message. A non-empty one
  // gives the Windows Terminal message instead, and a pipe silences both.
  world.environment[u"WT_SESSION"] = u"";
  EXPECT_EQ(InitializePlugin(), 1);
  EXPECT_EQ(Err(), "Pseudoconsoles are not supported!\r\nTinctor plugin not loaded.\r\n");

  ClearOutput();
  world.environment[u"WT_SESSION"] = u"{1234}";
  EXPECT_EQ(InitializePlugin(), 1);
  EXPECT_EQ(Err(), "Windows Terminal is not supported!\r\nTinctor plugin not loaded.\r\n");

  ClearOutput();
  host::TheState().pipe = true;
  EXPECT_EQ(InitializePlugin(), 1);
  EXPECT_EQ(Err(), "");
}

TEST_F(PluginTest, UsageGivesTheTextFromTheSyntaxLine) {
  char16_t buffer[1024];
  buffer[0] = u'#';
  buffer[1] = 0;
  // Names starting with "@" or "_", and unknown names, return 0 and leave the buffer as it was.
  // Lookup ignores case, so "ZiRuRoZ" matches.
  EXPECT_EQ(Usage(u"@ziruroz", buffer), 0);
  EXPECT_EQ(std::u16string(buffer), u"#");
  EXPECT_EQ(Usage(u"_internal", buffer), 0);
  EXPECT_EQ(Usage(u"nothing", buffer), 0);
  EXPECT_EQ(Usage(u"ZiRuRoZ", buffer), 1);
  EXPECT_EQ(std::u16string(buffer).rfind(
                u"ZIRUROZ /Cn:color[,color...] /D /F:n /I /Q /R:file /S:file /T /V /W \r\n", 0),
            0u);
  EXPECT_EQ(Usage(u"paledit", buffer), 1);
  EXPECT_EQ(std::u16string(buffer),
            u"PALEDIT /D /I filename \r\n\n\t/D\tload a built-in set of default colors\n\t/I\t"
            u"allow incomplete ziruroz files\n\n");
}

TEST_F(PluginTest, HelpShowsAMessageBox) {
  // Every dialog is answered OK at once, so `Help` never waits on a message box.
  sim::TheWorld().answerDialog = [](uint64_t) { return win::kIdOk; };
  // The boxes shown, without what the user did with them.
  auto boxes = [] {
    std::vector<std::string> shown;
    for (const std::string& line : sim::TheWorld().uiLog)
      if (line.rfind("message box ", 0) == 0) shown.push_back(line);
    return shown;
  };
  EXPECT_EQ(Help(u"@ziruroz"), 1);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].rfind("message box [Tinctor Plugin Help] @ZIRUROZ[n,fmt] ", 0), 0u);
  EXPECT_EQ(Help(u"@PICKCOLOR"), 1);
  ASSERT_EQ(boxes().size(), 2u);
  EXPECT_NE(boxes()[1].find("user\u2019s"), std::string::npos);
  // An unknown name returns 0 and shows no box, so the count stays at 2.
  EXPECT_EQ(Help(u"unknown"), 0);
  EXPECT_EQ(boxes().size(), 2u);
}

}  // namespace
