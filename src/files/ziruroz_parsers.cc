/*
 * Reads the two line-oriented ziruroz formats from a SourceText, one normalized line at a time.
 * ParseTextZiruroz finds "color N" lines through FindTextColorValue, cuts the value with
 * FindValueEnd and converts it with ParseColorValue. ParseIniZiruroz tracks the current section
 * with IsSectionHeader and ParseIniSection, and only inside [table] splits key=value lines and
 * reads red,green,blue triples. Both parsers store through StoreColor, which writes the entry and
 * sets its bit, so a later line for the same index replaces an earlier one.
 */
#include "files/ziruroz_parsers.h"

#include <string>
#include <string_view>

#include "base/text.h"
#include "color/color_value.h"
#include "input/text_decoding.h"

namespace {

const char16_t* SkipWhiteSpace(const char16_t* text) {
  while (*text != 0 && IsWhiteSpace(*text)) ++text;
  return text;
}

// Compares unit by unit until the prefix ends; a shorter text fails at its terminator because 0
// differs from the prefix unit there, so nothing past the text's end is read.
bool StartsWith(const char16_t* text, const char16_t* prefix) {
  for (; *prefix != 0; ++text, ++prefix)
    if (*text != *prefix) return false;
  return true;
}

// Copies at most kIniTextCapacity - 1 units of [begin, end).
void CopyBounded(char16_t* to, const char16_t* begin, const char16_t* end) {
  size_t length = static_cast<size_t>(end - begin);
  // Example: a 2000-unit run keeps its first 1023 units and the terminator goes at index 1023.
  if (length > kIniTextCapacity - 1) length = kIniTextCapacity - 1;
  std::char_traits<char16_t>::copy(to, begin, length);
  to[length] = 0;
}

// The index must be below 16, which both callers ensure, so the shift sets one of the low sixteen
// bits; index 3 sets 0x8.
void StoreColor(ZirurozColors* colors, FoundSet* found, uint32_t index, win::ColorRef color) {
  (*colors)[static_cast<int>(index)] = color;
  *found |= 1u << index;
}

// "r , g , b" with "," or ";" between the numbers; the text after blue is
// not looked at. True when all three were read and each fits in a byte.
bool ReadIniTriple(const char16_t* text, win::ColorRef* color) {
  uint32_t component[3];
  for (int i = 0; i < 3; ++i) {
    text = SkipWhiteSpace(text);
    if (i > 0) {
      // A separator is required only before green and blue, never before red.
      if (!IsListSeparator(*text)) return false;
      text = SkipWhiteSpace(text + 1);
    }
    // A component above 255 would spill into the next byte of the packed color. Example: "12,
    // 34;56" packs as 0x38220C, with red in the low byte.
    if (ParseNumber(text, &text, &component[i]) != 0 || component[i] > 255) return false;
  }
  *color = component[0] | component[1] << 8 | component[2] << 16;
  return true;
}

// The key has already been lowered by SplitIniKeyValue and the comparison is exact; -1 means it is
// not a color key.
int FindIniKey(const char16_t* key) {
  for (int i = 0; i < 16; ++i)
    if (std::u16string_view(key) == IniColorKeys[i]) return i;
  return -1;
}

}  // namespace

void NormalizeLine(char16_t* line) {
  TrimSpaces(line);
  for (char16_t* c = line; *c != 0; ++c) *c = AsciiLower(*c);
}

// Only the first "]" counts: "[table]" passes, while "[a]b", "[a]]" and a "[" with no "]" fail.
bool IsSectionHeader(const char16_t* line) {
  if (line == nullptr || line[0] != u'[') return false;
  const char16_t* close =
      std::char_traits<char16_t>::find(line, std::char_traits<char16_t>::length(line), u']');
  return close != nullptr && close[1] == 0;
}

char16_t* FindTextColorValue(char16_t* line, uint32_t* index) {
  if (!StartsWith(line, u"color")) return nullptr;
  const char16_t* p = SkipWhiteSpace(line + 5);
  // A digit must follow at once, so "color" alone and "color x" are skipped; so is "color 16".
  if (!IsDecimalDigit(*p) || ParseNumber(p, &p, index) != 0 || *index > 15) return nullptr;
  p = SkipWhiteSpace(p);
  // The separator is optional: "color3 red" and "color 3 = red" both give index 3 and a pointer at
  // "red".
  if (*p == u':' || *p == u'=') p = SkipWhiteSpace(p + 1);
  // Turns the const scan pointer back into one into the writable line, so the caller can cut the
  // value in place.
  return line + (p - line);
}

