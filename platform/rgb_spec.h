// The "rgb:r/g/b" color a terminal answers a palette query with: each
// channel one to four hexadecimal digits, scaled to a byte. Shared by the
// module (its terminal replies are UTF-16) and the shell (bytes).
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "platform/types.h"

namespace rgb_spec {

template <typename Char>
int HexDigit(Char c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a') + 10;
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A') + 10;
  return -1;
}

// One channel: one to four hex digits, scaled to a byte (rounded).
template <typename Char>
bool ParseChannel(std::basic_string_view<Char> digits, unsigned& value) {
  if (digits.empty() || digits.size() > 4) return false;
  unsigned number = 0;
  for (Char c : digits) {
    int digit = HexDigit(c);
    if (digit < 0) return false;
    number = number * 16 + static_cast<unsigned>(digit);
  }
  unsigned top = (1u << (4 * digits.size())) - 1;
  value = (number * 255 + top / 2) / top;
  return true;
}

// The whole of `text`, "rgb:" and three channels parted by "/", as a
// COLORREF (0x00BBGGRR); false, with `color` untouched, for anything else.
template <typename Char>
bool ParseColor(std::basic_string_view<Char> text, win::ColorRef& color) {
  static constexpr Char kPrefix[] = {'r', 'g', 'b', ':'};
  if (text.size() < 4 || !std::equal(kPrefix, kPrefix + 4, text.begin())) return false;
  text.remove_prefix(4);
  unsigned channel[3];
  for (int i = 0; i < 3; ++i) {
    size_t end = i < 2 ? text.find(Char('/')) : text.size();
    if (end == std::basic_string_view<Char>::npos || !ParseChannel(text.substr(0, end), channel[i]))
      return false;
    text.remove_prefix(i < 2 ? end + 1 : end);
  }
  color = channel[0] | channel[1] << 8 | channel[2] << 16;
  return true;
}

}  // namespace rgb_spec
