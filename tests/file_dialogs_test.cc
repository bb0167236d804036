// The simulated open and save dialogs, as the editor uses them.
#include <gtest/gtest.h>

#include "editor/file_info.h"
#include "host/dialog_user.h"
#include "platform/dialogs.h"
#include "platform/sim/world.h"
#include "platform/utf.h"
#include "tests/test_support.h"

namespace {

// Each test gets a fresh directory holding dusk.ini, and every dialog the simulation shows takes
// its answer from the world's scripted answer queues.
class FileDialogTest : public testing_support::DirTest {
 protected:
  void SetUp() override {
    DirTest::SetUp();
    sim::TheWorld().answerDialog = host::AnswerFromScript;
    // An existing file gives open something to accept and gives save something to ask about before
    // replacing.
    testing_support::WriteFile(dir + "/dusk.ini", "[Table]\n");
  }

  // Runs the open or save dialog with the editor's filter, title and flags.
  bool Run(bool save, std::vector<std::string> names, std::vector<std::string> messages = {}) {
    sim::World& world = sim::TheWorld();
    // The names are taken in order, so a name the dialog rejects, such as a missing file or a
    // declined replace, passes the turn to the next one.
    world.answers[save ? answers::Kind::kSave : answers::Kind::kOpen].assign(names.begin(),
                                                                             names.end());
    // These answer the replace question that the overwrite prompt raises; with none queued, that
    // question goes unanswered.
    world.answers[answers::Kind::kMessage].assign(messages.begin(), messages.end());
    // The buffer is zero-filled so the dialog starts with an empty name, logged as name "", and
    // Chosen() reads empty after a failed run.
    name.assign(32768, 0);
    // Resetting the record keeps offsets such as nFileExtension from one run from carrying into
    // the next.
    request = win::OpenFileRecord{};
    request.lStructSize = sizeof request;
    request.hwndOwner = win::WindowFromNumber(world.consoleWindow);
    request.lpstrFilter = kZirurozFileFilter;
    request.nFilterIndex = 1;
    request.lpstrFile = name.data();
    request.nMaxFile = 32768;
    request.lpstrTitle = save ? u"Save Ziruroz File:" : u"Load Ziruroz File:";
    request.Flags = save ? win::kOfnOverwritePrompt | win::kOfnNoChangeDir
                         : win::kOfnFileMustExist | win::kOfnNoChangeDir;
    return save ? win::GetSaveFileName(&request) : win::GetOpenFileName(&request);
  }

  std::string Chosen() const { return utf::ToUtf8(name.c_str()); }
  std::string Extension() const { return utf::ToUtf8(name.c_str() + request.nFileExtension); }
  std::u16string name;
  win::OpenFileRecord request;
};

TEST_F(FileDialogTest, OpenTakesOnlyAFileThatExists) {
  EXPECT_TRUE(Run(false, {dir + "/missing.ini", dir + "/dusk.ini"}));
  EXPECT_EQ(Chosen(), dir + "/dusk.ini");
  EXPECT_EQ(Extension(), "ini");
  // nFileOffset indexes the first character of the file name, just past the directory and its
  // slash.
  EXPECT_EQ(request.nFileOffset, dir.size() + 1);
  // The missing file is logged and skipped, and the second queued name is the one taken.
  EXPECT_TRUE(Logged("open dialog: file not found \"" + dir + "/missing.ini\""));
  EXPECT_TRUE(
      Logged("open dialog \"Load Ziruroz File:\" owner 256 at 120,80 size 778x466 filters "
             "All files=*.*|Text files=*.ziruroz;*.txt|INI files=*.ini|"
             "XML files=*.itermcolors;*.xml|Windows Terminal schemes=*.json index 1 flags 0x1008 "
             "name \"\""));
}

TEST_F(FileDialogTest, CancelAndNoAnswerLeft) {
  // A "cancel" answer makes the dialog return false.
  EXPECT_FALSE(Run(false, {"cancel"}));
  EXPECT_TRUE(Logged("open dialog cancelled"));
  // While it lives, this collects the titles of dialogs that found no answer left.
  testing_support::UnansweredNotes unanswered;
  // The missing name is rejected and nothing follows it, so the dialog runs out of answers, fails
  // and leaves the name empty.
  EXPECT_FALSE(Run(false, {dir + "/missing.ini"}));
  EXPECT_TRUE(Logged("no open answer left"));
  EXPECT_EQ(unanswered.what, std::vector<std::string>{"\"Load Ziruroz File:\""});
  EXPECT_EQ(Chosen(), "");
}

TEST_F(FileDialogTest, SaveAsksBeforeReplacing) {
  // dusk.ini exists, so save asks first; "no" keeps it, and the dialog moves on to night.XML,
  // which it takes.
  EXPECT_TRUE(Run(true, {dir + "/dusk.ini", dir + "/night.XML"}, {"no"}));
  EXPECT_EQ(Chosen(), dir + "/night.XML");
  // The extension keeps the case it was given.
  EXPECT_EQ(Extension(), "XML");
  EXPECT_TRUE(Logged("message box [Confirm Save As] " + dir +
                     "/dusk.ini already exists.\nDo you want to replace it?"));
  EXPECT_TRUE(Run(true, {dir + "/dusk.ini"}, {"yes"}));
  EXPECT_EQ(Chosen(), dir + "/dusk.ini");
  // No answer to the question keeps the file; no name left is a cancel.
  testing_support::UnansweredNotes unanswered;
  // The replace question is asked first and left unanswered, then the save dialog has no name
  // left, so both titles are noted in that order.
  EXPECT_FALSE(Run(true, {dir + "/dusk.ini"}));
  EXPECT_EQ(unanswered.what,
            (std::vector<std::string>{"\"Confirm Save As\"", "\"Save Ziruroz File:\""}));
}

TEST_F(FileDialogTest, TheExtensionAsTheSystemReportsIt) {
  struct Case {
    const char* name;
    const char* extension;
  } cases[] = {{"colors.itermcolors", "itermcolors"},
               {"colors", ""},
               {"a.b/colors", ""},
               {"colors.tar.ini", "ini"}};
  // Only the last dot in the file name counts: the dot in the directory part of "a.b/colors" gives
  // no extension, and "colors.tar.ini" gives "ini".
  for (const Case& c : cases) {
    EXPECT_TRUE(Run(true, {dir + "/" + c.name}));
    EXPECT_EQ(Extension(), c.extension) << c.name;
  }
  // A name that ends in a dot reports no extension at all.
  EXPECT_TRUE(Run(true, {dir + "/colors."}));
  // With nFileExtension at 0, Extension() would read the whole name from its start, so the offset
  // itself is checked instead.
  EXPECT_EQ(request.nFileExtension, 0);
}

}  // namespace
