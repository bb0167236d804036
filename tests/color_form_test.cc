// The color dialog's form, driven by keys: what it takes, what it says,
// how its fields keep in step, and how it closes.
#include "host/forms/color_form.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/form_test_support.h"

namespace {

using host::ColorForm;
using host::FormResult;
using testing_support::Drawn;
using testing_support::PressKeys;
using testing_support::Shown;

constexpr win::ColorRef Ref(unsigned r, unsigned g, unsigned b) { return r | g << 8 | b << 16; }

class ColorFormTest : public ::testing::Test {
 protected:
  ColorFormTest() {
    state.kind = sim::DialogKind::kColor;
    state.color = Ref(255, 0, 0);
    for (unsigned i = 0; i < 16; ++i) state.custom[i] = Ref(i, 2 * i, 3 * i);
    state.custom[4] = Ref(0xC5, 0x0F, 0x1F);
  }
  std::string Field(const ColorForm& form) const { return utf::ToUtf8(form.Field().text); }

  sim::CommonDialog state;
};

TEST_F(ColorFormTest, EveryKindOfColorTextIsTakenWithEnter) {
  const struct {
    const char* typed;
    win::ColorRef color;
  } cases[] = {
      {"aqua", Ref(0, 255, 255)},
      {"Dark Orange", Ref(255, 140, 0)},
      {"dark-orange", Ref(255, 140, 0)},
      {"LightGrey", Ref(211, 211, 211)},
      {"#0f8", Ref(0, 255, 0x88)},
      {"#0A141E", Ref(10, 20, 30)},
      {"  #0a141e ", Ref(10, 20, 30)},
      {"0,128,255", Ref(0, 128, 255)},
      {" 0x10 , 0X20, 48 ", Ref(16, 32, 48)},
      {"1;2;3", Ref(1, 2, 3)},
      {"$4", Ref(0xC5, 0x0F, 0x1F)},
      {" $15 ", Ref(15, 30, 45)},
      {"$0", Ref(0, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    state.color = Ref(255, 0, 0);
    ColorForm form(state, u"Color", 25, 80);
    // The initial text stands selected: what is typed replaces it.
    EXPECT_EQ(PressKeys(form, std::string(c.typed) + "{Enter}"), FormResult::kClosed);
    EXPECT_EQ(form.Button(), win::kIdOk);
    EXPECT_EQ(state.color, c.color);
  }
}

TEST_F(ColorFormTest, ATextThatNamesNoColorIsSaidAndTheFormStaysOpen) {
  for (const char* typed : {"dakr orange", "#12", "#12345g", "256,0,0", "1,2", "1,2,3,4", "$16",
                            "$", "$-1", "$1x", "0x,1,2", "-1,0,0"}) {
    SCOPED_TRACE(typed);
    ColorForm form(state, u"Color", 25, 80);
    EXPECT_EQ(PressKeys(form, std::string(typed) + "{Enter}"), FormResult::kOpen);
    std::string note = "Not a color: \"" + std::string(typed) + "\"";
    EXPECT_EQ(utf::ToUtf8(form.Note()), note);
    EXPECT_NE(Shown(Drawn(form)).find(note), std::string::npos) << Shown(Drawn(form));
    // Mending the text takes the note away, and the form goes on.
    PressKeys(form, "{Home}{End}{Backspace}");
    EXPECT_TRUE(form.Note().empty());
    EXPECT_EQ(PressKeys(form, "{Home}{Delete}{Delete}{Delete}{Delete}"), FormResult::kOpen);
  }
  // An empty field is no color either; the focus comes back to the field.
  ColorForm form(state, u"Color", 25, 80);
  PressKeys(form, "{Backspace}{Tab}{Tab}{Enter}");
  EXPECT_EQ(form.Focus(), ColorForm::Part::kTyped);
  EXPECT_EQ(utf::ToUtf8(form.Note()), "Not a color: \"\"");
  EXPECT_EQ(PressKeys(form, "navy{Enter}"), FormResult::kClosed);
  EXPECT_EQ(state.color, Ref(0, 0, 128));
}

TEST_F(ColorFormTest, TheFieldNamesTheColorAfterArrowsAndCustomColors) {
  const struct {
    const char* keys;
    ColorForm::Part focus;
    const char* field;
    win::ColorRef color;
  } cases[] = {
      {"{Tab}{Right}{Right}", ColorForm::Part::kRed, "#020000", Ref(2, 0, 0)},
      {"{Tab}{Tab}{Right}{Right}", ColorForm::Part::kGreen, "#000200", Ref(0, 2, 0)},
      {"{Tab}{Tab}{Tab}{PgUp}{PgUp}{Left}", ColorForm::Part::kBlue, "#00001f", Ref(0, 0, 31)},
      // The parts stop at 0 and 255.
      {"{Tab}{Left}{PgDn}", ColorForm::Part::kRed, "#000000", Ref(0, 0, 0)},
      {"{Down}{Down}{Down}{BackTab}{PgDn}", ColorForm::Part::kGreen, "#000000", Ref(0, 0, 0)},
      // The custom colors, from 0 on, round from 15 to 0.
      {"{BackTab}{Right}", ColorForm::Part::kCustom, "#010203", Ref(1, 2, 3)},
      {"{Up}{Left}", ColorForm::Part::kCustom, "#0f1e2d", Ref(15, 30, 45)},
      {"{Up}{Left}{Right}", ColorForm::Part::kCustom, "#000000", Ref(0, 0, 0)},
      {"{BackTab}{Right}{Right}{Right}{Right}", ColorForm::Part::kCustom, "#c50f1f",
       Ref(0xC5, 0x0F, 0x1F)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    state.color = Ref(0, 0, 0);
    ColorForm form(state, u"Color", 25, 80);
    PressKeys(form, c.keys);
    EXPECT_EQ(form.Focus(), c.focus);
    EXPECT_EQ(state.color, c.color);
    std::string expected = c.field;
    EXPECT_EQ(Field(form), expected);
    EXPECT_TRUE(form.Field().selected);
    // The field and the line under the swatch name what the swatch shows.
    host::FormCanvas canvas = Drawn(form);
    EXPECT_EQ(utf::ToUtf8(canvas.Row(2).substr(25, 7)), expected);
    EXPECT_EQ(utf::ToUtf8(canvas.Row(6).substr(18, 7)), expected);
    EXPECT_EQ(canvas.At(3, 2).paper,
              (c.color & 0xFF) << 16 | (c.color & 0xFF00) | (c.color >> 16 & 0xFF));
  }
}

TEST_F(ColorFormTest, TheSwatchAndThePartsFollowWhatIsTyped) {
  ColorForm form(state, u"Color", 25, 80);
  EXPECT_EQ(Field(form), "#ff0000");
  PressKeys(form, "#123456");
  EXPECT_EQ(state.color, Ref(0x12, 0x34, 0x56));
  host::FormCanvas canvas = Drawn(form);
  EXPECT_EQ(canvas.At(3, 2).paper, 0x123456u);
  EXPECT_NE(canvas.Row(3).find(u" 18 "), std::u16string::npos);
  EXPECT_NE(canvas.Row(4).find(u" 52 "), std::u16string::npos);
  EXPECT_NE(canvas.Row(5).find(u" 86 "), std::u16string::npos);
  // The cursor stands after the text in the field.
  EXPECT_TRUE(canvas.cursorShown());
  EXPECT_EQ(canvas.cursorRow(), 2);
  EXPECT_EQ(canvas.cursorColumn(), 25 + 7);
  // A text that is no color (yet) leaves the swatch as it was.
  PressKeys(form, "{Backspace}");
  EXPECT_EQ(state.color, Ref(0x12, 0x34, 0x56));
  // An arrow ends the selection; typing then goes in where the cursor is.
  PressKeys(form, "{Tab}{Right}{BackTab}{Left}{Backspace}f");
  EXPECT_EQ(Field(form), "#1334f6");
  EXPECT_FALSE(form.Field().selected);
  // Away from the field the cursor is hidden.
  PressKeys(form, "{Tab}");
  EXPECT_FALSE(Drawn(form).cursorShown());
}

TEST_F(ColorFormTest, EnterEscAndCtrlCClose) {
  const struct {
    const char* keys;
    int button;
    win::ColorRef color;
  } cases[] = {
      {"{Enter}", win::kIdOk, Ref(255, 0, 0)},
      {"{Tab}{Right}{Enter}", win::kIdOk, Ref(255, 0, 0)},
      {"{Tab}{Left}{Enter}", win::kIdOk, Ref(254, 0, 0)},
      {"{Esc}", win::kIdCancel, Ref(255, 0, 0)},
      {"{CtrlC}", win::kIdCancel, Ref(255, 0, 0)},
      {"lime{CtrlC}", win::kIdCancel, Ref(0, 255, 0)},
      {"{Tab}{Tab}{Closed}", win::kIdCancel, Ref(255, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    state.color = Ref(255, 0, 0);
    ColorForm form(state, u"Color", 25, 80);
    EXPECT_EQ(PressKeys(form, c.keys), FormResult::kClosed);
    EXPECT_EQ(form.Button(), c.button);
    EXPECT_EQ(state.color, c.color);
  }
}

TEST_F(ColorFormTest, TheTitleAndTheCustomColorsAreDrawn) {
  ColorForm form(state, u"Pick a color for errors", 25, 80);
  host::FormCanvas canvas = Drawn(form);
  EXPECT_EQ(utf::ToUtf8(canvas.Row(0).substr(1, 23)), "Pick a color for errors");
  EXPECT_EQ(canvas.At(0, 1).paper, host::kFormTitle);
  // Custom color 4 is the fifth swatch of the first row.
  int at = canvas.Find(u" 4");
  ASSERT_GE(at, 0);
  EXPECT_EQ(canvas.At(at / canvas.width(), at % canvas.width() + 2).paper, 0xC50F1Fu);
  // The chosen custom color is marked.
  PressKeys(form, "{BackTab}{Right}{Right}{Right}{Right}");
  EXPECT_GE(Drawn(form).Find(u">4"), 0);
}

// A view too small for the form: it shows what fits and says that more is
// cut, never loses the rest silently.
TEST_F(ColorFormTest, AViewTooSmallForTheFormSaysSo) {
  const char* note = "The terminal is too small for all of this form.";
  const struct {
    int rows, columns;
    bool cut;
  } cases[] = {{25, 80, false}, {15, 58, false}, {14, 80, true}, {25, 57, true}, {10, 40, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.columns));
    ColorForm form(state, u"Color", c.rows, c.columns);
    EXPECT_LE(form.Width(), c.columns);
    EXPECT_LE(form.Height(), c.rows);
    host::FormCanvas canvas = Drawn(form);
    std::string last = utf::ToUtf8(canvas.Row(canvas.height() - 1));
    EXPECT_EQ(last.find(std::string(note).substr(0, static_cast<size_t>(form.Width()))) == 0, c.cut)
        << last;
  }
}

}  // namespace