const char16_t* FindValueEnd(const char16_t* text, bool spaceEnds) {
  if (text == nullptr) return nullptr;
  for (; *text != 0; ++text)
    if (*text == u';' || *text == u'/' || (spaceEnds && IsWhiteSpace(*text))) return text;
  return nullptr;
}

int ParseIniSection(const char16_t* line, char16_t* section) {
  if (line == nullptr || section == nullptr) return -1;
  if (!IsSectionHeader(line)) return 0;
  const char16_t* begin = SkipWhiteSpace(line + 1);
  // The line is a header, so its last unit is the "]", and CopyBounded copies up to it but not
  // including it.
  const char16_t* end = line + std::char_traits<char16_t>::length(line) - 1;  // the "]"
  char16_t name[kIniTextCapacity];
  CopyBounded(name, begin, end);
  TrimSpaces(name);
  // An empty name such as "[ ]" leaves `section` unchanged, so the previous section stays in
  // force.
  if (name[0] == 0) return 0;
  NormalizeLine(name);
  std::char_traits<char16_t>::copy(section, name, std::char_traits<char16_t>::length(name) + 1);
  return 0;
}

int SplitIniKeyValue(const char16_t* line, char16_t* key, char16_t* value) {
  if (line == nullptr || key == nullptr || value == nullptr) return -1;
  // A header is never split, even when it holds an "=".
  if (line[0] == u'[') return 0;
  size_t length = std::char_traits<char16_t>::length(line);
  const char16_t* equals = std::char_traits<char16_t>::find(line, length, u'=');
  if (equals == nullptr) return 0;
  char16_t name[kIniTextCapacity];
  // The key is the text before the first "="; for "= 5" it becomes empty and the line is refused.
  CopyBounded(name, SkipWhiteSpace(line), equals);
  NormalizeLine(name);
  if (name[0] == 0) return 0;
  std::char_traits<char16_t>::copy(key, name, std::char_traits<char16_t>::length(name) + 1);
  // The value is everything after the "=", untrimmed; ReadIniTriple skips its leading blanks
  // itself.
  CopyBounded(value, equals + 1, line + length);
  return 1;
}

int ParseTextZiruroz(SourceText* source, ZirurozColors* colors, FoundSet* found) {
  if (source == nullptr || colors == nullptr || found == nullptr) return -1;
  char16_t line[kLineCapacity];
  // Reading stops at the end of the source or at the first line ReadLine cannot deliver.
  while (source->position < source->size && ReadLine(source, line) == 0) {
    NormalizeLine(line);
    uint32_t index = 0;
    char16_t* value = FindTextColorValue(line, &index);
    if (value == nullptr) continue;
    // A "#" value also ends at white space; a name may hold blanks.
    const char16_t* end = FindValueEnd(value, value[0] == u'#');
    // Cutting here keeps a trailing comment out of ParseColorValue: "#ff0000 ; red" becomes
    // "#ff0000".
    if (end != nullptr) value[end - value] = 0;
    uint32_t rgb = ParseColorValue(value);
    // Values that fail IsRealColor are dropped and leave their found bit clear.
    if (IsRealColor(rgb)) StoreColor(colors, found, index, SwapRedBlue(rgb));
  }
  return 0;
}

int ParseIniZiruroz(SourceText* source, ZirurozColors* colors, FoundSet* found) {
  if (source == nullptr || colors == nullptr || found == nullptr) return -1;
  char16_t line[kLineCapacity];
  // Starts empty, so key lines that come before any header are ignored.
  char16_t section[kIniTextCapacity] = {0};
  char16_t key[kIniTextCapacity];
  char16_t value[kIniTextCapacity];
  while (source->position < source->size && ReadLine(source, line) == 0) {
    NormalizeLine(line);
    if (IsSectionHeader(line)) {
      ParseIniSection(line, section);
      continue;
    }
    // Keys in any other section, such as [info], never become colors.
    if (std::u16string_view(section) != u"table") continue;
    if (SplitIniKeyValue(line, key, value) != 1) continue;
    int index = FindIniKey(key);
    win::ColorRef color = 0;
    // Unknown keys and malformed triples are skipped without a message; the loader judges
    // completeness from `found`.
    if (index >= 0 && ReadIniTriple(value, &color))
      StoreColor(colors, found, static_cast<uint32_t>(index), color);
  }
  return 0;
}
