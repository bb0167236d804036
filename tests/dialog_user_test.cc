// The scripted user: each dialog kind takes its own queue's next answer,
// and what it cannot read cancels the dialog instead of guessing.
#include "host/dialog_user.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/answers.h"
#include "platform/dialogs.h"
#include "platform/sim/world.h"
#include "platform/utf.h"
#include "platform/window.h"
#include "test_support.h"

namespace {

using answers::Kind;
using sim::DialogKind;

class DialogUserTest : public testing_support::WorldTest {
 protected:
  uint64_t Dialog(DialogKind kind, const std::u16string& title = u"Title") {
    uint64_t handle = sim::AddDialogWindow(title, sim::TheWorld().consoleWindow, 300, 200);
    sim::FindWindow(handle)->dialog.kind = kind;
    return handle;
  }
  uint64_t Control(uint64_t dialog, const std::u16string& className, win::Dword style = 0) {
    uint64_t handle = sim::AddWindow(u"", className, dialog);
    sim::FindWindow(handle)->style = style;
    return handle;
  }
};

TEST_F(DialogUserTest, EachKindTakesItsOwnAnswer) {
  struct Case {
    DialogKind kind;
    Kind queue;
    unsigned buttons;  // a message box's
    const char* answer;
    int result;
    win::ColorRef color;  // the color dialog's result when OK
    const char* path;     // the file dialogs' name when OK
  };
  const Case cases[] = {
      {DialogKind::kColor, Kind::kColor, 0, "dark orange", win::kIdOk, 0x008CFF, ""},
      {DialogKind::kColor, Kind::kColor, 0, "#123", win::kIdOk, 0x332211, ""},
      {DialogKind::kColor, Kind::kColor, 0, "cancel", win::kIdCancel, 0, ""},
      {DialogKind::kColor, Kind::kColor, 0, "dakr orange", win::kIdCancel, 0, ""},
      {DialogKind::kOpen, Kind::kOpen, 0, "/tmp/a b.ini", win::kIdOk, 0, "/tmp/a b.ini"},
      {DialogKind::kSave, Kind::kSave, 0, "x.json", win::kIdOk, 0, "x.json"},
      {DialogKind::kSave, Kind::kSave, 0, "cancel", win::kIdCancel, 0, ""},
      {DialogKind::kMessage, Kind::kMessage, win::kMbOk, "ok", win::kIdOk, 0, ""},
      {DialogKind::kMessage, Kind::kMessage, win::kMbOkCancel, "cancel", win::kIdCancel, 0, ""},
      {DialogKind::kMessage, Kind::kMessage, win::kMbYesNo, "yes", win::kIdYes, 0, ""},
      {DialogKind::kMessage, Kind::kMessage, win::kMbYesNo, "no", win::kIdNo, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    sim::Reset();
    uint64_t dialog = Dialog(c.kind);
    sim::FindWindow(dialog)->dialog.buttons = c.buttons;
    // An answer of another kind is never taken for this dialog's.
    for (Kind other : {Kind::kColor, Kind::kOpen, Kind::kSave, Kind::kMessage})
      if (other != c.queue) sim::TheWorld().answers[other] = {"stray"};
    sim::TheWorld().answers[c.queue] = {c.answer};
    EXPECT_EQ(host::AnswerFromScript(dialog), c.result);
    EXPECT_TRUE(sim::TheWorld().answers[c.queue].empty());
    if (c.result != win::kIdOk) continue;
    const sim::CommonDialog& state = sim::FindWindow(dialog)->dialog;
    if (c.kind == DialogKind::kColor) {
      EXPECT_EQ(state.color, c.color);
    } else if (c.kind != DialogKind::kMessage) {
      EXPECT_EQ(utf::ToUtf8(state.path), c.path);
    }
  }
}

// Nothing left to answer with: a yes/no box is No, every other dialog is
// Cancel, and the dialog's title says which went unanswered.
TEST_F(DialogUserTest, NoAnswerLeftCancelsAndNamesTheDialog) {
  testing_support::UnansweredNotes notes;
  uint64_t yesNo = Dialog(DialogKind::kMessage, u"Overwrite?");
  sim::FindWindow(yesNo)->dialog.buttons = win::kMbYesNo;
  EXPECT_EQ(host::AnswerFromScript(yesNo), win::kIdNo);
  EXPECT_EQ(host::AnswerFromScript(Dialog(DialogKind::kColor, u"Color")), win::kIdCancel);
  EXPECT_EQ(host::AnswerFromScript(Dialog(DialogKind::kOpen, u"Open")), win::kIdCancel);
  EXPECT_EQ(notes.what.size(), 3u);
  if (notes.what.size() == 3u) {
    EXPECT_NE(notes.what[0].find("Overwrite?"), std::string::npos);
    EXPECT_NE(notes.what[2].find("Open"), std::string::npos);
  }
}

// Save File Info: the fields by their place in the dialog, typing stopped at
// a field's limit, the radio button of show=; an unreadable value cancels
// and leaves the fields alone.
TEST_F(DialogUserTest, FileInfoFillsTheFieldsByTheirPlace) {
  uint64_t dialog = Dialog(DialogKind::kResource, u"Save File Info");
  uint64_t fields[4];
  for (uint64_t& field : fields) field = Control(dialog, u"Edit");
  sim::FindWindow(fields[1])->limit = 3;
  uint64_t radios[3];
  for (uint64_t& radio : radios) radio = Control(dialog, u"Button", win::kBsAutoRadioButton);
  Control(dialog, u"Button", win::kBsGroupBox);

  sim::TheWorld().answers[Kind::kFileInfo] = {"ok | name=Dusk | author=Someone | show=never"};
  EXPECT_EQ(host::AnswerFromScript(dialog), win::kIdOk);
  EXPECT_EQ(sim::FindWindow(fields[0])->title, u"Dusk");
  EXPECT_EQ(sim::FindWindow(fields[1])->title, u"Som");
  EXPECT_EQ(sim::FindWindow(fields[2])->title, u"");
  EXPECT_FALSE(sim::FindWindow(radios[0])->checked);
  EXPECT_TRUE(sim::FindWindow(radios[2])->checked);

  sim::TheWorld().answers[Kind::kFileInfo] = {"perhaps | name=Other"};
  EXPECT_EQ(host::AnswerFromScript(dialog), win::kIdCancel);
  EXPECT_EQ(sim::FindWindow(fields[0])->title, u"Dusk");
}

}  // namespace
