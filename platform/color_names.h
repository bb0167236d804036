// The W3C extended color keywords and their RGB values (0x00RRGGBB).
#pragma once

#include <cstdint>

inline constexpr int kNamedColorCount = 140;
inline constexpr int kColorNameField = 22;

struct NamedColor {
  char16_t name[kColorNameField];
  uint32_t value;  // RGB value 0x00RRGGBB
};
extern const NamedColor NamedColorTable[kNamedColorCount];
