// The color-value readers against format-and-read-back: every color that
// ParseColorValue reads, and any 24-bit value, written in each of the six
// formats reads back as the same color; ParseNumber and TrimSpaces stay
// inside their text; a property list's real gives the byte the library's
// conversion alone gives.
//
// Input: three bytes of a color, then the text (see fuzz_support::Widen).
#include <cstdint>
#include <string>

#include "base/text.h"
#include "color/color_value.h"
#include "files/plist_reals.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/plist_oracle.h"

using fuzz_support::Check;

namespace {

constexpr uint32_t kNoColor = 0xFFFFFFFFu;

// Reads back `text`, written by FormatColor in `format`, as a COLORREF.
uint32_t ReadBack(const char16_t* text, uint32_t format) {
  if (format == static_cast<uint32_t>(ColorFormat::kDecimalTriple)) {
    uint32_t part[3];
    const char16_t* p = text;
    for (int k = 0; k < 3; ++k) {
      if (ParseNumber(p, &p, &part[k]) != 0 || part[k] > 255) return kNoColor;
      if (k < 2 && *p++ != u',') return kNoColor;
    }
    return *p == 0 ? part[0] | part[1] << 8 | part[2] << 16 : kNoColor;
  }
  if (format == static_cast<uint32_t>(ColorFormat::kColorRefHex)) {
    uint32_t value;
    return ParseNumber(text, nullptr, &value) == 0 ? value : kNoColor;
  }
  uint32_t rgb = ParseColorValue(text);
  return rgb == kNoColor ? kNoColor : SwapRedBlue(rgb);
}

void CheckRoundTrip(uint32_t colorRef) {
  for (uint32_t format = 0; format <= 6; ++format) {
    char16_t text[32];
    Check(FormatColor(colorRef, text, static_cast<ColorFormat>(format)) == 0, "FormatColor failed");
    Check(std::char_traits<char16_t>::length(text) <= 20, "more than 20 characters");
    Check(ReadBack(text, format) == colorRef, "a written color reads back differently");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  CheckRoundTrip(static_cast<uint32_t>(data[0] | data[1] << 8 | data[2] << 16));
  std::u16string text = fuzz_support::Widen(data + 3, size - 3);

  uint32_t rgb = ParseColorValue(text.c_str());
  Check(rgb == kNoColor || rgb <= 0xFFFFFF, "a color above 0xFFFFFF");
  if (rgb != kNoColor) CheckRoundTrip(SwapRedBlue(rgb));

  const char16_t* end = nullptr;
  uint32_t number = 0;
  if (ParseNumber(text.c_str(), &end, &number) == 0)
    Check(end > text.c_str() && end <= text.c_str() + text.size(), "number end outside the text");

  Check(RealToComponent(text.c_str()) == ExactComponent(text.c_str()),
        "a real's byte differs from the exact conversion");
  {
    // The quick reading of a real's bytes, where it decides.
    std::string bytes;
    for (char16_t c : text) bytes += static_cast<char>(c < 0x80 ? c : 0x80);
    // As in a file, where a closing tag follows the number.
    const std::string padded = bytes + "</real>0";
    const int quick = QuickComponent(reinterpret_cast<const uint8_t*>(padded.data()),
                                     static_cast<uint32_t>(bytes.size()));
    Check(quick == kUndecidedComponent || quick == ExactComponent(text.c_str()),
          "the quick reading of a real differs from the exact conversion");
  }

  std::u16string trimmed = text;
  Check(TrimSpaces(trimmed.data()) == 0, "TrimSpaces failed");
  std::u16string kept(trimmed.c_str());
  Check(kept.empty() || (!IsWhiteSpace(kept.front()) && !IsWhiteSpace(kept.back())),
        "white space left at an end");
  Check(text.find(kept) != std::u16string::npos, "trimmed text is not part of the text");
  return 0;
}
