// Character classes and small text helpers shared by the whole module.
#pragma once

#include <cstddef>
#include <string>

#include "platform/system.h"

// White space throughout the module: tab, LF, VT, FF, CR, blank, U+00A0, and
// above U+00FF what the system calls a space.
inline bool IsWhiteSpace(char32_t c) {
  if (c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0xA0) return true;
  return c > 0xFF && c <= 0xFFFF && win::IsSystemSpace(static_cast<char16_t>(c));
}

inline bool IsDecimalDigit(char32_t c) { return c >= u'0' && c <= u'9'; }

inline bool IsHexDigit(char32_t c) {
  return IsDecimalDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

inline char16_t AsciiLower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

inline char16_t AsciiUpper(char16_t c) {
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}

// Upper-cases every character of `text` in place, as the system does.
inline void UpperCaseInPlace(char16_t* text) {
  for (; *text != 0; ++text) *text = win::CharUpper(*text);
}

// Compares two texts without regard to the case of ASCII letters.
inline bool EqualsIgnoreCase(const char16_t* a, const char16_t* b) {
  if (a == nullptr || b == nullptr) return false;
  for (; *a != 0 && *b != 0; ++a, ++b)
    if (AsciiLower(*a) != AsciiLower(*b)) return false;
  return *a == *b;
}

// True when `text` begins with `prefix`, ASCII letters compared without case.
inline bool StartsWithIgnoreCase(const char16_t* text, const char16_t* prefix) {
  if (text == nullptr || prefix == nullptr) return false;
  for (; *prefix != 0; ++text, ++prefix)
    if (*text == 0 || AsciiLower(*text) != AsciiLower(*prefix)) return false;
  return true;
}

// Copies `text` into the `capacity` units at `buffer`, cut to fit, always
// terminated (`capacity` is at least 1).
inline void CopyCut(char16_t* buffer, size_t capacity, const char16_t* text) {
  size_t length = 0;
  while (length + 1 < capacity && text[length] != 0) ++length;
  std::char_traits<char16_t>::move(buffer, text, length);
  buffer[length] = 0;
}
