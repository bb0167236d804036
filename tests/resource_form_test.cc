// The Save File Info dialog as a form, built from the module's own template
// in the simulated world and driven by keys: its fields and their limit,
// its radio buttons, its mnemonics shown without "&", and its buttons.
#include "host/forms/resource_form.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/file_info.h"
#include "resources/file_info_dialog.inc"
#include "tests/form_test_support.h"
#include "tests/test_support.h"

namespace {

using host::FormResult;
using host::ResourceForm;
using testing_support::Drawn;
using testing_support::PressKeys;
using testing_support::Shown;

class ResourceFormTest : public testing_support::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    dialog =
        sim::AddDialogWindow(u"" FILE_INFO_DIALOG_CAPTION, sim::TheWorld().consoleWindow, 400, 420);
    sim::FindWindow(dialog)->dialog.kind = sim::DialogKind::kResource;
#define FILE_INFO_CONTROL(className, text, id, style, x, y, width, height) \
  Add(u"" className, u"" text, id, style, x, y, width, height);
    FILE_INFO_CONTROLS
#undef FILE_INFO_CONTROL
    // As the module's dialog procedure sets them up.
    for (int id : {FILE_INFO_NAME, FILE_INFO_AUTHOR, FILE_INFO_URL, FILE_INFO_LICENSE})
      Control(id).limit = kFileInfoFieldLimit;
    Control(FILE_INFO_IF_EMPTY).checked = true;
  }
  void Add(const char16_t* className, const char16_t* text, int id, uint32_t style, int x, int y,
           int width, int height) {
    sim::Window& control = *sim::FindWindow(sim::AddWindow(text, className, dialog));
    control.controlId = id;
    control.style = style;
    control.unitRect = {x, y, x + width, y + height};
  }
  sim::Window& Control(int id) {
    for (auto& [handle, window] : sim::TheWorld().windows)
      if (window.parent == dialog && window.controlId == id) return window;
    ADD_FAILURE() << "no control " << id;
    return sim::TheWorld().windows[dialog];
  }
  std::string Text(int id) { return utf::ToUtf8(Control(id).title); }
  int Checked() {
    int checked = 0;
    for (int id : {FILE_INFO_EVERY_TIME, FILE_INFO_IF_EMPTY, FILE_INFO_NEVER})
      if (Control(id).checked) checked = checked == 0 ? id : -1;
    return checked;
  }

  uint64_t dialog = 0;
};

