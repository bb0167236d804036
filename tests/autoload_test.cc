// The start-up ziruroz file "Tinctor.auto", next to the shell or the module.
#include "frame/autoload.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "base/paths.h"
#include "frame/plugin.h"
#include "platform/sim/world.h"
#include "platform/utf.h"
#include "tests/test_support.h"

namespace {

using namespace testing_support;

// Builds a start-up file of `count` lines "Color i : value", the first with `first` and the rest
// with #102030; sixteen lines make a complete set, fewer an incomplete one.
std::string TextZiruroz(const char* first, int count = 16) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += "Color " + std::to_string(i) + " : " + (i == 0 ? first : "#102030") + "\r\n";
  return text;
}

TEST(DirectoryPartTest, CutsAfterTheLastSeparator) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"c:\\bin\\shell.exe", u"c:\\bin\\"}, {u"c:shell.exe", u"c:"}, {u"shell.exe", u""},
      {u"/usr/bin/vantor", u"/usr/bin/"},    {u"1:x", u"1:"},         {u"c:\\x:y\\z", u"c:\\x:y\\"},
  };
  for (const auto& [path, expected] : cases) {
    std::u16string text = path;
    // Cuts the path in place after its last backslash, slash or colon; 1 when a directory part
    // remains, 0 when nothing is left, -1 for null.
    int result = DirectoryPart(text.data());
    EXPECT_EQ(std::u16string(text.c_str()), expected) << utf::ToUtf8(path);
    EXPECT_EQ(result, expected.empty() ? 0 : 1);
  }
  EXPECT_EQ(DirectoryPart(nullptr), -1);
}

class AutoLoadTest : public DirTest {
 protected:
  void SetUp() override {
    DirTest::SetUp();
    // The shell's path points into the test directory, so the start-up file is looked for there.
    host::TheState().cmdspec = utf::FromUtf8(dir + "/vantor");
  }
};

TEST_F(AutoLoadTest, CompleteFileBesideTheShellIsAppliedSilently) {
  WriteFile(dir + "/Tinctor.auto", TextZiruroz("#ff0000"));
  ASSERT_EQ(InitializeModule(), 0);
  // The red value lands in the low byte: #ff0000 becomes 0x0000FF and #102030 becomes 0x302010.
  EXPECT_EQ(sim::TheWorld().console.colors[0], 0x0000FFu);
  EXPECT_EQ(sim::TheWorld().console.colors[15], 0x302010u);
  EXPECT_EQ(Out(), "");
  EXPECT_EQ(Err(), "");
}

TEST_F(AutoLoadTest, BannerComesAfterTheColorsChanged) {
  WriteFile(dir + "/Tinctor.auto", TextZiruroz("#ff0000"));
  uint32_t colorWhenBannerShown = 0;
  // The output hook records color 0 at the moment the banner is written, showing the file was
  // applied before it.
  host::TheState().out = [&](std::u16string_view) {
    colorWhenBannerShown = sim::TheWorld().console.colors[0];
  };
  ASSERT_EQ(InitializePlugin(), 0);
  EXPECT_EQ(colorWhenBannerShown, 0x0000FFu);
}

TEST_F(AutoLoadTest, IncompleteOrMissingFilesChangeNothing) {
  const uint32_t before = sim::TheWorld().console.colors[0];
  // Fifteen colors, a missing file and a file without colors each return 0 and leave the palette
  // and both outputs unchanged.
  WriteFile(dir + "/Tinctor.auto", TextZiruroz("#ff0000", 15));
  EXPECT_EQ(AutoLoadZiruroz(), 0);
  std::filesystem::remove(dir + "/Tinctor.auto");
  EXPECT_EQ(AutoLoadZiruroz(), 0);
  WriteFile(dir + "/Tinctor.auto", "no colors here\r\n");
  EXPECT_EQ(AutoLoadZiruroz(), 0);
  EXPECT_EQ(sim::TheWorld().console.colors[0], before);
  EXPECT_EQ(Err(), "");
  EXPECT_EQ(Out(), "");
}

// The shell and the module in directories of their own, as installed.
class AutoLoadInstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The built shell and module are copied into separate fresh directories, so that each
    // directory can hold its own start-up file.
    hostDir = MakeTempDir();
    moduleDir = MakeTempDir();
    std::filesystem::copy_file(BinaryDir() + "/vantor", hostDir + "/vantor");
    std::filesystem::copy_file(BinaryDir() + "/libTinctor.so", moduleDir + "/libTinctor.so");
  }
  void TearDown() override {
    RemoveTree(hostDir);
    RemoveTree(moduleDir);
  }
  std::string FirstColor() {
    // A shell that is not transient prints the banner after the start-up file.
    auto result = RunVantorAt({"--no-transient", "-c", "echo %@ZIRUROZ[0]"});
    // The banner and then the echoed color 0 go to standard output; standard error must stay
    // empty.
    EXPECT_EQ(result.err, "");
    return result.out;
  }
  RunResult RunVantorAt(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"--module", moduleDir + "/libTinctor.so"});
    // The shell runs from its copy in hostDir, with the module loaded from moduleDir.
    return RunVantor(arguments, "", true, hostDir + "/vantor");
  }
  std::string hostDir, moduleDir;
};

TEST_F(AutoLoadInstallTest, HostDirectoryFirstThenModuleDirectory) {
  // Without any start-up file, color 0 keeps its default, #0c0c0c.
  EXPECT_EQ(FirstColor(), "Tinctor v0.87.4 loaded.\r\n#0c0c0c\r\n");
  WriteFile(moduleDir + "/Tinctor.auto", TextZiruroz("#222222"));
  EXPECT_EQ(FirstColor(), "Tinctor v0.87.4 loaded.\r\n#222222\r\n");
  WriteFile(hostDir + "/Tinctor.auto", TextZiruroz("#111111"));
  EXPECT_EQ(FirstColor(), "Tinctor v0.87.4 loaded.\r\n#111111\r\n");
  // An incomplete file beside the shell is passed over and the complete one beside the module is
  // used.
  WriteFile(hostDir + "/Tinctor.auto", TextZiruroz("#111111", 8));
  EXPECT_EQ(FirstColor(), "Tinctor v0.87.4 loaded.\r\n#222222\r\n");
}

// When the host cannot expand %_cmdspec, the start-up file is not looked
// for beside an unexpanded name (in the current directory) but only beside
// the module.
TEST_F(AutoLoadTest, AnUnexpandedShellPathFindsNoFileInTheCurrentDirectory) {
  ASSERT_EQ(InitializeModule(), 0);
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  WriteFile(dir + "/Tinctor.auto", TextZiruroz("#ff0000"));
  // Arms a failure of ExpandVariables in the simulated world, so %_cmdspec cannot be expanded and
  // the file in the current directory must not be picked up.
  sim::TheWorld().failures[sim::Call::ExpandVariables] = {0, 1, 5};
  const uint32_t color = sim::TheWorld().console.colors[0];
  EXPECT_EQ(AutoLoadZiruroz(), 0);
  std::filesystem::current_path(before);
  EXPECT_EQ(sim::TheWorld().console.colors[0], color);
  // The expansion was attempted and its armed failure fired exactly once.
  EXPECT_EQ(sim::TheWorld().failures[sim::Call::ExpandVariables].fired, 1);
}

}  // namespace
