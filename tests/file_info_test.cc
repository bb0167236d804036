/*
 * Checks how the Save File Info dialog's show mode is read from and written to the simulated
 * registry, the dialog itself on the simulated window system, and the editor's file filter list.
 * ReadSfiMode gives 1 unless the stored value is a four-byte DWORD holding 0, 1 or 2. A written
 * mode survives reopening the registry file, and failing registry calls print nothing. The dialog
 * tests register the module's dialogs, fill a FileInfoRecord, answer the dialog from a script, and
 * check the logged controls, the dialog's position and what OK or cancel leaves in the record.
 */
#include "editor/file_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "base/module_state.h"
#include "color/console_ziruroz.h"
#include "host/dialog_user.h"
#include "platform/registry.h"
#include "platform/sim/world.h"
#include "platform/utf.h"
#include "tests/test_support.h"

namespace {

// Every registry value these tests set or read sits under this key.
const std::u16string kKey = u"Software\\OrlenPlugins\\Tinctor";

// The value's four bytes as they lie in memory; the registry file later shows the mode 2 written
// low byte first.
std::string Dword(uint32_t value) { return std::string(reinterpret_cast<char*>(&value), 4); }

class SfiModeTest : public testing_support::DirTest {};

TEST_F(SfiModeTest, StoredValuesAreReadOnlyWhenTheyAreAModeAsADword) {
  // With nothing stored, the mode is the default 1.
  EXPECT_EQ(ReadSfiMode(), 1u);  // no key at all
  sim::SetRegistryValue(kKey, u"other", win::kRegDword, Dword(2));
  EXPECT_EQ(ReadSfiMode(), 1u);  // the key, but not the value
  struct Case {
    win::Dword type;
    std::string data;
    uint32_t mode;
  } cases[] = {
      {win::kRegDword, Dword(0), 0},
      {win::kRegDword, Dword(1), 1},
      {win::kRegDword, Dword(2), 2},
      {win::kRegDword, Dword(7), 1},
      {win::kRegDword, Dword(0xFFFFFFFF), 1},
      {win::kRegSz, std::string("0\0", 2), 1},
      {win::kRegBinary, Dword(0), 1},
      {win::kRegDword, std::string(8, '\0'), 1},
      {win::kRegDword, std::string(2, '\0'), 1},
      {win::kRegDword, "", 1},
  };
  // Every case overwrites the same value. Only a DWORD of exactly four bytes holding 0, 1 or 2 is
  // taken. Values 7 and 0xFFFFFFFF, other types, and 8, 2 or 0 bytes all give 1.
  for (const Case& c : cases) {
    sim::SetRegistryValue(kKey, u"SFI dialog", c.type, c.data);
    EXPECT_EQ(ReadSfiMode(), c.mode) << c.type << " " << c.data.size();
  }
}

TEST_F(SfiModeTest, AWriteOutlivesTheRun) {
  std::string file = dir + "/registry";
  std::string error;
  // This ties the simulated registry to the file, and error says why if it cannot.
  ASSERT_TRUE(sim::OpenRegistry(file, error)) << error;
  EXPECT_EQ(WriteSfiMode(2), 0);
  EXPECT_EQ(ReadSfiMode(), 2u);
  // A later run reads the file afresh; the key's name keeps its case.
  ASSERT_TRUE(sim::OpenRegistry(file, error)) << error;
  EXPECT_EQ(ReadSfiMode(), 2u);
  EXPECT_NE(testing_support::ReadFile(file).find(
                "[Software\\OrlenPlugins\\Tinctor]\n\"SFI dialog\"=4:02000000\n"),
            std::string::npos)
      << testing_support::ReadFile(file);
  // The shell leaves a registry it only read alone.
  auto result = testing_support::RunVantor({"--registry", file, "-c", "echo hi"});
  EXPECT_EQ(result.out, "hi\r\n");
  ASSERT_TRUE(sim::OpenRegistry(file, error)) << error;
  EXPECT_EQ(ReadSfiMode(), 2u);
}

TEST_F(SfiModeTest, FailuresAreSilent) {
  EXPECT_EQ(WriteSfiMode(0), 0);
  // With the key failing to open, the stored 0 is not seen and the default 1 comes back.
  sim::TheWorld().failures[sim::Call::RegOpenKeyExW] = sim::Failure{};
  EXPECT_EQ(ReadSfiMode(), 1u);
  sim::TheWorld().failures.clear();
  sim::TheWorld().failures[sim::Call::RegSetValueExW] = sim::Failure{};
  // A failed write still returns 0, and the next read shows the stored 0 unchanged.
  EXPECT_EQ(WriteSfiMode(2), 0);
  sim::TheWorld().failures.clear();
  EXPECT_EQ(ReadSfiMode(), 0u);  // as it was
  sim::TheWorld().failures[sim::Call::RegQueryValueExW] = sim::Failure{};
  EXPECT_EQ(ReadSfiMode(), 1u);
  // None of these failures prints anything.
  EXPECT_EQ(Err(), "");
  EXPECT_EQ(Out(), "");
}

// A registry file the shell cannot read is never overwritten.
TEST_F(SfiModeTest, AnUnreadableRegistryFileIsLeftAlone) {
  std::string file = dir + "/registry";
  // The second line is not a value line. The shell reports it and still runs the command, and the
  // file stays byte for byte as written.
  testing_support::WriteFile(file, "[Software]\nnot a value\n");
  auto result = testing_support::RunVantor({"--registry", file, "-c", "echo hi"});
  EXPECT_NE(result.err.find("bad line 2"), std::string::npos) << result.err;
  EXPECT_EQ(result.out, "hi\r\n");
  EXPECT_EQ(testing_support::ReadFile(file), "[Software]\nnot a value\n");
}

// The Save File Info dialog on the simulated window system, built from the
// module's own description of dialog 101 and answered by a scripted user.
class FileInfoDialogTest : public testing_support::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // This registers the module's dialog descriptions so that DialogBoxParam can find dialog 101.
    sim::AddModuleDialogs(nullptr, win::kModuleDialogs, win::kModuleDialogCount);
    sim::TheWorld().answerDialog = host::AnswerFromScript;
    // Zeroing the record leaves every field an empty string and the mode 0 until SetUp fills them.
    std::memset(&record, 0, sizeof record);
    Set(record.Name, u"Dusk");
    Set(record.Author, u"A. Painter");
    Set(record.URL, u"");
    Set(record.License, u"CC0");
    record.mode = SfiIfAllEmpty;
  }

  static void Set(char16_t* field, const std::u16string& text) {
    // The text is copied with its terminating null, so the field must hold text.size() + 1
    // characters.
    std::char_traits<char16_t>::copy(field, text.c_str(), text.size() + 1);
  }

  intptr_t Show(const std::string& answer) {
    sim::TheWorld().answers[answers::Kind::kFileInfo] = {answer};
    // The record's address is the dialog parameter the procedure reads and fills; the tests see 1
    // for OK and 2 for cancel.
    return win::DialogBoxParam(nullptr, kFileInfoDialogId, GetHostWindow(), FileInfoDialogProc,
                               reinterpret_cast<win::LParam>(&record));
  }

  // The controls as the log recorded them when the dialog was shown.
  std::vector<std::string> ShownControls() {
    std::vector<std::string> shown;
    const auto& log = sim::TheWorld().uiLog;
    size_t i = 0;
    while (i < log.size() && log[i].rfind("dialog 101 ", 0) != 0) ++i;
    // Collects the consecutive control lines after the first "dialog 101 " line, and any other
    // line ends the list. With no dialog line, the result is empty.
    for (++i; i < log.size() && log[i].rfind("  control ", 0) == 0; ++i) shown.push_back(log[i]);
    return shown;
  }

  FileInfoRecord record;
};

