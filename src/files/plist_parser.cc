#include "files/plist_parser.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "base/text.h"
#include "color/color_value.h"
#include "files/plist_cursor.h"
#include "files/plist_reals.h"

namespace {

constexpr int kNone = -1;

struct ParserState {
  int color = kNone;      // console index
  int component = kNone;  // 0 red, 1 green, 2 blue
  int value[3] = {kNone, kNone, kNone};
  // Where each component's text lies, read again only for a Display P3
  // color, whose conversion needs more than the byte.
  uint32_t start[3] = {0, 0, 0};
  uint32_t end[3] = {0, 0, 0};
  bool spaceKey = false;  // the last key was "Color Space"
  bool displayP3 = false;
};

void ClearComponents(ParserState& state) {
  state.component = kNone;
  state.value[0] = state.value[1] = state.value[2] = kNone;
  state.spaceKey = state.displayP3 = false;
}

// A character of the text between tags as keys are compared: white space
// as a blank, ASCII capitals as small letters. The text kept for a key has
// its white space as blanks already; raw bytes come only as ASCII.
template <typename Char>
char16_t Folded(Char c) {
  char16_t u = static_cast<char16_t>(c);
  if (u == u' ' || (u >= u'\t' && u <= u'\r')) return u' ';
  return AsciiLower(u);
}

// A key in small letters, as UTF-16 and as ASCII bytes; every key is eight
// characters long at least.
struct Key {
  std::u16string_view wide;
  std::string_view bytes;
};

// Eight bytes of ASCII as keys are compared: capitals as small letters,
// white space as a blank. No byte is 0x80 or above, so adding to one never
// carries into the next.
uint64_t FoldedWord(const uint8_t* at) {
  constexpr uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
  uint64_t word;
  std::memcpy(&word, at, 8);
  // The high bit of each byte that is `low` or above.
  auto atLeast = [word](uint8_t low) { return (word + (0x80 - low) * kOnes) & kHighs; };
  const uint64_t capitals = atLeast('A') & ~atLeast('Z' + 1);
  const uint64_t spaces = atLeast('\t') & ~atLeast('\r' + 1);
  word |= capitals >> 2;  // 0x20, which no capital has
  return (word & ~((spaces >> 7) * 0xFF)) | (spaces >> 2);
}

// Compares a text of `length` characters with a key, ASCII letters of the
// text without regard to case; a text of bytes is ASCII without NUL.
template <typename Char>
[[gnu::always_inline]] inline bool IsKey(const Char* text, size_t length, const Key& key) {
  if (length != key.wide.size()) return false;
  if constexpr (std::is_same_v<Char, uint8_t>) {
    if constexpr (std::endian::native == std::endian::little) {
      auto same = [&](size_t at) {
        uint64_t wanted;
        std::memcpy(&wanted, key.bytes.data() + at, 8);
        return FoldedWord(text + at) == wanted;
      };
      for (size_t at = 0; length - at >= 8; at += 8)
        if (!same(at)) return false;
      return same(length - 8);  // the last eight overlap those before
    }
  }
  for (size_t i = 0; i < length; ++i)
    if (Folded(text[i]) != key.wide[i]) return false;
  return true;
}

struct ColorKeys {
  // The keys in small letters.
  char16_t wide[16][kIndexNameField];
  char bytes[16][kIndexNameField];
  Key key[16];
  int byAnsiNumber[16];  // the console index whose key has that number
};

// The color keys are "Ansi N Color": their numbers, read once.
const ColorKeys& TheColorKeys() {
  static const ColorKeys keys = [] {
    ColorKeys made{};
    for (int& index : made.byAnsiNumber) index = kNone;
    for (int i = 0; i < 16; ++i) {
      size_t length = 0;
      for (; length + 1 < kIndexNameField && PlistColorKeys[i][length] != 0; ++length) {
        made.wide[i][length] = AsciiLower(PlistColorKeys[i][length]);
        made.bytes[i][length] = static_cast<char>(made.wide[i][length]);
      }
      made.key[i] = {{made.wide[i], length}, {made.bytes[i], length}};
      unsigned number = 0;
      for (size_t k = 5; k < length && IsDecimalDigit(made.wide[i][k]); ++k)
        number = number * 10 + (made.wide[i][k] - u'0');
      if (number < 16) made.byAnsiNumber[number] = i;
    }
    return made;
  }();
  return keys;
}

// The console index of the color key the text is; the number in the text
// picks the one key it can be.
template <typename Char>
int FindColorKey(const Char* text, size_t length) {
  if (length < 12 || length > 13) return kNone;  // "Ansi 0 Color" to "Ansi 15 Color"
  unsigned number = 0;
  size_t k = 5;
  for (; k < 7 && Folded(text[k]) >= u'0' && Folded(text[k]) <= u'9'; ++k)
    number = number * 10 + (Folded(text[k]) - u'0');
  if (k == 5 || number > 15) return kNone;
  const ColorKeys& keys = TheColorKeys();
  int index = keys.byAnsiNumber[number];
  return index != kNone && IsKey(text, length, keys.key[index]) ? index : kNone;
}

// A key's text without NUL characters.
template <typename Char>
void OnKeyText(ParserState& state, const Char* text, size_t length) {
  static constexpr Key kComponentKeys[3] = {{u"red component", "red component"},
                                            {u"green component", "green component"},
                                            {u"blue component", "blue component"}};
  static constexpr Key kColorSpace{u"color space", "color space"};
  state.spaceKey = false;
  // The keys' lengths differ but for red's and a two-digit color key's:
  // one comparison for most keys.
  const int component = length == 13 ? 0 : length == 15 ? 1 : length == 14 ? 2 : kNone;
  if (component != kNone && IsKey(text, length, kComponentKeys[component])) {
    state.component = component;
    return;
  }
  int color = FindColorKey(text, length);
  if (color != kNone) {
    state.color = color;
    return;
  }
  // Any other key (an alpha component, a color space) owns the value that
  // follows it; that value must not land in the component named before.
  state.component = kNone;
  state.spaceKey = IsKey(text, length, kColorSpace);
}

// A key's text ends at a NUL character, as a string does.
template <typename Char>
void OnKey(ParserState& state, const Char* text, size_t length) {
  OnKeyText(state, text, static_cast<size_t>(std::find(text, text + length, Char{0}) - text));
}

void OnEndOfDict(ParserState& state, ZirurozColors* colors, FoundSet* found) {
  if (state.color != kNone && state.value[0] != kNone && state.value[1] != kNone &&
      state.value[2] != kNone) {
    (*colors)[state.color] =
        static_cast<win::ColorRef>(state.value[0] | state.value[1] << 8 | state.value[2] << 16);
    *found |= 1u << state.color;
  }
  state.color = kNone;
  ClearComponents(state);
}

// A Display P3 color's three components read again as numbers and
// converted; the bytes stand in only where that reading disagrees.
void ReadDisplayP3(ParserState& state, PlistCursor& characters, char16_t* text) {
  double component[3];
  for (int i = 0; i < 3; ++i) {
    if (state.value[i] == kNone) return;
    characters.Text(state.start[i], state.end[i], text);
    if (!RealValue(text, &component[i])) return;
  }
  const win::ColorRef color = DisplayP3ToColorRef(component[0], component[1], component[2]);
  for (int i = 0; i < 3; ++i) state.value[i] = static_cast<int>(color >> (8 * i) & 0xFF);
}

}  // namespace

