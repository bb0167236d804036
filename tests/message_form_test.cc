// The message box's form, driven by keys: its buttons for each type, the
// default, the mnemonics, and a text larger than the view.
#include "host/forms/message_form.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/form_test_support.h"

namespace {

using host::FormResult;
using host::MessageForm;
using testing_support::Drawn;
using testing_support::PressKeys;
using testing_support::Shown;

// Builds the state of a message-kind dialog with a button type and a text; the default text is the
// one the tests search for.
sim::CommonDialog Box(unsigned buttons, std::u16string text = u"Save the changes?") {
  sim::CommonDialog state;
  state.kind = sim::DialogKind::kMessage;
  state.buttons = buttons;
  state.text = std::move(text);
  return state;
}

// Type numbers 0 to 5 each have their own button row; Enter presses the first button, and Esc or
// Ctrl+C presses the one given in `escape`.
TEST(MessageFormTest, EachTypeHasItsButtonsAndItsDefaultAndEsc) {
  const struct {
    unsigned type;
    const char* buttons;  // as drawn
    int enter;            // the default, the first button
    int escape;           // -1: Esc leaves the box open
  } cases[] = {
      {0, "[ OK ]", win::kIdOk, win::kIdOk},
      {1, "[ OK ]  [ Cancel ]", win::kIdOk, win::kIdCancel},
      {2, "[ Abort ]  [ Retry ]  [ Ignore ]", win::kIdAbort, -1},
      {3, "[ Yes ]  [ No ]  [ Cancel ]", win::kIdYes, win::kIdCancel},
      {4, "[ Yes ]  [ No ]", win::kIdYes, win::kIdNo},
      {5, "[ Retry ]  [ Cancel ]", win::kIdRetry, win::kIdCancel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.buttons);
    sim::CommonDialog state = Box(c.type);
    // The last two arguments are the view's height and width, as the low view of height 7 shows
    // below.
    MessageForm form(state, u"Tinctor", 25, 80);
    host::FormCanvas canvas = Drawn(form);
    std::string shown = Shown(canvas);
    EXPECT_NE(shown.find(c.buttons), std::string::npos) << shown;
    EXPECT_NE(shown.find("Save the changes?"), std::string::npos) << shown;
    // The "&" that marks a mnemonic never reaches the drawn text.
    EXPECT_EQ(shown.find('&'), std::string::npos) << shown;
    // The default button has the focus.
    int at = canvas.Find(u"[ ");
    EXPECT_EQ(canvas.At(at / canvas.width(), at % canvas.width()).paper, host::kFormFocus);
    EXPECT_EQ(PressKeys(form, "{Enter}"), FormResult::kClosed);
    EXPECT_EQ(form.Button(), c.enter);
    for (const char* key : {"{Esc}", "{CtrlC}"}) {
      // Each key needs a fresh form, because the first form was closed by Enter.
      MessageForm again(state, u"Tinctor", 25, 80);
      // Abort, Retry, Ignore has nothing for Esc to press, so the form stays open.
      EXPECT_EQ(PressKeys(again, key), c.escape < 0 ? FormResult::kOpen : FormResult::kClosed);
      if (c.escape >= 0) {
        EXPECT_EQ(again.Button(), c.escape);
      }
    }
    // When nobody is left to answer, the box closes all the same.
    MessageForm ended(state, u"Tinctor", 25, 80);
    EXPECT_EQ(PressKeys(ended, "{Closed}"), FormResult::kClosed);
  }
}

// On Yes, No, Cancel the focus wraps both ways: Left from Yes reaches Cancel, three Tabs come back
// to Yes, and a space presses the focused button just as Enter does.
TEST(MessageFormTest, TheArrowsTabAndSpaceChooseAButton) {
  const struct {
    const char* keys;
    int button;
  } cases[] = {
      {"{Right}{Enter}", win::kIdNo},
      {"{Tab} ", win::kIdNo},
      {"{Right}{Right}{Enter}", win::kIdCancel},
      {"{Left}{Enter}", win::kIdCancel},
      {"{BackTab}{BackTab} ", win::kIdNo},
      {"{Tab}{Tab}{Tab}{Enter}", win::kIdYes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    sim::CommonDialog state = Box(3);
    MessageForm form(state, u"Tinctor", 25, 80);
    EXPECT_EQ(PressKeys(form, c.keys), FormResult::kClosed);
    EXPECT_EQ(form.Button(), c.button);
  }
}

// A mnemonic letter presses its button whether typed upper case, lower case or with Alt, and
// whatever has the focus; any other letter leaves the form open.
TEST(MessageFormTest, AButtonsUnderlinedLetterPressesIt) {
  const struct {
    unsigned type;
    const char* keys;
    FormResult result;
    int button;
  } cases[] = {
      {4, "y", FormResult::kClosed, win::kIdYes},
      {4, "N", FormResult::kClosed, win::kIdNo},
      {4, "{Alt+n}", FormResult::kClosed, win::kIdNo},
      {4, "{Right}Y", FormResult::kClosed, win::kIdYes},
      {4, "xc", FormResult::kOpen, 0},
      {2, "i", FormResult::kClosed, win::kIdIgnore},
      {2, "r", FormResult::kClosed, win::kIdRetry},
      // OK and Cancel have none.
      {1, "oc", FormResult::kOpen, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    sim::CommonDialog state = Box(c.type);
    MessageForm form(state, u"Tinctor", 25, 80);
    EXPECT_EQ(PressKeys(form, c.keys), c.result);
    if (c.result == FormResult::kClosed) {
      EXPECT_EQ(form.Button(), c.button);
    }
  }
  // The letters are underlined, without the "&" that marks them.
  sim::CommonDialog state = Box(4);
  host::FormCanvas canvas = Drawn(MessageForm(state, u"Tinctor", 25, 80));
  // Only the first letter of each label is underlined, which is the letter the cases above press.
  for (std::u16string label : {u"Yes", u"No"}) {
    int at = canvas.Find(label);
    ASSERT_GE(at, 0);
    int row = at / canvas.width(), column = at % canvas.width();
    EXPECT_TRUE(canvas.At(row, column).underline);
    EXPECT_FALSE(canvas.At(row, column + 1).underline);
  }
}

TEST(MessageFormTest, ALongTextIsWrappedAndATallOneEndsVisibly) {
  std::u16string words;
  // Forty words of six units each, "worda" to "wordz" and then "worda" to "wordn", are far wider
  // than 60 columns, so the text must wrap.
  for (int i = 0; i < 40; ++i) words += u"word" + std::u16string(1, char16_t(u'a' + i % 26)) + u" ";
  // The ESC unit is expected to appear as a blank ("Last [2J line"), so no control sequence
  // reaches the canvas.
  sim::CommonDialog state = Box(0, u"First line\r\n" + words + u"\r\nLast\x1b[2J line\r\n");
  MessageForm form(state, u"Tinctor", 25, 60);
  EXPECT_LE(form.Width(), 60);
  std::string shown = Shown(Drawn(form));
  EXPECT_NE(shown.find("First line"), std::string::npos) << shown;
  EXPECT_NE(shown.find("worda wordb"), std::string::npos) << shown;
  EXPECT_NE(shown.find("wordn"), std::string::npos) << shown;  // on a line of its own
  EXPECT_NE(shown.find("Last [2J line"), std::string::npos) << shown;
  // In a low view the buttons stay and the cut text says so.
  MessageForm low(state, u"Tinctor", 7, 60);
  EXPECT_EQ(low.Height(), 7);
  std::string lowShown = Shown(Drawn(low));
  EXPECT_NE(lowShown.find("[ OK ]"), std::string::npos) << lowShown;
  EXPECT_NE(lowShown.find("\u2026"), std::string::npos) << lowShown;
  EXPECT_EQ(lowShown.find("Last"), std::string::npos) << lowShown;
}

}  // namespace
