/*
 * Copies text with its controls replaced by blanks, for UTF-16 text or, by decoding and
 * re-encoding, UTF-8 text.
 */
#include "host/printable.h"

#include "platform/utf.h"

namespace host {

std::u16string Printable(std::u16string_view text) {
  std::u16string shown(text);
  for (char16_t& c : shown)
    if (IsControl(c)) c = u' ';
  return shown;
}

std::u16string PrintableLines(std::u16string_view text) {
  std::u16string shown(text);
  for (char16_t& c : shown)
    if (IsControl(c) && c != u'\r' && c != u'\n' && c != u'\t') c = u' ';
  return shown;
}

std::string PrintableUtf8(std::string_view text) {
  return utf::ToUtf8(Printable(utf::FromUtf8(text)));
}

}  // namespace host
