// Text from outside (file names, registry and answers files, typed keys)
// on its way to a real terminal: every C0 control, DEL and C1 control is
// shown as the console shows it, a blank, so that none of it can start an
// escape sequence there.
#pragma once

#include <string>
#include <string_view>

namespace host {

inline bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// A console cell's character as the terminal may show it: controls as
// blanks, the two non-characters (which no SVG file may hold) as U+FFFD.
inline char16_t Visible(char16_t c) {
  if (IsControl(c)) return u' ';
  return c >= 0xFFFE ? u'\uFFFD' : c;
}

std::u16string Printable(std::u16string_view text);
// The same, keeping the line ends and tabs of text printed line by line.
std::u16string PrintableLines(std::u16string_view text);
// The same for UTF-8 text; a malformed sequence shows as U+FFFD.
std::string PrintableUtf8(std::string_view text);

}  // namespace host
