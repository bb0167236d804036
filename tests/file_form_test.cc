// The open and save dialogs' form, driven by keys over a real directory:
// typing and completing a name, choosing from the list, the filters, and
// names that hold control characters.
#include "host/forms/file_form.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/form_test_support.h"
#include "tests/test_support.h"

namespace {

using host::FileForm;
using host::FormResult;
using testing_support::Drawn;
using testing_support::PressKeys;
using testing_support::Shown;

class FileFormTest : public testing_support::DirTest {
 protected:
  void SetUp() override {
    DirTest::SetUp();
    for (const char* name : {"alpha.ziruroz", "alpine.txt", "beta.ziruroz", "Gamma.ZIRUROZ",
                             ".hidden.ziruroz", "colors/dusk.ziruroz", "colors/dawn.txt"}) {
      std::string path = dir + "/" + name;
      mkdir((dir + "/colors").c_str(), 0755);
      std::ofstream(path) << "x";
    }
    state.kind = sim::DialogKind::kOpen;
    state.filters = {
        {u"Ziruroz files", u"*.ziruroz"}, {u"Text files", u"*.txt; *.text"}, {u"All files", u"*"}};
  }
  std::string Field(const FileForm& form) const { return utf::ToUtf8(form.Field().text); }
  std::vector<std::string> Names(const FileForm& form) const {
    std::vector<std::string> names;
    for (const host::DirectoryEntry& entry : form.Entries())
      names.push_back(entry.name + (entry.directory ? "/" : ""));
    return names;
  }