TEST_F(FileInfoDialogTest, ShowsTheRecordLimitedAndCentred) {
  EXPECT_EQ(Show("cancel"), 2);
  EXPECT_EQ(ShownControls(), (std::vector<std::string>{
                                 "  control -1 Button \"&Ziruroz Name\"",
                                 "  control 1005 Edit \"Dusk\" limit 1023",
                                 "  control -1 Button \"&Author\"",
                                 "  control 1006 Edit \"A. Painter\" limit 1023",
                                 "  control -1 Button \"&URL\"",
                                 "  control 1003 Edit \"\" limit 1023",
                                 "  control -1 Button \"&License\"",
                                 "  control 1004 Edit \"CC0\" limit 1023",
                                 "  control -1 Button \"Show This Dialog:\"",
                                 "  control 1007 Button \"&Every time I save\"",
                                 "  control 1008 Button \"&Only if all fields are empty\" checked",
                                 "  control 1009 Button \"&Never\"",
                                 "  control 1 Button \"OK\"",
                                 "  control 2 Button \"Cancel\"",
                             }));
  // 196 x 252 dialog units are 300 x 438 pixels with the frame, over the
  // console window's 993 x 519 at 120,80.
  bool found = false;
  // The whole log is scanned, because the dialog line's place in it is not fixed.
  for (const std::string& line : sim::TheWorld().uiLog)
    found |= line == "dialog 101 \"Save File Info\" owner 256 at 466,120 size 300x438";
  EXPECT_TRUE(found);
}

