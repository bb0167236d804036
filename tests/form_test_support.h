// Driving a dialog form as a person would: a script of keys pressed, and
// the form drawn as the rows of text it shows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "host/forms/form.h"
#include "platform/utf.h"

namespace testing_support {

// Presses the keys of `script` (UTF-8): characters as typed, "{Name}" for a
// key: {Enter} {Esc} {CtrlC} {Closed} {Tab} {BackTab} {Backspace} {Delete}
// {Up} {Down} {Left} {Right} {Home} {End} {PgUp} {PgDn} {F2}, {Alt+x}, and
// {{} for "{". Stops at the key that closes the form; its result.
inline host::FormResult PressKeys(host::Form& form, std::string_view script) {
  using host::FormKeyKind;
  static const std::pair<std::string_view, FormKeyKind> kNames[] = {
      {"Enter", FormKeyKind::kEnter},
      {"Esc", FormKeyKind::kEscape},
      {"CtrlC", FormKeyKind::kInterrupt},
      {"Closed", FormKeyKind::kClosed},
      {"Tab", FormKeyKind::kTab},
      {"BackTab", FormKeyKind::kBackTab},
      {"Backspace", FormKeyKind::kBackspace},
      {"Delete", FormKeyKind::kDelete},
      {"Up", FormKeyKind::kUp},
      {"Down", FormKeyKind::kDown},
      {"Left", FormKeyKind::kLeft},
      {"Right", FormKeyKind::kRight},
      {"Home", FormKeyKind::kHome},
      {"End", FormKeyKind::kEnd},
      {"PgUp", FormKeyKind::kPageUp},
      {"PgDn", FormKeyKind::kPageDown},
      {"F2", FormKeyKind::kF2}};
  std::u16string text = utf::FromUtf8(script);
  host::FormResult result = host::FormResult::kOpen;
  for (size_t at = 0; at < text.size() && result == host::FormResult::kOpen; ++at) {
    host::FormKey key = host::Typed(text[at]);
    size_t close = text.find(u'}', at + 1);
    if (text[at] == u'{' && close != std::u16string::npos) {
      std::string name = utf::ToUtf8(text.substr(at + 1, close - at - 1));
      at = close;
      if (name == "{") {
        key = host::Typed(u'{');
      } else if (name.rfind("Alt+", 0) == 0 && name.size() == 5) {
        key = {FormKeyKind::kAlt, static_cast<char16_t>(name[4])};
      } else {
        bool known = false;
        for (const auto& [keyName, kind] : kNames)
          if (keyName == name) {
            key = host::Pressed(kind);
            known = true;
          }
        if (!known) ADD_FAILURE() << "no key {" << name << "}";
      }
    }
    result = form.Press(key);
  }
  return result;
}

// The form drawn, at its own size.
inline host::FormCanvas Drawn(const host::Form& form) {
  host::FormCanvas canvas(form.Width(), form.Height());
  form.Show(canvas);
  return canvas;
}

// Its rows, one a line.
inline std::string Shown(const host::FormCanvas& canvas) {
  std::string rows;
  for (int row = 0; row < canvas.height(); ++row) rows += utf::ToUtf8(canvas.Row(row)) + "\n";
  return rows;
}

}  // namespace testing_support
