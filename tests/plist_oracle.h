// The reference the property list's reals are checked against: the byte
// of a real by the library's conversion alone, for every number; the plain
// decimals RealToComponent reads itself must come out the same.
#pragma once

#include "files/plist_reals.h"

inline int ExactComponent(const char16_t* text) {
  double value = 0.0;
  if (!RealValue(text, &value)) return -1;
  return static_cast<int>(value * 255.0 + 0.5);
}
