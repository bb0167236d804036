// The shared types of the color model and the ziruroz files.
#pragma once

#include <cstdint>

#include "base/flags.h"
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
// Sixteen absent entries: a ziruroz that changes nothing yet.
inline constexpr ZirurozColors AbsentColors() {
  ZirurozColors colors{};
  for (win::ColorRef& entry : colors.entry) entry = AbsentColor;
  return colors;
}

// A console color's index in a terminal's order (black, red, green, yellow,
// blue, magenta, cyan, white, then the bright ones), and back: bits 0 and 2
// exchanged, as the console counts blue as 1 and the terminal red.
inline constexpr int TerminalIndex(int index) {
  return (index & 0xA) | ((index & 1) << 2) | ((index & 4) >> 2);
}

// The descriptive texts written with a ziruroz file; a field is present when
// it is neither null nor empty. Attributes: low byte is a console attribute.
struct ZirurozInfo {
  const char16_t* Name;
  const char16_t* Author;
  const char16_t* URL;
  const char16_t* License;
  uint16_t Attributes;
};

// Flags of LoadZiruroz and SaveZiruroz.
enum class ZirurozFlags : uint32_t {
  kNone = 0,
  kNoErrorMessages = 1,
  kAllowIncomplete = 2,
  kNoSuccessMessage = 4,
  kOverwrite = 8,
};
template <>
struct IsFlagSet<ZirurozFlags> : std::true_type {};

enum class ZirurozFormat : uint32_t {
  kNotRecognised = 0,
  kText = 1,
  kIni = 2,
  kPlist = 3,
  kJson = 4,  // Windows Terminal's scheme JSON
};

// Bit i stands for console color i.
using FoundSet = uint32_t;

// COLORREF <-> RGB value: swap the lowest and the third byte.
inline constexpr uint32_t SwapRedBlue(uint32_t value) {
  return ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
}
