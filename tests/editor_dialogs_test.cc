// PALEDIT with its dialogs answered: color edits and the history, loading
// and saving through the file dialogs, the Save File Info dialog and its
// registry setting, and running out of memory for a history entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/module_state.h"
#include "editor/file_info.h"
#include "editor/paledit_cmd.h"
#include "host/dialog_user.h"
#include "platform/registry.h"
#include "platform/sim/world.h"
#include "platform/utf.h"
#include "tests/test_support.h"

namespace {

const char kPrefix[] = "Tinctor plugin: ";
const char16_t kSettingKey[] = u"Software\\OrlenPlugins\\Tinctor";

class PaleditDialogsTest : public testing_support::DirTest {
 protected:
  void SetUp() override {
    DirTest::SetUp();
    sim::TheWorld().registry = sim::Registry{};
    ASSERT_EQ(InitializeModule(), 0);
    // The module's dialog resource, as the loader maps it for a loaded module.
    PluginState.ModuleHandle = reinterpret_cast<win::Module>(&world);
    sim::AddModuleDialogs(PluginState.ModuleHandle, win::kModuleDialogs, win::kModuleDialogCount);
    world.answerDialog = host::AnswerFromScript;  // the shell's scripted user
  }

  sim::World& world = sim::TheWorld();
  sim::Console& console = world.console;

  void Answers(const std::string& name, const std::vector<std::string>& values) {
    answers::Kind kind;
    ASSERT_TRUE(answers::FindKind(name, kind)) << name;
    for (const std::string& value : values) world.answers[kind].push_back(value);
  }

  // Runs the editor on `keys`, one at a time; `after` sees the state behind
  // each key, before the next is read.
  int Run(const std::string& arguments, const std::vector<std::string>& keys,
          std::function<void(size_t)> after = nullptr) {
    size_t given = 0, seen = 0;
    world.keyboard.refill = [&] {
      if (given > seen && after) after(seen++);
      if (given == keys.size()) return;
      std::string error;
      EXPECT_TRUE(sim::ParseKeyNames(keys[given++], world.keyboard.keys, error)) << error;
    };
    std::u16string text = utf::FromUtf8(arguments);
    text.resize(8192);
    int result = paledit(text.data());
    world.keyboard.refill = nullptr;
    return result;
  }