TEST_F(FileInfoDialogTest, OkReadsTheFieldsAndTheChoiceBack) {
  struct Case {
    const char* show;
    uint32_t mode;
  } cases[] = {{"every", SfiEveryTime}, {"empty", SfiIfAllEmpty}, {"never", SfiNever}};
  for (const Case& c : cases) {
    // Fields the script leaves out, such as the author, keep their values, and show= picks the
    // radio button that sets the mode.
    EXPECT_EQ(Show(std::string("ok | name=Night | url=https://example.org/n | show=") + c.show), 1);
    EXPECT_EQ(utf::ToUtf8(record.Name), "Night");
    EXPECT_EQ(utf::ToUtf8(record.Author), "A. Painter");
    EXPECT_EQ(utf::ToUtf8(record.URL), "https://example.org/n");
    EXPECT_EQ(record.mode, c.mode) << c.show;
  }
}

TEST_F(FileInfoDialogTest, CancelKeepsTheRecord) {
  // A mode different from the default shows that cancel writes nothing back.
  record.mode = SfiNever;
  EXPECT_EQ(Show("cancel | name=Night | show=every"), 2);
  EXPECT_EQ(utf::ToUtf8(record.Name), "Dusk");
  EXPECT_EQ(record.mode, SfiNever);
  // No answer left is a cancel too.
  sim::TheWorld().answers.clear();
  testing_support::UnansweredNotes unanswered;
  EXPECT_EQ(win::DialogBoxParam(nullptr, kFileInfoDialogId, GetHostWindow(), FileInfoDialogProc,
                                reinterpret_cast<win::LParam>(&record)),
            2);
  EXPECT_EQ(utf::ToUtf8(record.Name), "Dusk");
  EXPECT_EQ(unanswered.what, std::vector<std::string>{"\"Save File Info\""});
}

TEST_F(FileInfoDialogTest, AModeOutOfRangeShowsAsTheDefault) {
  // 7 is no mode, so the default button is checked, and OK writes SfiIfAllEmpty back.
  record.mode = 7;
  EXPECT_EQ(Show("ok"), 1);
  EXPECT_EQ(ShownControls()[10], "  control 1008 Button \"&Only if all fields are empty\" checked");
  EXPECT_EQ(record.mode, SfiIfAllEmpty);
}

TEST_F(FileInfoDialogTest, TypingStopsAtTheLimit) {
  // 1500 characters is more than the edit control takes, so the stored license stops at
  // kFileInfoFieldLimit characters.
  std::string typed(1500, 'x');
  EXPECT_EQ(Show("ok | license=" + typed), 1);
  EXPECT_EQ(std::char_traits<char16_t>::length(record.License), kFileInfoFieldLimit);
}

TEST(FileFilterTest, FivePairsAndTheEnd) {
  std::vector<std::u16string> parts;
  // The filter is a run of null-terminated strings that ends with an empty one. Each step skips a
  // string and its null, and the loop stops at that final empty string.
  for (const char16_t* p = kZirurozFileFilter; *p != 0; p += parts.back().size() + 1)
    parts.emplace_back(p);
  EXPECT_EQ(parts,
            (std::vector<std::u16string>{
                u"All files", u"*.*", u"Text files", u"*.ziruroz;*.txt", u"INI files", u"*.ini",
                u"XML files", u"*.itermcolors;*.xml", u"Windows Terminal schemes", u"*.json"}));
}

}  // namespace
