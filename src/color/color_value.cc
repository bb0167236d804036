/*
 * Converts colors between text and numbers. ParseColorValue reads "#rgb", "#rrggbb" or a name
 * looked up in NamedColorTable. ColorValueToName and FormatColor write a color back in one of the
 * ColorFormat forms. ParseNumber, TrimSpaces and the separator tests help read option values. Each
 * writer fills a caller's buffer and keeps no state between calls.
 */
#include "color/color_value.h"

#include <cstring>

#include "base/text.h"

namespace {

constexpr uint32_t kNoColor = 0xFFFFFFFFu;
// The longest name has 20 characters; any kept behind those are dropped.
constexpr int kMaxKeptCharacters = 20;

constexpr char16_t kHexLower[] = u"0123456789abcdef";
constexpr char16_t kHexUpper[] = u"0123456789ABCDEF";

// Expects a hexadecimal digit; a decimal digit also comes out right, which ParseNumber relies on
// for base 10.
int HexValue(char16_t c) {
  if (c <= u'9') return c - u'0';
  return AsciiLower(c) - u'a' + 10;
}

// "#rgb" or "#rrggbb" making up the whole text, else kNoColor.
uint32_t ParseHexColor(const char16_t* text) {
  uint32_t value = 0;
  int count = 0;
  const char16_t* p = text + 1;
  for (; IsHexDigit(*p); ++p, ++count) value = value * 16 + HexValue(*p);
  // Any non-hex character after the digits rejects the hex form, and ParseColorValue then tries
  // the text as a name.
  if (*p != 0) return kNoColor;
  if (count == 6) return value;
  if (count != 3) return kNoColor;
  // Each digit of the short form is doubled: "#abc" reads as 0xABC and becomes 0xAABBCC.
  uint32_t r = (value >> 8) & 0xF, g = (value >> 4) & 0xF, b = value & 0xF;
  return (r * 0x11) << 16 | (g * 0x11) << 8 | b * 0x11;
}

// Grey is read as gray: an E at `i` between "GR" and "Y" in the raw text.
bool IsGreyE(const char16_t* text, int i) {
  // Looks at the raw text, so the letters must be adjacent: "grey" matches, "gr-ey" does not.
  // Reading text[i+1] stays in bounds because text[i] is not the NUL.
  return i >= 2 && AsciiUpper(text[i - 2]) == u'G' && AsciiUpper(text[i - 1]) == u'R' &&
         AsciiUpper(text[i + 1]) == u'Y';
}

bool IsNameFiller(char16_t c) { return c == u'-' || c == u'_' || IsWhiteSpace(c); }

// Compares upper-case `key` of `length` characters with a stored name.
bool NameEquals(const char16_t* key, int length, const char16_t* name) {
  // The key has no terminator; its length bounds the loop, and the stored name must end right
  // after it.
  for (int i = 0; i < length; ++i)
    if (name[i] == 0 || AsciiUpper(name[i]) != key[i]) return false;
  return name[length] == 0;
}

uint32_t ParseColorName(const char16_t* text) {
  char16_t key[kMaxKeptCharacters];
  int kept = 0;
  for (int i = 0; text[i] != 0; ++i) {
    char16_t c = AsciiUpper(text[i]);
    if (IsNameFiller(c)) continue;
    if (c == u'E' && IsGreyE(text, i)) c = u'A';
    if (kept < kMaxKeptCharacters) key[kept++] = c;
  }
  // A text of only blanks, dashes and underscores keeps nothing and is no color.
  if (kept == 0) return kNoColor;
  for (const NamedColor& entry : NamedColorTable)
    if (NameEquals(key, kept, entry.name)) return entry.value;
  return kNoColor;
}

// Each byte has two equal hexadecimal digits, so #rgb says it all.
bool HasThreeDigitForm(uint32_t rgb) { return ((rgb ^ (rgb >> 4)) & 0x0F0F0F) == 0; }

// Writes `digits` hexadecimal digits of `value` and a NUL; returns the end.
char16_t* WriteHex(char16_t* out, uint32_t value, int digits, bool upper) {
  const char16_t* set = upper ? kHexUpper : kHexLower;
  for (int i = digits - 1; i >= 0; --i) out[i] = set[value & 0xF], value >>= 4;
  out[digits] = 0;
  return out + digits;
}

void WriteHexColor(char16_t* out, uint32_t rgb, bool allowThree) {
  *out++ = u'#';
  // The two nibbles of each byte must be equal: 0xAABBCC ^ 0x0AABBC masked with 0x0F0F0F is zero,
  // and the high nibbles 0xA, 0xB, 0xC are written as "#abc".
  if (allowThree && HasThreeDigitForm(rgb))
    WriteHex(out, (rgb >> 12 & 0xF00) | (rgb >> 8 & 0xF0) | (rgb >> 4 & 0xF), 3, false);
  else
    WriteHex(out, rgb, 6, false);
}

char16_t* WriteDecimal(char16_t* out, uint32_t value) {
  char16_t digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) *out++ = digits[--count];
  *out = 0;
  return out;
}