TEST_F(ResourceFormTest, TheLabelsShowTheirMnemonicsUnderlinedWithoutTheAmpersand) {
  ResourceForm form(dialog, 25, 80);
  host::FormCanvas canvas = Drawn(form);
  std::string shown = Shown(canvas);
  EXPECT_EQ(shown.find('&'), std::string::npos) << shown;
  const struct {
    const char16_t* label;
    int underlined;  // the mnemonic's place in the label
  } cases[] = {{u"Save File Info", -1},
               {u"Ziruroz Name", 0},
               {u"Author", 0},
               {u"URL", 0},
               {u"License", 0},
               {u"Show This Dialog:", -1},
               {u"Every time I save", 0},
               {u"Only if all fields are empty", 0},
               {u"Never", 0},
               {u"[ OK ]", -1},
               {u"[ Cancel ]", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(utf::ToUtf8(c.label));
    int at = canvas.Find(c.label);
    ASSERT_GE(at, 0) << shown;
    int row = at / canvas.width(), column = at % canvas.width();
    for (int i = 0; i < static_cast<int>(std::u16string(c.label).size()); ++i)
      EXPECT_EQ(canvas.At(row, column + i).underline, i == c.underlined) << i;
  }
  EXPECT_NE(shown.find("(*) Only if all fields are empty"), std::string::npos) << shown;
}

TEST_F(ResourceFormTest, TheFieldsTakeWhatIsTypedUpToTheirLimit) {
  ResourceForm form(dialog, 25, 80);
  EXPECT_EQ(form.FocusId(), FILE_INFO_NAME);
  PressKeys(form, "Dusk{Tab}A. Person{Tab}https://example.org/{Tab}CC0{Tab}");
  EXPECT_EQ(Text(FILE_INFO_NAME), "Dusk");
  EXPECT_EQ(Text(FILE_INFO_AUTHOR), "A. Person");
  EXPECT_EQ(Text(FILE_INFO_URL), "https://example.org/");
  EXPECT_EQ(Text(FILE_INFO_LICENSE), "CC0");
  EXPECT_EQ(form.FocusId(), FILE_INFO_EVERY_TIME);
  // Back in a field, its text stands selected: typing replaces it; the
  // arrows and Home/End move in it.
  PressKeys(form, "{BackTab}{BackTab}{BackTab}{BackTab}Dawn{Home}{Right}{Delete}e{End}!");
  EXPECT_EQ(Text(FILE_INFO_NAME), "Dewn!");
  // Typing stops at the field's limit.
  PressKeys(form, "{Tab}{Backspace}");
  PressKeys(form, std::string(kFileInfoFieldLimit + 10, 'x'));
  EXPECT_EQ(Control(FILE_INFO_AUTHOR).title.size(), kFileInfoFieldLimit);
  // The field shows the text's end, where the cursor is.
  host::FormCanvas canvas = Drawn(form);
  EXPECT_TRUE(canvas.cursorShown());
  EXPECT_EQ(canvas.At(canvas.cursorRow(), canvas.cursorColumn() - 1).character, u'x');
}

TEST_F(ResourceFormTest, MnemonicsGoToTheirControls) {
  const struct {
    const char* keys;
    int focus;
    int checked;
    const char* name;  // the name field's text afterwards
  } cases[] = {
      {"{Alt+a}", FILE_INFO_AUTHOR, FILE_INFO_IF_EMPTY, ""},
      {"{Alt+L}x", FILE_INFO_LICENSE, FILE_INFO_IF_EMPTY, ""},
      {"{Alt+u}{Alt+z}", FILE_INFO_NAME, FILE_INFO_IF_EMPTY, ""},
      {"{Alt+n}", FILE_INFO_NEVER, FILE_INFO_NEVER, ""},
      {"{Alt+e}", FILE_INFO_EVERY_TIME, FILE_INFO_EVERY_TIME, ""},
      // In an edit field a letter is typed; elsewhere it is a mnemonic.
      {"n", FILE_INFO_NAME, FILE_INFO_IF_EMPTY, "n"},
      {"{Alt+n}e", FILE_INFO_EVERY_TIME, FILE_INFO_EVERY_TIME, ""},
      {"{Alt+n}o", FILE_INFO_IF_EMPTY, FILE_INFO_IF_EMPTY, ""},
      {"{Alt+n}a", FILE_INFO_AUTHOR, FILE_INFO_NEVER, ""},
      // A letter that marks nothing does nothing.
      {"{Alt+q}{Alt+n}q", FILE_INFO_NEVER, FILE_INFO_NEVER, ""},
      // Space chooses the focused radio button; only one is ever checked.
      {"{Tab}{Tab}{Tab}{Tab}{Tab}{Tab} ", FILE_INFO_NEVER, FILE_INFO_NEVER, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    SetUp();
    ResourceForm form(dialog, 25, 80);
    EXPECT_EQ(PressKeys(form, c.keys), FormResult::kOpen);
    EXPECT_EQ(form.FocusId(), c.focus);
    EXPECT_EQ(Checked(), c.checked);
    EXPECT_EQ(Text(FILE_INFO_NAME), c.name);
  }
}

TEST_F(ResourceFormTest, TheButtonsCloseIt) {
  const struct {
    const char* keys;
    int button;
  } cases[] = {
      // Enter presses the focused push button, else the default one.
      {"{Enter}", 1},
      {"name{Tab}{Tab}{Enter}", 1},
      {"{BackTab}{Enter}", 2},
      {"{BackTab} ", 2},
      {"{BackTab}{BackTab} ", 1},
      {"{Esc}", 2},
      {"{CtrlC}", 2},
      {"{Closed}", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    ResourceForm form(dialog, 25, 80);
    EXPECT_EQ(PressKeys(form, c.keys), FormResult::kClosed);
    EXPECT_EQ(form.Button(), c.button);
  }
}

TEST_F(ResourceFormTest, ALowViewStillShowsEveryControl) {
  ResourceForm form(dialog, 12, 80);
  EXPECT_LE(form.Height(), 12);
  std::string shown = Shown(Drawn(form));
  for (const char* label : {"Ziruroz Name", "License", "Never", "[ OK ]", "[ Cancel ]"})
    EXPECT_NE(shown.find(label), std::string::npos) << label << "\n" << shown;
  EXPECT_EQ(shown.find("too small"), std::string::npos) << shown;
  // Too narrow a view cuts the form, which says so.
  std::string narrow = Shown(Drawn(ResourceForm(dialog, 25, 30)));
  EXPECT_NE(narrow.find("The terminal is too sm"), std::string::npos) << narrow;
}

}  // namespace
