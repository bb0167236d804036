// What every dialog form is made of: the keys it is given, the cells it is
// drawn into, the edit fields it holds, and the one interface the loop that
// puts a form to the person at the terminal drives. A form is only state:
// `Press` changes it, `Draw` shows it; reading keys and writing to the
// terminal happen outside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window.h"

namespace host {

enum class FormKeyKind {
  kNone,       // no key a form knows
  kCharacter,  // a character typed
  kAlt,        // a character typed with Alt (a control's mnemonic)
  kEnter,
  kEscape,
  kInterrupt,  // Ctrl+C (or the quit key): cancels as Esc does
  kClosed,     // the input ended
  kTab,
  kBackTab,
  kBackspace,
  kDelete,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kF2,
};

struct FormKey {
  FormKeyKind kind = FormKeyKind::kNone;
  char16_t character = 0;  // kCharacter and kAlt
};

inline FormKey Typed(char16_t character) { return {FormKeyKind::kCharacter, character}; }
inline FormKey Pressed(FormKeyKind kind) { return {kind, 0}; }

// Colors of the forms, 0xRRGGBB.
constexpr uint32_t kFormFace = 0xF0F0F0;
constexpr uint32_t kFormInk = 0x1E1E1E;
constexpr uint32_t kFormTitle = 0x0063B1;
constexpr uint32_t kFormTitleInk = 0xFFFFFF;
constexpr uint32_t kFormField = 0xFFFFFF;
constexpr uint32_t kFormFocus = 0xCCE4F7;
constexpr uint32_t kFormNote = 0xC50F1F;

struct FormCell {
  char16_t character = u' ';
  uint32_t ink = kFormInk;
  uint32_t paper = kFormFace;
  bool underline = false;
};

// A form's box of cells. Whatever is written into it is cut at its edges,
// and every character passes the terminal's filter on the way in, so no
// text drawn (a file name, a typed key) can hold a live control.
class FormCanvas {
 public:
  FormCanvas(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }

  void Text(int row, int column, std::u16string_view text, uint32_t ink = kFormInk,
            uint32_t paper = kFormFace);
  // A control's text: "&" marks the next character as its mnemonic, shown
  // underlined instead; "&&" is one "&".
  void Label(int row, int column, std::u16string_view text, uint32_t ink = kFormInk,
             uint32_t paper = kFormFace);
  void Fill(int row, int column, int count, uint32_t paper);
  // The face, with the title in its bar.
  void Frame(std::u16string_view title);
  void SetCursor(int row, int column);

  const FormCell& At(int row, int column) const;
  // A row's characters, as the person reads them.
  std::u16string Row(int row) const;
  // Where the first `text` is, as row * width + column; -1 when nowhere.
  int Find(std::u16string_view text) const;
  bool cursorShown() const { return cursorShown_; }
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }

 private:
  int width_;
  int height_;
  std::vector<FormCell> cells_;
  bool cursorShown_ = false;
  int cursorRow_ = 0;
  int cursorColumn_ = 0;
};

// The canvas as the bytes that draw it on a terminal with its top left
// corner at `top`, `left` (from 0), in 24-bit colors; the cursor hidden
// unless the canvas shows it.
std::string RenderForm(const FormCanvas& canvas, int top, int left);

// The text of a control's label without its "&" marks; `mnemonic` gets the
// marked character's place (npos: none).
std::u16string WithoutMarks(std::u16string_view text, size_t& mnemonic);
// The character a label's "&" marks, in lower case; 0 when none.
char16_t MnemonicOf(std::u16string_view text);
char16_t Lowered(char16_t c);

// An edit field's text and cursor. While `selected`, the whole text stands
// selected as when the field takes the focus: a character typed replaces it.
struct EditField {
  std::u16string text;
  size_t cursor = 0;
  size_t limit = 32767;
  bool selected = false;

  void Set(std::u16string_view value, bool select);
  // True when the key was the field's (an edit or a cursor move); `changed`
  // tells whether the text changed.
  bool Press(FormKey key, bool& changed);
  // Draws the field `width` cells wide; the part around the cursor shows.
  // Its cursor goes there when `focused`.
  void Draw(FormCanvas& canvas, int row, int column, int width, bool focused) const;
};

enum class FormResult {
  kOpen,    // the form stays; draw it again
  kClosed,  // a button closed it; `Button()` says which
};

class Form {
 public:
  virtual ~Form() = default;
  virtual FormResult Press(FormKey key) = 0;
  virtual void Draw(FormCanvas& canvas) const = 0;
  // The size the form is drawn at.
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  int Button() const { return button_; }
  // Draws the form; when the view was too small for all of it, its last
  // row says so rather than lose the rest silently.
  void Show(FormCanvas& canvas) const;

 protected:
  // The size the form needs to show all of itself in a view of `viewRows`
  // by `viewColumns`.
  void Needs(int width, int height, int viewRows, int viewColumns) {
    cut_ = width > viewColumns || height > viewRows;
  }
  FormResult Close(int button) {
    button_ = button;
    return FormResult::kClosed;
  }

 private:
  int button_ = win::kIdCancel;
  bool cut_ = false;
};

// Whether the key ends a form as its Cancel or Esc would.
inline bool Cancels(FormKey key) {
  return key.kind == FormKeyKind::kEscape || key.kind == FormKeyKind::kInterrupt ||
         key.kind == FormKeyKind::kClosed;
}

}  // namespace host