// "0x" and at least six upper-case digits.
void WriteColorRef(char16_t* out, uint32_t color) {
  // Digits are added while the value has bits above them, stopping at 8 so the shift stays below
  // 32: 0x1234567 gives seven digits, 0xFF gives six.
  int digits = 6;
  while (digits < 8 && (color >> (digits * 4)) != 0) ++digits;
  *out++ = u'0';
  *out++ = u'x';
  WriteHex(out, color, digits, true);
}

}  // namespace

uint32_t ParseColorValue(const char16_t* text) {
  if (text == nullptr) return kNoColor;
  if (text[0] == u'#') {
    uint32_t value = ParseHexColor(text);
    if (value != kNoColor) return value;
  }
  return ParseColorName(text);
}

int ColorValueToName(uint32_t rgb, char16_t* buffer, bool allowThree) {
  if (buffer == nullptr) return -1;
  if (rgb > 0xFFFFFF) return -2;
  for (int i = 0; i < kNamedColorCount; ++i) {
    if (NamedColorTable[i].value == rgb) {
      const char16_t* name = NamedColorTable[i].name;
      int length = 0;
      for (; name[length] != 0; ++length) buffer[length] = name[length];
      buffer[length] = 0;
      // Positions start at 1 so that 0 stays free for the hexadecimal fallback.
      return i + 1;
    }
  }
  WriteHexColor(buffer, rgb, allowThree);
  return 0;
}

int FormatColor(win::ColorRef color, char16_t* buffer, ColorFormat format) {
  if (buffer == nullptr) return -1;
  uint32_t rgb = SwapRedBlue(color);
  switch (format) {
    case ColorFormat::kHexThreeOrSix: WriteHexColor(buffer, rgb, true); break;
    case ColorFormat::kNameOrHexSix: ColorValueToName(rgb, buffer, false); break;
    case ColorFormat::kNameOrHexThree: ColorValueToName(rgb, buffer, true); break;
    case ColorFormat::kDecimalTriple: {
      // A COLORREF keeps red in its low byte, so reading the bytes from low to high writes red,
      // green, blue.
      char16_t* out = WriteDecimal(buffer, color & 0xFF);
      *out++ = u',';
      out = WriteDecimal(out, color >> 8 & 0xFF);
      *out++ = u',';
      WriteDecimal(out, color >> 16 & 0xFF);
      break;
    }
    case ColorFormat::kColorRefHex: WriteColorRef(buffer, color); break;
    default: WriteHexColor(buffer, rgb, false); break;
  }
  return 0;
}

int ParseNumber(const char16_t* text, const char16_t** end, uint32_t* value) {
  if (text == nullptr || value == nullptr) return -1;
  uint32_t base = 10;
  const char16_t* p = text;
  // "0x" counts only before a hex digit. "0xg" reads as the decimal 0 and stops at "x": that fails
  // without `end`, and with `end` it gives 0 with `end` at "x".
  if (p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && IsHexDigit(p[2])) {
    base = 16;
    p += 2;
  } else if (!IsDecimalDigit(p[0])) {
    return -1;
  }
  uint64_t number = 0;
  for (; base == 16 ? IsHexDigit(*p) : IsDecimalDigit(*p); ++p) {
    number = number * base + HexValue(*p);
    // Rejected as soon as the number passes 32 bits, so no wrapped value is returned.
    if (number > 0xFFFFFFFFu) return -1;
  }
  if (end == nullptr && *p != 0) return -1;
  if (end != nullptr) *end = p;
  *value = static_cast<uint32_t>(number);
  return 0;
}

int TrimSpaces(char16_t* text) {
  if (text == nullptr) return -1;
  char16_t* first = text;
  while (*first != 0 && IsWhiteSpace(*first)) ++first;
  size_t length = 0;
  while (first[length] != 0) ++length;
  while (length > 0 && IsWhiteSpace(first[length - 1])) --length;
  // Moves the kept text to the front; the two areas may overlap.
  std::memmove(text, first, length * sizeof(char16_t));
  text[length] = 0;
  return 0;
}

bool IsAssignChar(char16_t c) { return c == u':' || c == u'='; }

bool IsListSeparator(char16_t c) { return c == u',' || c == u';'; }

const char16_t* FindListSeparator(const char16_t* text) {
  if (text == nullptr) return nullptr;
  for (; *text != 0; ++text)
    if (IsListSeparator(*text)) return text;
  return nullptr;
}
