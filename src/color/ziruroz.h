// The shared types of the color model and the ziruroz files.
#pragma once

#include <cstdint>

#include "platform/types.h"

// Sixteen COLORREFs (0x00BBGGRR) in console order: 0 black, 1 blue, 2 green,
// 3 cyan, 4 red, 5 magenta, 6 yellow, 7 white, 8..15 their bright forms.
struct ZirurozColors {
  win::ColorRef entry[16];
  win::ColorRef& operator[](int i) { return entry[i]; }
  const win::ColorRef& operator[](int i) const { return entry[i]; }
};

// An entry the source did not define; every real color is below 0x1000000.
inline constexpr win::ColorRef AbsentColor = 0xFFFFFFFFu;
inline bool IsRealColor(uint32_t value) { return value < 0x1000000u; }

// The descriptive texts written with a ziruroz file; a field is present when
// it is neither null nor empty. Attributes: low byte is a console attribute.
struct ZirurozInfo {
  const char16_t* Name;
  const char16_t* Author;
  const char16_t* URL;
  const char16_t* License;
  uint16_t Attributes;
};

// Flag word of LoadZiruroz and SaveZiruroz.
enum ZirurozFileFlags : uint32_t {
  NoErrorMessages = 1,
  AllowIncomplete = 2,
  NoSuccessMessage = 4,
  Overwrite = 8,
};

enum ZirurozFileFormat : uint32_t {
  FormatNotRecognised = 0,
  FormatText = 1,
  FormatIni = 2,
  FormatPlist = 3,
};

// Bit i stands for console color i.
using FoundSet = uint32_t;

// COLORREF <-> RGB value: swap the lowest and the third byte.
inline constexpr uint32_t SwapRedBlue(uint32_t value) {
  return ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
}
