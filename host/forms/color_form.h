// The color dialog as a form: the color as a large swatch, a field to type
// it, its red, green and blue, and the sixteen custom colors. The field
// always names the color shown; a text that names no color is said so and
// keeps the form open.
#pragma once

#include <string>
#include <string_view>

#include "host/forms/form.h"
#include "platform/sim/world.h"

namespace host {

// A color typed into the color form: what an answer takes (a W3C name,
// #rgb, #rrggbb, r,g,b) and "$n" for custom color n (the console's colors,
// as @PICKCOLOR gives them).
bool ReadTypedColor(std::u16string_view typed, const win::ColorRef (&custom)[16],
                    win::ColorRef& color);

class ColorForm : public Form {
 public:
  enum class Part { kTyped, kRed, kGreen, kBlue, kCustom };

  // Works on `state`'s color, which it changes as the person does.
  ColorForm(sim::CommonDialog& state, std::u16string title, int viewRows, int viewColumns);

  FormResult Press(FormKey key) override;
  void Draw(FormCanvas& canvas) const override;
  int Width() const override { return width_; }
  int Height() const override { return height_; }

  const EditField& Field() const { return field_; }
  const std::u16string& Note() const { return note_; }
  Part Focus() const { return focus_; }
  int Custom() const { return custom_; }

 private:
  // After the color changed elsewhere than in the field: the field names it.
  void Follow();

  sim::CommonDialog& state_;
  std::u16string title_;
  int width_;
  int height_;
  EditField field_;
  std::u16string note_;
  Part focus_ = Part::kTyped;
  int custom_ = 0;
};

}  // namespace host