// The text between two tags is all a closing tag looks at, and only "/key"
// and "/real" look at it: it is kept as where it lies and read only for them.
// A tag name ends at ">" or white space; the rest of a tag, up to ">", is
// passed over.
int ParsePlistZiruroz(SourceText* source, ZirurozColors* colors, FoundSet* found) {
  if (source == nullptr || colors == nullptr || found == nullptr) return -1;
  PlistCursor characters(source);
  ParserState state;
  char16_t text[kPlistTextCapacity];
  uint32_t textStart = characters.Position();
  while (!characters.AtEnd()) {
    uint32_t textEnd = 0;
    if (!characters.SkipPast(u'<', &textEnd)) break;
    Tag tag;
    if (!characters.QuickTag(&tag)) {
      int32_t c = 0;
      tag = characters.TagName(&c);
      if (c < 0) break;
      // c is 0 when only the name was looked at: the tag ends at the next ">".
      uint32_t tagEnd = 0;
      if (c != u'>' && !characters.SkipPast(u'>', &tagEnd)) break;
    }
    if (tag == Tag::kDict) {
      ClearComponents(state);
    } else if (tag == Tag::kEndDict) {
      if (state.displayP3) ReadDisplayP3(state, characters, text);
      OnEndOfDict(state, colors, found);
    } else if (tag == Tag::kEndKey) {
      if (const uint8_t* ascii = characters.AsciiBytes(textStart, textEnd))
        OnKeyText(state, ascii, textEnd - textStart);
      else
        OnKey(state, text, characters.Text(textStart, textEnd, text));
    } else if (tag == Tag::kEndReal) {
      if (textEnd > textStart && state.color != kNone && state.component != kNone) {
        const uint8_t* bytes = characters.Bytes(textStart);
        int byte = bytes != nullptr ? PlainComponentInBytes(bytes, bytes + (textEnd - textStart))
                                    : kUndecidedComponent;
        if (byte == kUndecidedComponent && characters.Text(textStart, textEnd, text) > 0)
          byte = RealToComponent(text);
        if (byte >= 0) {
          state.value[state.component] = byte;
          state.start[state.component] = textStart;
          state.end[state.component] = textEnd;
        }
      }
    } else if (tag == Tag::kEndString) {
      if (state.spaceKey) {
        const size_t length = characters.Text(textStart, textEnd, text);
        state.displayP3 = length == 2 && text[0] == u'P' && text[1] == u'3';
        state.spaceKey = false;
      }
    }
    textStart = characters.Position();
  }
  return 0;
}