  sim::CommonDialog state;
};

TEST_F(FileFormTest, TabCompletesAsFarAsTheNamesAgree) {
  const struct {
    const char* typed;
    const char* completed;  // after the directory
    bool note;              // "No name begins so."
  } cases[] = {
      {"al", "alp", false},
      {"alph", "alpha.ziruroz", false},
      {"b", "beta.ziruroz", false},
      {"co", "colors/", false},
      {"colors/du", "colors/dusk.ziruroz", false},
      {"colors\\da", "colors\\dawn.txt", false},
      // Hidden names only for a name that begins with a dot; never "..".
      {".h", ".hidden.ziruroz", false},
      {".", ".hidden.ziruroz", false},
      {"zz", "zz", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    FileForm form(state, u"Open", 25, 80);
    PressKeys(form, dir + "/" + c.typed + "{Tab}");
    EXPECT_EQ(Field(form), dir + "/" + c.completed);
    EXPECT_EQ(form.Note().empty(), !c.note);
    EXPECT_EQ(Shown(Drawn(form)).find("No name begins so.") != std::string::npos, c.note);
  }
}

TEST_F(FileFormTest, TheFilterChoosesTheFilesListedAndF2SwitchesIt) {
  FileForm form(state, u"Open", 25, 80);
  PressKeys(form, dir + "/");
  // Directories first, "..", then the files the filter shows, in any case.
  EXPECT_EQ(Names(form), (std::vector<std::string>{"../", "colors/", "Gamma.ZIRUROZ",
                                                   "alpha.ziruroz", "beta.ziruroz"}));
  EXPECT_NE(Shown(Drawn(form)).find("Filter: Ziruroz files (*.ziruroz)"), std::string::npos);
  PressKeys(form, "{F2}");
  EXPECT_EQ(state.filterIndex, 2u);
  EXPECT_EQ(Names(form), (std::vector<std::string>{"../", "colors/", "alpine.txt"}));
  PressKeys(form, "{F2}");
  // Hidden files stay hidden even then.
  EXPECT_EQ(Names(form), (std::vector<std::string>{"../", "colors/", "Gamma.ZIRUROZ",
                                                   "alpha.ziruroz", "alpine.txt", "beta.ziruroz"}));
  PressKeys(form, "{F2}");
  EXPECT_EQ(state.filterIndex, 1u);
  // Without filters every file shows.
  state.filters.clear();
  FileForm plain(state, u"Open", 25, 80);
  PressKeys(plain, dir + "/colors/");
  EXPECT_EQ(Names(plain), (std::vector<std::string>{"../", "dawn.txt", "dusk.ziruroz"}));
  EXPECT_NE(Shown(Drawn(plain)).find("Filter: (none)"), std::string::npos);
}

TEST_F(FileFormTest, TheArrowsChooseAndEnterOpensOrTakes) {
  FileForm form(state, u"Open", 25, 80);
  PressKeys(form, dir + "/");
  EXPECT_EQ(form.Chosen(), -1);
  // The second entry is the directory: Enter opens it.
  EXPECT_EQ(PressKeys(form, "{Down}{Down}{Enter}"), FormResult::kOpen);
  EXPECT_EQ(Field(form), dir + "/colors/");
  EXPECT_EQ(Names(form), (std::vector<std::string>{"../", "dusk.ziruroz"}));
  // A file goes into the field; a second Enter takes it.
  PressKeys(form, "{Down}{Down}{Enter}");
  EXPECT_EQ(Field(form), dir + "/colors/dusk.ziruroz");
  EXPECT_EQ(form.Chosen(), -1);
  EXPECT_EQ(PressKeys(form, "{Enter}"), FormResult::kClosed);
  EXPECT_EQ(form.Button(), win::kIdOk);
  EXPECT_EQ(utf::ToUtf8(state.path), dir + "/colors/dusk.ziruroz");
}

TEST_F(FileFormTest, TheChosenEntryIsMarkedAndUpGoesBackToTheField) {
  FileForm form(state, u"Open", 25, 80);
  PressKeys(form, dir + "/{Down}{Down}{Down}");
  host::FormCanvas canvas = Drawn(form);
  int at = canvas.Find(u"Gamma.ZIRUROZ");
  ASSERT_GE(at, 0);
  EXPECT_EQ(canvas.At(at / canvas.width(), at % canvas.width()).paper, host::kFormFocus);
  EXPECT_FALSE(canvas.cursorShown());
  PressKeys(form, "{Up}{Up}{Up}{Up}");
  EXPECT_EQ(form.Chosen(), -1);
  EXPECT_TRUE(Drawn(form).cursorShown());
  // Typing goes back to the field as well.
  PressKeys(form, "{Down}x");
  EXPECT_EQ(form.Chosen(), -1);
  EXPECT_EQ(Field(form), dir + "/x");
}

TEST_F(FileFormTest, EnterOnATypedName) {
  const struct {
    const char* typed;
    win::Dword flags;
    FormResult result;
    const char* note;
  } cases[] = {
      {"alpha.ziruroz", win::kOfnFileMustExist, FormResult::kClosed, ""},
      {"new.ziruroz", 0, FormResult::kClosed, ""},
      {"new.ziruroz", win::kOfnFileMustExist, FormResult::kOpen, "There is no such file."},
      {"nowhere/", 0, FormResult::kOpen, "There is no such folder."},
      // A directory typed without its "/" is opened.
      {"colors", 0, FormResult::kOpen, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    state.flags = c.flags;
    state.path = u"before";
    FileForm form(state, u"Open", 25, 80);
    PressKeys(form, "{Home}");
    for (size_t i = 0; i < 6; ++i) PressKeys(form, "{Delete}");
    EXPECT_EQ(PressKeys(form, dir + "/" + c.typed + "{Enter}"), c.result);
    EXPECT_EQ(utf::ToUtf8(form.Note()), c.note);
    std::string path = c.result == FormResult::kClosed ? dir + "/" + c.typed : "before";
    EXPECT_EQ(utf::ToUtf8(state.path), path);
  }
  FileForm form(state, u"Open", 25, 80);
  PressKeys(form, "{End}{Backspace}{Backspace}{Backspace}{Backspace}{Backspace}{Backspace}");
  EXPECT_EQ(PressKeys(form, dir + "/colors{Enter}"), FormResult::kOpen);
  EXPECT_EQ(Field(form), dir + "/colors/");
}

TEST_F(FileFormTest, EscCtrlCAndTheEndOfInputCancel) {
  for (const char* keys : {"{Esc}", "{CtrlC}", "abc{Closed}"}) {
    SCOPED_TRACE(keys);
    state.path = u"kept.ziruroz";
    FileForm form(state, u"Save", 25, 80);
    EXPECT_EQ(PressKeys(form, keys), FormResult::kClosed);
    EXPECT_EQ(form.Button(), win::kIdCancel);
    EXPECT_EQ(utf::ToUtf8(state.path), "kept.ziruroz");
  }
}

// A name is the file system's, not ours: its controls never reach the
// terminal as controls, neither listed nor typed.
TEST_F(FileFormTest, ANameWithControlCharactersIsDrawnNeutralised) {
  std::string clipboard = "clip\x1b]52;c;SU5KRUNU\x07.ziruroz";
  std::string clear =
      "clear\x1b[2J\x9b"
      "31m.ziruroz";
  std::ofstream(dir + "/" + clipboard) << "x";
  std::ofstream(dir + "/" + clear) << "x";
  FileForm form(state, u"Open \x1b[2J", 25, 80);
  PressKeys(form, dir + "/");
  // A C1 control typed (as U+009B, the 8-bit CSI) is no control on screen.
  form.Press(host::Typed(u'\u009b'));
  host::FormCanvas canvas = Drawn(form);
  std::string shown = Shown(canvas);
  EXPECT_NE(shown.find("clip ]52;c;SU5KRUNU .ziruroz"), std::string::npos) << shown;
  EXPECT_NE(shown.find("clear [2J"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Open  [2J"), std::string::npos) << shown;
  std::string bytes = host::RenderForm(canvas, 3, 4);
  for (const char* raw : {"\x1b]", "\x07", "\x1b[2J", "\xc2\x9b"})
    EXPECT_EQ(bytes.find(raw), std::string::npos) << "raw " << testing::PrintToString(raw);
  // Every escape in the bytes is one the form draws with: a move, colors,
  // the cursor shown or hidden.
  for (size_t at = bytes.find('\x1b'); at != std::string::npos; at = bytes.find('\x1b', at + 1)) {
    ASSERT_LT(at + 1, bytes.size());
    EXPECT_EQ(bytes[at + 1], '[');
    size_t end = bytes.find_first_of("HmhlJ", at + 2);
    ASSERT_NE(end, std::string::npos);
    EXPECT_NE(bytes[end], 'J') << bytes.substr(at, end - at + 1);
  }
  // Tab completes to the real name, which the form keeps as it is.
  PressKeys(form, "{Backspace}clip{Tab}");
  EXPECT_EQ(Field(form), dir + "/" + clipboard);
}

}  // namespace