  std::string Status() {
    std::u16string row;
    for (int x = 0; x < 80; ++x) row += console.cells[x].ch;
    size_t start = row.find_first_not_of(u' ');
    return start == std::u16string::npos ? "" : utf::ToUtf8(row.substr(start, 79 - start));
  }
  std::vector<win::ColorRef> Colors() {
    return std::vector<win::ColorRef>(console.colors, console.colors + 16);
  }
  std::string StdColors() { return utf::ToUtf8(host::TheState().stdcolors); }
  // The stored "SFI dialog" value, or -1.
  int64_t StoredMode() {
    win::Handle key = nullptr;
    if (win::RegOpenKeyEx(win::CurrentUserKey(), kSettingKey, 0, win::kKeyRead, &key) != 0)
      return -1;
    uint32_t value = 0;
    win::Dword size = sizeof value, type = 0;
    int32_t status = win::RegQueryValueEx(key, u"SFI dialog", &type, &value, &size);
    win::RegCloseKey(key);
    return status == 0 && type == win::kRegDword ? value : -1;
  }
  std::string Relative(const std::string& name) {
    return std::filesystem::relative(dir + "/" + name, std::filesystem::current_path()).string();
  }
};

TEST_F(PaleditDialogsTest, UndoRedoAndF8WalkTheHistory) {
  const auto start = Colors();
  Answers("color", {"red", "lime", "blue"});
  std::vector<std::string> status;
  std::vector<std::vector<win::ColorRef>> colors;
  ASSERT_EQ(Run("", {"1", "2", "Ctrl+Z", "Ctrl+Z", "3", "Ctrl+Z", "Ctrl+Y", "Esc"},
                [&](size_t) {
                  status.push_back(Status());
                  colors.push_back(Colors());
                }),
            0);
  const std::vector<std::string> expected = {"", "", "1 / 1", "0 / 2", "", "0 / 1", "1 / 0"};
  EXPECT_EQ(status, expected);
  EXPECT_EQ(colors[0][1], 0x0000FFu);
  EXPECT_EQ(colors[1][2], 0x00FF00u);
  EXPECT_EQ(colors[2][1], 0x0000FFu);  // one undo: the red stays
  EXPECT_EQ(colors[2][2], start[2]);
  EXPECT_EQ(colors[3], start);
  EXPECT_EQ(colors[4][3], 0xFF0000u);
  EXPECT_EQ(colors[5], start);
  EXPECT_EQ(colors[6][3], 0xFF0000u);
  EXPECT_EQ(colors[6][1], start[1]);  // the discarded steps are gone
  EXPECT_TRUE(world.keyboard.handlers.empty());
}

TEST_F(PaleditDialogsTest, F8GoesBackToTheStartAndKeepsTheRedoSteps) {
  const auto start = Colors();
  Answers("color", {"red", "lime", "blue"});
  std::vector<std::string> status;
  std::vector<std::vector<win::ColorRef>> colors;
  ASSERT_EQ(Run("", {"1", "2", "3", "F8", "F8", "Ctrl+Y", "Ctrl+Z", "Ctrl+Z", "Esc"},
                [&](size_t) {
                  status.push_back(Status());
                  colors.push_back(Colors());
                }),
            0);
  EXPECT_EQ(status[3], "0 / 3");
  EXPECT_EQ(colors[3], start);
  EXPECT_EQ(status[5], "1 / 2");
  EXPECT_EQ(colors[5][1], 0x0000FFu);
  EXPECT_EQ(colors[5][2], start[2]);
  EXPECT_EQ(status[6], "0 / 3");
  EXPECT_EQ(status[7], "0 / 3");  // nothing before the start: nothing shown anew
}

TEST_F(PaleditDialogsTest, TheColorDialogForAKey) {
  Answers("color", {"cancel", "#123456"});
  std::vector<std::string> status;
  ASSERT_EQ(Run("", {"F5", "b", "B", "Ctrl+Z", "Esc"}, [&](size_t) { status.push_back(Status()); }),
            0);
  const std::string custom =
      "#0c0c0c,#0037da,#13a10e,#3a96dd,#c50f1f,#881798,#c19c00,#cccccc,#767676,#3b78ff,#16c60c,"
      "#61d6d6,#e74856,#b4009e,#f9f1a5,#f2f2f2";
  bool seen = false;
  for (const std::string& line : world.uiLog)
    if (line.rfind("color dialog \"Edit color #11 - Bright Cyan\"", 0) == 0) {
      seen = true;
      EXPECT_NE(line.find("initial #61d6d6 custom " + custom + " flags 0x113"), std::string::npos)
          << line;
    }
  EXPECT_TRUE(seen);
  // The cancelled dialog recorded nothing: one undo goes back to the start.
  EXPECT_EQ(status[3], "0 / 1");
  EXPECT_EQ(console.colors[11], 0xD6D661u);
}

TEST_F(PaleditDialogsTest, LoadingThroughTheOpenDialog) {
  testing_support::WriteFile(
      dir + "/dusk.ini",
      testing_support::ReadFile(testing_support::SourceDir() + "/examples/dusk.ini"));
  testing_support::WriteFile(dir + "/empty.txt", "");
  testing_support::WriteFile(dir + "/odd.txt", "nothing to see\n");
  const auto start = Colors();
  Answers("open", {"cancel", dir + "/empty.txt", dir + "/odd.txt", dir + "/missing.ini", "cancel",
                   dir + "/dusk.ini"});
  Answers("fileinfo", {"ok | name=Mine | show=every", "cancel", "cancel"});
  Answers("message", {"ok", "ok"});  // the two files that cannot be loaded
  std::vector<std::string> status;
  std::vector<win::ColorRef> loaded;
  ASSERT_EQ(Run("", {"I", "L", "L", "L", "L", "I", "L", "I", "Ctrl+Z", "Esc"},
                [&](size_t key) {
                  status.push_back(Status());
                  if (key == 6) loaded = Colors();
                }),
            0);
  EXPECT_EQ(CountLogged("open dialog \"Load Ziruroz File:\""), 5);
  EXPECT_TRUE(Logged("message box [Tinctor] Error loading file:\nFile is empty\n"));
  EXPECT_TRUE(Logged("message box [Tinctor] Error loading file:\nUnknown file type\n"));
  // A missing file never leaves the dialog (it must exist); the user cancels.
  EXPECT_TRUE(Logged("open dialog: file not found \"" + dir + "/missing.ini\""));
  EXPECT_EQ(status[4], "");
  EXPECT_EQ(status[6], "File loaded:  dusk.ini");
  EXPECT_EQ(loaded[0], 0x26191Cu);  // dusk's #1c1926
  // The cancelled and failed loads kept the text typed before (the second I
  // shows it); the load cleared it (the third shows none).
  std::vector<std::string> names;
  for (const std::string& line : world.uiLog)
    if (line.rfind("  control 1005 Edit ", 0) == 0) names.push_back(line.substr(20));
  const std::vector<std::string> expected = {"\"\" limit 1023",     "\"Mine\" limit 1023",
                                             "\"Mine\" limit 1023", "\"Mine\" limit 1023",
                                             "\"\" limit 1023",     "\"\" limit 1023"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(status[8], "0 / 1");  // the failed loads made no history step
  EXPECT_EQ(Colors(), start);
}

TEST_F(PaleditDialogsTest, SavingTakesTheFormatFromTheExtension) {
  struct Case {
    std::string name;
    std::string begins;
  } cases[] = {
      {"colors.INI", "[Table]"},
      {"colors.itermcolors", "<?xml"},
      {"colors.XML", "<?xml"},
      {"colors", "; Name:     Saved"},
      {"colors.ziruroz", "; Name:     Saved"},
      {"Colors.Json", "{\n  \"name\": \"Saved\",\n  \"black\": "},
  };
  for (const Case& c : cases) {
    Answers("save", {dir + "/" + c.name});
    Answers("fileinfo", {"ok | name=Saved"});
  }
  ASSERT_EQ(Run("", {"S", "S", "S", "S", "S", "S", "Esc"}), 0);
  for (const Case& c : cases) {
    std::string saved = testing_support::ReadFile(dir + "/" + c.name);
    EXPECT_EQ(saved.rfind(c.begins, 0), 0u) << c.name << ":\n" << saved;
  }
  EXPECT_NE(testing_support::ReadFile(dir + "/colors.INI").find("Name    = Saved"),
            std::string::npos);
  EXPECT_NE(testing_support::ReadFile(dir + "/colors").find("Color 0"), std::string::npos);
  // The information dialog only came before the first save.
  EXPECT_EQ(CountLogged("dialog 101 "), 2);  // shown and ended, once
  EXPECT_EQ(StoredMode(), 1);
}

// A save names the colors the screen shows: after the arrows changed them,
// with no edit since, too.
TEST_F(PaleditDialogsTest, ASaveNamesTheColorsOnTheScreen) {
  Answers("save", {dir + "/before.json", dir + "/after.json"});
  Answers("fileinfo", {"ok | name=Shown"});
  ASSERT_EQ(Run("/D", {"S", "Down", "S", "Esc"}), 0);
  EXPECT_NE(testing_support::ReadFile(dir + "/before.json").find("\"background\": \"#000000\""),
            std::string::npos);
  EXPECT_NE(testing_support::ReadFile(dir + "/after.json").find("\"background\": \"#000099\""),
            std::string::npos)
      << testing_support::ReadFile(dir + "/after.json");
}

TEST_F(PaleditDialogsTest, AJsonFileThatCannotBeReadSaysWhere) {
  testing_support::WriteFile(dir + "/two.json", "{\"schemes\": [{}, {}]}");
  testing_support::WriteFile(dir + "/bad.json", "{\n  \"black\": \"#000\",\n}\n");
  Answers("open", {dir + "/two.json", dir + "/bad.json"});
  Answers("message", {"ok", "ok"});
  const auto start = Colors();
  ASSERT_EQ(Run("", {"L", "L", "Esc"}), 0);
  EXPECT_TRUE(Logged(
      "message box [Tinctor] Error loading file:\nFound 2 schemes; one scheme per file is read\n"));
  EXPECT_TRUE(
      Logged("message box [Tinctor] Error loading file:\nNot valid JSON, line 3: expected "
             "a name in double quotes\n"));
  EXPECT_EQ(Colors(), start);
}

TEST_F(PaleditDialogsTest, TheSaveFileInfoSettingAndItsDialog) {
  // Never: stored; S saves without asking; I still shows it, Never checked.
  Answers("fileinfo", {"ok | show=never", "cancel"});
  Answers("save", {dir + "/a.txt", "cancel"});
  std::vector<std::string> status;
  ASSERT_EQ(Run("", {"S", "S", "I", "Esc"}, [&](size_t) { status.push_back(Status()); }), 0);
  EXPECT_EQ(StoredMode(), 2);
  EXPECT_EQ(status[0], "File saved:  a.txt");
  EXPECT_EQ(CountLogged("dialog 101 \"Save File Info\""), 2);
  EXPECT_TRUE(Logged("  control 1009 Button \"&Never\" checked"));
  EXPECT_EQ(status[1], "File saved:  a.txt");  // a cancelled save shows nothing

  // A stored 7, or text, reads as 1: the first S with empty texts asks.
  struct Stored {
    win::Dword type;
    std::string data;
  } stored[] = {{win::kRegDword, std::string("\x07\0\0\0", 4)}, {win::kRegSz, "2\0"}};
  for (const Stored& s : stored) {
    world.uiLog.clear();
    sim::SetRegistryValue(kSettingKey, u"SFI dialog", s.type, s.data);
    Answers("fileinfo", {"cancel"});
    Answers("save", {"cancel"});
    ASSERT_EQ(Run("", {"S", "Esc"}), 0);
    EXPECT_EQ(CountLogged("dialog 101 \"Save File Info\""), 1);
    EXPECT_TRUE(Logged("  control 1008 Button \"&Only if all fields are empty\" checked"));
    EXPECT_EQ(StoredMode(), 1);  // written back after the dialog, Cancel as well
  }
}

TEST_F(PaleditDialogsTest, ASaveThatFailsShowsWhyAndTheEditorGoesOn) {
  Answers("fileinfo", {"ok | name=x | show=never"});
  Answers("save", {dir + "/no/such/dir/a.ini"});
  Answers("message", {"ok"});
  Answers("color", {"red"});
  ASSERT_EQ(Run("", {"S", "1", "Esc"}), 0);
  bool boxed = false;
  for (const std::string& line : world.uiLog)
    boxed |= line.rfind("message box [Tinctor] Error saving file:\n", 0) == 0;
  EXPECT_TRUE(boxed);
  EXPECT_EQ(console.colors[1], 0x0000FFu);
}

TEST_F(PaleditDialogsTest, AltSDoesNothing) {
  ASSERT_EQ(Run("", {"Alt+S", "Alt+s", "Alt+1", "Esc"}), 0);
  EXPECT_EQ(CountLogged("save dialog"), 0);
  EXPECT_EQ(CountLogged("color dialog"), 0);
  EXPECT_EQ(CountLogged("dialog 101"), 0);
}

TEST_F(PaleditDialogsTest, NoMemoryForAHistoryEntry) {
  Answers("color", {"red", "lime"});
  console.attributes = 0x1F;
  // The first entry is made; the second finds no memory.
  world.failures[sim::Call::HeapAlloc] = sim::Failure{1, -1, 8};
  EXPECT_EQ(Run("", {"1", "2", "3"}), 2);
  EXPECT_EQ(Err(), std::string(kPrefix) + "Out of memory\r\n");
  EXPECT_EQ(console.colors[1], 0x0000FFu);
  EXPECT_NE(console.colors[2], 0x00FF00u);  // not applied without its entry
  EXPECT_EQ(StdColors(), "Bright White on Blue");
  EXPECT_TRUE(world.keyboard.handlers.empty());
}

}  // namespace

namespace {

// A whole session as a user scripts it: keys and answers through the shell.
TEST(PaleditJourneyTest, EditUndoRedoSaveAndLeaveThroughTheShell) {
  const std::string dir = testing_support::MakeTempDir();
  testing_support::WriteFile(dir + "/answers.txt",
                             "key: 1 Ctrl+Z Ctrl+Y Down S\n"
                             "color: #ff8000\n"
                             "fileinfo: ok | name=Orange | author=Me\n"
                             "save: " +
                                 dir + "/orange.ini\n");
  testing_support::WriteFile(dir + "/run.btm", "paledit /d\r\noption\r\n");
  auto result =
      testing_support::RunVantor({"--no-transient", "--noloadmsg", "1", "--registry",
                                  dir + "/registry", "--answers", dir + "/answers.txt", "--log",
                                  dir + "/log", "--svg", dir + "/picture.svg", dir + "/run.btm"});
  EXPECT_EQ(result.status, 0) << result.err;
  // Down: blue behind, and the darkest color on it, since orange made blue bright.
  EXPECT_EQ(result.out, "stdcolors=Black on Blue\r\n");
  EXPECT_EQ(result.err, "");
  const std::string saved = testing_support::ReadFile(dir + "/orange.ini");
  EXPECT_NE(saved.find("DARK_BLUE      = 255,128,0"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Name    = Orange"), std::string::npos) << saved;
  const std::string log = testing_support::ReadFile(dir + "/log");
  EXPECT_NE(log.find("color dialog \"Edit color #1 - Blue\""), std::string::npos) << log;
  EXPECT_NE(log.find("keys: none left, Esc"), std::string::npos) << log;
  EXPECT_NE(testing_support::ReadFile(dir + "/picture.svg").find(">orange.ini</text>"),
            std::string::npos);
  testing_support::RemoveTree(dir);
}

}  // namespace
