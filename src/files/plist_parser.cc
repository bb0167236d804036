#include "files/plist_parser.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "base/processor.h"
#include "base/text.h"
#include "color/color_value.h"
#include "files/plist_cursor.h"
#include "files/plist_reals.h"

#if TINCTOR_WIDE_VECTORS
#include <immintrin.h>
#endif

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
  // A bit for each component whose text is a plain decimal of bytes, as
  // QuickComponent takes it.
  unsigned plain = 0;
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

// The eight bytes at `at`, the first lowest.
uint64_t Word(const uint8_t* at) {
  uint64_t word;
  std::memcpy(&word, at, 8);
  return word;
}

// Eight characters of text as Word reads them.
constexpr uint64_t WordOf(std::string_view text) {
  uint64_t word = 0;
  for (size_t i = 0; i < 8; ++i) word |= uint64_t{static_cast<uint8_t>(text[i])} << (8 * i);
  return word;
}

// The keys OnExactKey knows, each by the first and the last eight bytes of
// its spelling (some bytes left out by the masks), and what it does.
struct ExactKey {
  uint64_t first, firstMask, last, lastMask;
  uint32_t length;
  int component;  // stored unless an ANSI color key
  bool space;     // "Color Space"
  bool ansi;      // "Ansi N Color": N in the bytes the masks leave out
};

constexpr ExactKey MakeExactKey(std::string_view text, int component, bool space = false) {
  ExactKey made{WordOf(text.substr(0, 8)),
                ~uint64_t{0},
                WordOf(text.substr(text.size() - 8)),
                ~uint64_t{0},
                static_cast<uint32_t>(text.size()),
                component,
                space,
                false};
  if (text.starts_with("Ansi ")) {
    // "Ansi " and " Color"; the one or two digits between are read apart.
    made.firstMask = 0xFFFFFFFFFFu;
    made.first &= made.firstMask;
    made.lastMask = ~uint64_t{0xFFFF};
    made.last &= made.lastMask;
    made.ansi = true;
  }
  return made;
}

// A key's place in the table of exact keys: its length from 11 to 15, and a
// bit of its first letter that tells apart the two keys of one length.
constexpr uint32_t ExactKeySlot(uint32_t length, uint8_t first) {
  return (length - 11) * 2 + ((first >> 1) & 1);
}

struct ExactKeys {
  ExactKey slot[10];
  bool placed;  // no two keys share a slot
};

constexpr ExactKeys kExactKeys = [] {
  ExactKeys made{};
  for (ExactKey& free : made.slot) free = ExactKey{1, 0, 1, 0, 0, kNone, false, false};
  made.placed = true;
  for (const ExactKey& key :
       {MakeExactKey("Color Space", kNone, true), MakeExactKey("Ansi 1 Color", kNone),
        MakeExactKey("Ansi 10 Color", kNone), MakeExactKey("Red Component", 0),
        MakeExactKey("Blue Component", 2), MakeExactKey("Green Component", 1),
        MakeExactKey("Alpha Component", kNone)}) {
    ExactKey& slot = made.slot[ExactKeySlot(key.length, static_cast<uint8_t>(key.first))];
    if (slot.length != 0) made.placed = false;
    slot = key;
  }
  return made;
}();
static_assert(kExactKeys.placed, "two exact keys share a slot");

// A key's bytes spelt exactly as writers spell the keys that matter (most
// keys of most files): acted on as OnKeyText acts on them, by a compare of
// the first and the last eight bytes; false (nothing done) for any other
// text, which OnKeyText then reads. Reads only the `length` bytes at `text`.
// A table rather than a choice by length: in a dictionary whose keys come
// in any order a jump by length is hard to foresee.
[[gnu::always_inline]] inline bool OnExactKey(ParserState& state, const uint8_t* text,
                                              uint32_t length, const int* byAnsiNumber) {
  if constexpr (std::endian::native != std::endian::little) return false;
  if (length - 11 > 4) return false;
  const ExactKey& key = kExactKeys.slot[ExactKeySlot(length, text[0])];
  const uint64_t first = Word(text), last = Word(text + length - 8);
  if (((first & key.firstMask) ^ key.first) != 0 || ((last & key.lastMask) ^ key.last) != 0)
    return false;
  if (key.ansi) {
    // N from 0 to 15 without a leading zero.
    const unsigned high = text[5] - unsigned{'0'}, low = text[6] - unsigned{'0'};
    unsigned number = high;
    if (length == 13) {
      if (high != 1 || low > 5) return false;
      number = 10 + low;
    } else if (high > 9) {
      return false;
    }
    const int index = byAnsiNumber[number];
    if (index == kNone) return false;
    state.color = index;
  } else {
    state.component = key.component;
  }
  state.spaceKey = key.space;
  return true;
}

// Whether the `length` bytes at `text` are ASCII without NUL, each its own
// character; the bytes up to the next multiple of eight after them must be
// readable.
bool PlainAscii(const uint8_t* text, uint32_t length) {
  constexpr uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
  for (uint32_t i = 0; i < length; i += 8) {
    uint64_t word = Word(text + i);
    if (length - i < 8) {
      // The bytes past the text count as blanks.
      const uint64_t kept = (uint64_t{1} << (8 * (length - i))) - 1;
      word = (word & kept) | (0x2020202020202020u & ~kept);
    }
    if (((word | ((word - kOnes) & ~word)) & kHighs) != 0) return false;
  }
  return true;
}

// A real's text in a byte encoding when its key named a component of a
// color.
void OnReal(ParserState& state, PlistCursor& characters, uint32_t start, uint32_t end,
            char16_t* text) {
  if (end <= start || state.color == kNone || state.component == kNone) return;
  const uint8_t* bytes = characters.Bytes(start);
  int byte =
      bytes != nullptr ? PlainComponentInBytes(bytes, bytes + (end - start)) : kUndecidedComponent;
  if (byte == kUndecidedComponent && characters.Text(start, end, text) > 0)
    byte = RealToComponent(text);
  if (byte >= 0) {
    state.value[state.component] = byte;
    state.start[state.component] = start;
    state.end[state.component] = end;
    state.plain &= ~(1u << state.component);
  }
}

// A key's text between `start` and `end`.
void OnKeyAt(ParserState& state, PlistCursor& characters, uint32_t start, uint32_t end,
             char16_t* text) {
  if (const uint8_t* ascii = characters.AsciiBytes(start, end)) {
    if (!OnExactKey(state, ascii, end - start, TheColorKeys().byAnsiNumber))
      OnKeyText(state, ascii, end - start);
  } else {
    OnKey(state, text, characters.Text(start, end, text));
  }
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

// Acts on a tag the general way: `tag` read by the cursor, which stands
// behind it; the text before it ran from `textStart` to `textEnd`.
void OnTag(Tag tag, ParserState& state, PlistCursor& characters, uint32_t textStart,
           uint32_t textEnd, char16_t* text, ZirurozColors* colors, FoundSet* found) {
  if (tag == Tag::kDict) {
    ClearComponents(state);
  } else if (tag == Tag::kEndDict) {
    if (state.displayP3) ReadDisplayP3(state, characters, text);
    OnEndOfDict(state, colors, found);
  } else if (tag == Tag::kEndKey) {
    OnKeyAt(state, characters, textStart, textEnd, text);
  } else if (tag == Tag::kEndReal) {
    OnReal(state, characters, textStart, textEnd, text);
  } else if (tag == Tag::kEndString) {
    if (state.spaceKey) {
      const size_t length = characters.Text(textStart, textEnd, text);
      state.displayP3 = length == 2 && text[0] == u'P' && text[1] == u'3';
      state.spaceKey = false;
    }
  }
}

// Reads the tag whose "<" lies at `textEnd`, the cursor just behind it, and
// acts on it; false when the text ends inside it.
bool ReadTag(ParserState& state, PlistCursor& characters, uint32_t textStart, uint32_t textEnd,
             char16_t* text, ZirurozColors* colors, FoundSet* found) {
  Tag tag;
  if (!characters.QuickTag(&tag)) {
    int32_t c = 0;
    tag = characters.TagName(&c);
    if (c < 0) return false;
    // c is 0 when only the name was looked at: the tag ends at the next ">".
    uint32_t tagEnd = 0;
    if (c != u'>' && !characters.SkipPast(u'>', &tagEnd)) return false;
  }
  OnTag(tag, state, characters, textStart, textEnd, text, colors, found);
  return true;
}

// The general reading, for every encoding, from the cursor's position on;
// the text before it began at `textStart`.
void ReadAll(ParserState& state, PlistCursor& characters, uint32_t textStart, char16_t* text,
             ZirurozColors* colors, FoundSet* found) {
  while (!characters.AtEnd()) {
    uint32_t textEnd = 0;
    if (!characters.SkipPast(u'<', &textEnd)) break;
    if (!ReadTag(state, characters, textStart, textEnd, text, colors, found)) break;
    textStart = characters.Position();
  }
}

// What the parse reads from and writes to, for the cases the quick reading
// leaves to the general one.
struct Reading {
  SourceText* source;
  char16_t* text;  // kPlistTextCapacity characters
  ZirurozColors* colors;
  FoundSet* found;
};

// Those cases, each with a cursor of its own over the source: they are rare,
// and the quick reading keeps its position where the compiler can hold it.
[[gnu::noinline]] void KeyIn(const Reading& reading, ParserState& state, uint32_t start,
                             uint32_t end) {
  PlistCursor characters(reading.source);
  OnKeyAt(state, characters, start, end, reading.text);
}

[[gnu::noinline]] void RealIn(const Reading& reading, ParserState& state, uint32_t start,
                              uint32_t end) {
  PlistCursor characters(reading.source);
  OnReal(state, characters, start, end, reading.text);
}

[[gnu::noinline]] void TagIn(const Reading& reading, Tag tag, ParserState& state,
                             uint32_t textStart, uint32_t textEnd) {
  PlistCursor characters(reading.source);
  OnTag(tag, state, characters, textStart, textEnd, reading.text, reading.colors, reading.found);
}

// Reads the tag whose "<" lies at `at` the general way; where the reading
// goes on, or 0 when the text ends inside the tag.
[[gnu::noinline]] uint32_t OtherTagIn(const Reading& reading, ParserState& state,
                                      uint32_t textStart, uint32_t at) {
  reading.source->position = at + (reading.source->encoding == Utf16Le ? 2 : 1);
  PlistCursor characters(reading.source);
  if (!ReadTag(state, characters, textStart, at, reading.text, reading.colors, reading.found))
    return 0;
  return characters.Position();
}

[[gnu::noinline]] void ReadRest(const Reading& reading, ParserState& state, uint32_t textStart,
                                uint32_t at) {
  reading.source->position = at;
  PlistCursor characters(reading.source);
  ReadAll(state, characters, textStart, reading.text, reading.colors, reading.found);
}

// The tags the parser acts on and the three it passes over most, as the
// eight bytes after "<" begin with them.
struct QuickTagWord {
  uint64_t bytes;
  uint64_t mask;
};

constexpr QuickTagWord QuickWord(std::string_view name) {
  QuickTagWord made{0, 0};
  for (size_t i = 0; i < name.size(); ++i) {
    made.bytes |= uint64_t{static_cast<uint8_t>(name[i])} << (8 * i);
    made.mask |= uint64_t{0xFF} << (8 * i);
  }
  return made;
}

bool Is(uint64_t word, QuickTagWord tag) { return (word & tag.mask) == tag.bytes; }

// The places are written one by one: GCC would gather the six of a word
// into a vector, lane by lane, which costs more than it saves.
#if defined(__GNUC__) && !defined(__clang__)
#define TINCTOR_SCALAR_STORES __attribute__((optimize("no-tree-slp-vectorize")))
#else
#define TINCTOR_SCALAR_STORES
#endif

// The places of "<" in the bytes, a stretch at a time, written out in
// order: the reading takes them one after the other, and only the end of a
// stretch, not that of every word of 64 bytes, is a branch it cannot
// foresee. Only places with at least eight bytes after the "<" are listed;
// the last few bytes are the general reading's.
//
// In UTF-16 little-endian (`kWide`) the places are those of the unit "<"
// on the units' grid that `from` is on, each with sixteen bytes after it.
template <bool kWide>
class Openings {
 public:
  Openings(const uint8_t* data, uint32_t size, uint32_t from)
      : data_(data), limit_(size > kAfter ? size - kAfter : 0), scan_(from) {}

  // Places from here on are not listed.
  uint32_t Limit() const { return limit_; }

  // The places listed by the last Fill, in order.
  const uint32_t* Places() const { return places_; }

  // The next stretch begins at `position` or later.
  void ScanFrom(uint32_t position) {
    if (scan_ < position) scan_ = position;
  }

  // Lists the places of the next stretch that has any, and gives their
  // count; 0 at the limit.
  uint32_t Fill() {
#if TINCTOR_WIDE_VECTORS
    if (wide_) return FillWide();
#endif
    return FillBaseline();
  }

 private:
  static constexpr uint32_t kStretch = 4096;
  // The bytes that must follow a place: eight after "<", or sixteen after
  // its unit.
  static constexpr uint32_t kAfter = kWide ? 17 : 8;

  // Fill in the instructions of the baseline processor.
  [[gnu::noinline]] TINCTOR_SCALAR_STORES uint32_t FillBaseline() {
    uint32_t count = 0;
    while (scan_ < limit_) {
      const uint32_t end = limit_ - scan_ > kStretch ? scan_ + kStretch : limit_;
      for (uint32_t base = scan_; base < end; base += 64) {
        uint64_t bits = Mask(base, end);
        const uint32_t found = Count(bits);
        // Six written whatever the count (a word of a property list as
        // writers lay it out holds more in less than one case of a hundred);
        // those past the count are overwritten or never read. The top bit
        // keeps the count of zeros defined when none is left.
        uint32_t* const out = places_ + count;
        auto write = [&](uint32_t k) {
          out[k] = base + static_cast<uint32_t>(std::countr_zero(bits | kTop));
          bits &= bits - 1;
        };
        // Spelt out: a loop of six steps is not unrolled by every compiler.
        write(0), write(1), write(2), write(3), write(4), write(5);
        for (uint32_t k = 6; k < found; ++k) {
          out[k] = base + static_cast<uint32_t>(std::countr_zero(bits));
          bits &= bits - 1;
        }
        count += found;
      }
      scan_ = end;
      if (count != 0) return count;
    }
    return 0;
  }

#if TINCTOR_WIDE_VECTORS
  // Fill with 256-bit compares and the bit instructions: half the work of
  // the baseline's for each 64 bytes, which is most of what the parse of a
  // common file costs.
  [[gnu::noinline]] TINCTOR_WIDE_TARGET TINCTOR_SCALAR_STORES uint32_t FillWide() {
    uint32_t count = 0;
    while (scan_ < limit_) {
      const uint32_t end = limit_ - scan_ > kStretch ? scan_ + kStretch : limit_;
      uint32_t base = scan_;
      for (; end - base >= 64; base += 64) {
        const uint8_t* const at = data_ + base;
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32));
        uint64_t bits;
        if constexpr (!kWide) {
          const __m256i wanted = _mm256_set1_epi8('<');
          bits =
              uint64_t{
                  static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, wanted)))} |
              uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, wanted)))}
                  << 32;
        } else {
          const __m256i wanted = _mm256_set1_epi16(u'<');
          bits = (uint64_t{static_cast<uint32_t>(
                      _mm256_movemask_epi8(_mm256_cmpeq_epi16(low, wanted)))} |
                  uint64_t{
                      static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi16(high, wanted)))}
                      << 32) &
                 0x5555555555555555u;
        }
        const auto found = static_cast<uint32_t>(__builtin_popcountll(bits));
        uint32_t* const out = places_ + count;
        // As the baseline does, by a helper of this target (a lambda would
        // be compiled for the baseline).
        Write(out, 0, base, bits), Write(out, 1, base, bits), Write(out, 2, base, bits);
        Write(out, 3, base, bits), Write(out, 4, base, bits), Write(out, 5, base, bits);
        for (uint32_t k = 6; k < found; ++k) Write(out, k, base, bits);
        count += found;
      }
      if (base < end) {
        // The last few bytes before the limit, as the baseline reads them.
        uint64_t bits = Mask(base, end);
        for (; bits != 0; bits &= bits - 1)
          places_[count++] = base + static_cast<uint32_t>(std::countr_zero(bits));
      }
      scan_ = end;
      if (count != 0) return count;
    }
    return 0;
  }

  // Writes the place of the lowest bit of `bits` to `out[k]` and clears the
  // bit; with no bit left, a value that only the slots past the count get.
  [[gnu::always_inline]] static TINCTOR_WIDE_TARGET void Write(uint32_t* out, uint32_t k,
                                                               uint32_t base, uint64_t& bits) {
#if defined(__x86_64__)
    out[k] = base + static_cast<uint32_t>(_tzcnt_u64(bits));
#else
    out[k] = base + static_cast<uint32_t>(std::countr_zero(bits | kTop));
#endif
    bits &= bits - 1;
  }
#endif

  // A bit for each place from `base` to `end`, at its offset from `base`.
  uint64_t Mask(uint32_t base, uint32_t end) const {
    const uint8_t* const at = data_ + base;
    if constexpr (!kWide) {
      return end - base >= 64 ? PlistCursor::OpeningMask64(at)
                              : PlistCursor::OpeningMask(at, end - base);
    } else {
#if defined(__SSE2__)
      if (end - base >= 64) {
        const __m128i wanted = _mm_set1_epi16(u'<');
        auto bits = [&](int i) {
          const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i));
          return uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi16(block, wanted)))}
                 << i;
        };
        // Both bytes of a unit are marked: the first one is kept.
        return (bits(0) | bits(16) | bits(32) | bits(48)) & 0x5555555555555555u;
      }
#endif
      uint64_t bits = 0;
      for (uint32_t i = 0; i < 64 && end - base > i; i += 2)
        bits |= uint64_t{at[i] == '<' && at[i + 1] == 0} << i;
      return bits;
    }
  }

  // The bits set in `bits`, by sums of neighbours: without an instruction
  // for it on every machine the module runs on, the library's count is a
  // call.
  static uint32_t Count(uint64_t bits) {
    bits -= (bits >> 1) & 0x5555555555555555u;
    bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<uint32_t>((bits * 0x0101010101010101u) >> 56);
  }

  static constexpr uint64_t kTop = uint64_t{1} << 63;
  const uint8_t* data_;
  uint32_t limit_;
  uint32_t scan_;  // where the next stretch begins
  // Whether Fill may take its wide form.
  bool wide_ = processor::HasWideVectors();
  uint32_t places_[kStretch + 6];
};

// What the quick reading does at the end of each tag it acts on, the text
// before it from `start` to the "<" at `end` (eight bytes readable after it).
[[gnu::always_inline]] inline void KeyBytes(const Reading& reading, const uint8_t* data,
                                            ParserState& state, uint32_t start, uint32_t end,
                                            const int* byAnsiNumber) {
  const uint8_t* const text = data + start;
  const uint32_t length = end - start;
  if (OnExactKey(state, text, length, byAnsiNumber)) return;
  // A key of plain ASCII is its bytes, as the general reading takes it.
  if (length <= 32 && PlainAscii(text, length))
    OnKeyText(state, text, length);
  else
    KeyIn(reading, state, start, end);
}

[[gnu::always_inline]] inline void RealBytes(const Reading& reading, const uint8_t* data,
                                             ParserState& state, uint32_t start, uint32_t end) {
  if (end <= start || state.color == kNone || state.component == kNone) return;
  const int byte = QuickComponent(data + start, end - start);
  if (byte < 0) {
    RealIn(reading, state, start, end);
    return;
  }
  state.value[state.component] = byte;
  state.start[state.component] = start;
  state.end[state.component] = end;
  state.plain |= 1u << state.component;
}

// The value of a color space: "P3" or another name of plain ASCII.
[[gnu::always_inline]] inline void StringBytes(const Reading& reading, const uint8_t* data,
                                               ParserState& state, uint32_t start, uint32_t end) {
  if (!state.spaceKey) return;  // only a color space's value counts
  const uint8_t* const text = data + start;
  const uint32_t length = end - start;
  if (length == 2) {
    state.displayP3 = text[0] == 'P' && text[1] == '3';
    state.spaceKey = false;
  } else if (length <= 32 && PlainAscii(text, length)) {
    state.displayP3 = state.spaceKey = false;
  } else {
    TagIn(reading, Tag::kEndString, state, start, end);
  }
}

[[gnu::always_inline]] inline void EndOfDictBytes(const Reading& reading, const uint8_t* data,
                                                  ParserState& state, uint32_t start,
                                                  uint32_t end) {
  if (state.displayP3 && state.color != kNone) {
    if (state.value[0] == kNone || state.value[1] == kNone || state.value[2] == kNone ||
        state.plain != 7) {
      TagIn(reading, Tag::kEndDict, state, start, end);
      return;
    }
    // Plain decimals: their values straight from the bytes, the one
    // rounding of the number that RealValue gives too.
    double component[3];
    for (int i = 0; i < 3; ++i) {
      const auto* text = reinterpret_cast<const char*>(data);
      std::from_chars(text + state.start[i], text + state.end[i], component[i]);
    }
    const win::ColorRef color = DisplayP3ToColorRef(component[0], component[1], component[2]);
    for (int i = 0; i < 3; ++i) state.value[i] = static_cast<int>(color >> (8 * i) & 0xFF);
  }
  OnEndOfDict(state, reading.colors, reading.found);
}

// The byte encodings (the common case): the places of "<" found 64 bytes at
// a time, and each tag that is one of the eight a property list is made of
// told by a compare of the word after its "<"; an element's opening tag and
// its closing one straight after it read as a pair; keys spelt as writers
// spell them and reals in the forms they write taken in place. Anything
// else (other tags, other spellings, other numbers, the last few bytes) goes
// to the general reading, so the result is the same.
void ReadBytes(const Reading& reading, ParserState& state) {
  static constexpr QuickTagWord kKey = QuickWord("key>"), kEndKey = QuickWord("/key>"),
                                kReal = QuickWord("real>"), kEndReal = QuickWord("/real>"),
                                kDict = QuickWord("dict>"), kEndDict = QuickWord("/dict>"),
                                kString = QuickWord("string>"), kEndString = QuickWord("/string>");
  SourceText* const source = reading.source;
  const uint8_t* const data = source->data;
  const uint32_t size = source->size;
  uint32_t textStart = source->position;
  if (textStart >= size) return;
  const int* const byAnsiNumber = TheColorKeys().byAnsiNumber;
  Openings<false> openings(data, size, textStart);
  // The places listed, those from `next` to `count` not taken yet.
  const uint32_t* const places = openings.Places();
  uint32_t next = 0, count = 0;
  auto take = [&](uint32_t* at) {
    if (next == count) {
      next = 0;
      count = openings.Fill();
      if (count == 0) return false;
    }
    *at = places[next++];
    return true;
  };
  // The next place when it is listed already, not taken.
  auto peek = [&](uint32_t* at) {
    if (next == count) return false;
    *at = places[next];
    return true;
  };
  auto after = [data](uint32_t at) { return Word(data + at + 1); };
  // Called at a "<dict>" where no color is named. Such a dictionary (most
  // entries of a file name other colors than the sixteen) changes nothing
  // the parse finds unless a key inside names a color: its reals count for
  // no color, and its end leaves the state as its beginning found it. When
  // each tag up to its first "</dict>" is one of the eight and no key can be
  // a color key (those begin with "ansi" in any case, in ASCII), reading goes
  // on at that "</dict>".
  auto passOverDictionary = [&]() {
    for (uint32_t i = next; i < count; ++i) {
      const uint64_t tag = after(places[i]);
      if (Is(tag, kEndDict)) {
        next = i;
        return;
      }
      if (Is(tag, kKey)) {
        if (i + 1 == count || !Is(after(places[i + 1]), kEndKey)) return;
        constexpr uint32_t kAnsi = 'a' | 'n' << 8 | 's' << 16 | 'i' << 24;
        if ((static_cast<uint32_t>(Word(data + places[i] + 5)) | 0x20202020u) == kAnsi) return;
        ++i;
      } else if (!Is(tag, kReal) && !Is(tag, kEndReal) && !Is(tag, kString) &&
                 !Is(tag, kEndString) && !Is(tag, kDict)) {
        return;
      }
    }
  };
  uint32_t at = 0, close = 0;
  uint64_t word = 0;
  // Whether `at` and `word` hold a tag not read yet.
  bool held = false;
  for (;;) {
    if (!held) {
      if (!take(&at)) break;
      word = after(at);
    }
    held = false;
    if (Is(word, kKey)) {
      textStart = at + 5;
      if (!peek(&close) || !Is(after(close), kEndKey)) continue;
      ++next;
      KeyBytes(reading, data, state, textStart, close, byAnsiNumber);
      textStart = close + 6;
      // Mostly a real follows a key: read here, where it is the likely
      // case, rather than where a key and a value take turns.
      if (!take(&at)) break;
      word = after(at);
      if (Is(word, kReal) && peek(&close) && Is(after(close), kEndReal)) {
        ++next;
        RealBytes(reading, data, state, at + 6, close);
        textStart = close + 7;
      } else {
        held = true;
      }
      continue;
    }
    if (Is(word, kEndDict)) {
      EndOfDictBytes(reading, data, state, textStart, at);
      textStart = at + 7;
      // Mostly the next color's key and its dictionary follow: read here,
      // where a color key is the likely case.
      if (!take(&at)) break;
      word = after(at);
      held = true;
      if (!Is(word, kKey) || !peek(&close) || !Is(after(close), kEndKey)) continue;
      ++next;
      KeyBytes(reading, data, state, at + 5, close, byAnsiNumber);
      textStart = close + 6;
      if (!take(&at)) break;
      word = after(at);
      if (Is(word, kDict)) {
        ClearComponents(state);
        textStart = at + 6;
        held = false;
        // An entry for another color than the sixteen.
        if (state.color == kNone) passOverDictionary();
      }
      continue;
    }
    if (Is(word, kReal)) {
      textStart = at + 6;
      if (peek(&close) && Is(after(close), kEndReal)) {
        ++next;
        RealBytes(reading, data, state, textStart, close);
        textStart = close + 7;
      }
      continue;
    }
    if (Is(word, kDict)) {
      ClearComponents(state);
      textStart = at + 6;
      continue;
    }
    if (Is(word, kString)) {
      textStart = at + 8;
      if (peek(&close) && Is(after(close), kEndString)) {
        ++next;
        StringBytes(reading, data, state, textStart, close);
        textStart = close + 9;
      }
      continue;
    }
    // Closing tags whose opening one was not straight before them.
    if (Is(word, kEndKey)) {
      KeyBytes(reading, data, state, textStart, at, byAnsiNumber);
      textStart = at + 6;
      continue;
    }
    if (Is(word, kEndReal)) {
      RealBytes(reading, data, state, textStart, at);
      textStart = at + 7;
      continue;
    }
    if (Is(word, kEndString)) {
      StringBytes(reading, data, state, textStart, at);
      textStart = at + 9;
      continue;
    }
    // A name that begins as none of "dict", "/dict", "/key", "/real" and
    // "/string" begins (such as "/plist") is none the parser acts on: the
    // tag ends at the next ">", as the general reading finds it.
    uint32_t tagEnd = 0;
    const uint8_t first = data[at + 1], second = data[at + 2];
    if (first != 'd' &&
        (first != '/' || (second != 'd' && second != 'k' && second != 'r' && second != 's'))) {
      const void* end = std::memchr(data + at + 1, '>', size - at - 1);
      if (end == nullptr) {
        source->position = size;
        return;
      }
      tagEnd = static_cast<uint32_t>(static_cast<const uint8_t*>(end) - data) + 1;
    } else {
      tagEnd = OtherTagIn(reading, state, textStart, at);
      if (tagEnd == 0) return;
    }
    textStart = tagEnd;
    // The general reading may have passed more "<" inside the tag.
    while (next < count && places[next] < tagEnd) ++next;
    if (next == count) openings.ScanFrom(tagEnd);
  }
  // No "<" is left before the limit but those read.
  ReadRest(reading, state, textStart, std::max(textStart, openings.Limit()));
}

// A tag's name and ">" as UTF-16 units, in the sixteen bytes after the
// unit "<" (two words).
struct WideTagWords {
  uint64_t bytes[2];
  uint64_t mask[2];
};

constexpr WideTagWords WideWords(std::string_view name) {
  WideTagWords made{{0, 0}, {0, 0}};
  for (size_t i = 0; i < name.size(); ++i) {
    made.bytes[i / 4] |= uint64_t{static_cast<uint8_t>(name[i])} << (16 * (i % 4));
    made.mask[i / 4] |= uint64_t{0xFFFF} << (16 * (i % 4));
  }
  return made;
}

bool Is(const uint64_t (&words)[2], const WideTagWords& tag) {
  return (((words[0] & tag.mask[0]) ^ tag.bytes[0]) | ((words[1] & tag.mask[1]) ^ tag.bytes[1])) ==
         0;
}

// The units from `start` to `end` in UTF-16 little-endian as bytes in
// `narrow` (with `capacity` bytes and eight more), when there are at most
// `capacity` of them and each is ASCII other than NUL: then each is the
// character the general reading takes and the byte path's reading of them
// is the same. Reads up to fourteen bytes past `end`.
bool NarrowUnits(const uint8_t* data, uint32_t start, uint32_t end, uint8_t* narrow,
                 uint32_t capacity) {
  const uint32_t count = (end - start) / 2;
  if (count > capacity) return false;
#if defined(__SSE2__)
  // Eight units at a time, packed to bytes by one instruction.
  const __m128i zero = _mm_setzero_si128(), ascii = _mm_set1_epi16(0x7F);
  __m128i wrong = zero;
  for (uint32_t i = 0; i < count; i += 8) {
    __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + start + 2 * i));
    if (count - i < 8) {
      // The units past the text count as blanks.
      const __m128i kept = _mm_cmplt_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7),
                                           _mm_set1_epi16(static_cast<int16_t>(count - i)));
      units = _mm_or_si128(_mm_and_si128(kept, units), _mm_andnot_si128(kept, _mm_set1_epi16(' ')));
    }
    // A unit above 0x7F, or a NUL.
    wrong = _mm_or_si128(wrong,
                         _mm_or_si128(_mm_subs_epu16(units, ascii), _mm_cmpeq_epi16(units, zero)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(narrow + i), _mm_packus_epi16(units, units));
  }
  return _mm_movemask_epi8(_mm_cmpeq_epi8(wrong, zero)) == 0xFFFF;
#else
  constexpr uint64_t kOnes = 0x0001000100010001u, kHighs = 0x8000800080008000u;
  uint64_t wrong = 0;
  for (uint32_t i = 0; i < count; i += 4) {
    uint64_t word = Word(data + start + 2 * i);
    if (count - i < 4) {
      // The units past the text count as blanks.
      const uint64_t kept = (uint64_t{1} << (16 * (count - i))) - 1;
      word = (word & kept) | (0x0020002000200020u & ~kept);
    }
    // A unit above 0x7F, or a NUL (the borrow of a 0 marks it).
    wrong |= (word & 0xFF80FF80FF80FF80u) | ((word - kOnes) & ~word & kHighs);
    // The low bytes of the four units side by side.
    word |= word >> 8;
    word &= 0x0000FFFF0000FFFFu;
    word |= word >> 16;
    const auto four = static_cast<uint32_t>(word);
    std::memcpy(narrow + i, &four, 4);
  }
  return wrong == 0;
#endif
}

// UTF-16 little-endian as ReadBytes reads the byte encodings: the places of
// the unit "<" listed, the tags told by their units, keys and reals of ASCII
// read as bytes by the byte path's readings; anything else (other tags,
// other characters, Display P3 colors, the last few bytes) goes to the
// general reading, so the result is the same.
[[gnu::noinline]] void ReadWide(const Reading& reading, ParserState& state) {
  static constexpr WideTagWords kKey = WideWords("key>"), kEndKey = WideWords("/key>"),
                                kReal = WideWords("real>"), kEndReal = WideWords("/real>"),
                                kDict = WideWords("dict>"), kEndDict = WideWords("/dict>"),
                                kString = WideWords("string>"), kEndString = WideWords("/string>");
  // Keys longer than the keys that matter are passed the general way; a
  // real is read in place up to the longest QuickComponent takes.
  constexpr uint32_t kNarrowKey = 32, kNarrowReal = 26;
  SourceText* const source = reading.source;
  const uint8_t* const data = source->data;
  const uint32_t size = source->size;
  uint32_t textStart = source->position;
  if (textStart >= size) return;
  const int* const byAnsiNumber = TheColorKeys().byAnsiNumber;
  Openings<true> openings(data, size, textStart);
  const uint32_t* const places = openings.Places();
  uint32_t next = 0, count = 0;
  auto take = [&](uint32_t* at) {
    if (next == count) {
      next = 0;
      count = openings.Fill();
      if (count == 0) return false;
    }
    *at = places[next++];
    return true;
  };
  auto peek = [&](uint32_t* at) {
    if (next == count) return false;
    *at = places[next];
    return true;
  };
  auto after = [data](uint32_t at, uint64_t(&words)[2]) {
    words[0] = Word(data + at + 2);
    words[1] = Word(data + at + 10);
  };
  uint8_t narrow[kNarrowKey + 8] = {};
  auto key = [&](uint32_t start, uint32_t end) {
    const uint32_t length = (end - start) / 2;
    if (!NarrowUnits(data, start, end, narrow, kNarrowKey))
      KeyIn(reading, state, start, end);
    else if (!OnExactKey(state, narrow, length, byAnsiNumber))
      OnKeyText(state, narrow, length);
  };
  auto real = [&](uint32_t start, uint32_t end) {
    if (end <= start || state.color == kNone || state.component == kNone) return;
    int byte = kUndecidedComponent;
    if (NarrowUnits(data, start, end, narrow, kNarrowReal)) {
      // No digit after the number, as the closing tag's "<" in the bytes.
      std::memset(narrow + (end - start) / 2, '<', 8);
      byte = QuickComponent(narrow, (end - start) / 2);
    }
    if (byte < 0) {
      RealIn(reading, state, start, end);
      return;
    }
    state.value[state.component] = byte;
    state.start[state.component] = start;
    state.end[state.component] = end;
    state.plain &= ~(1u << state.component);  // not bytes of the source
  };
  auto string = [&](uint32_t start, uint32_t end) {
    // The value of a color space: "P3" is two units, as the general reading
    // compares them.
    if (!state.spaceKey) return;
    state.displayP3 = end - start == 4 && Word(data + start) << 32 == uint64_t{u'P' | u'3' << 16}
                                                                          << 32;
    state.spaceKey = false;
  };
  auto endOfDict = [&](uint32_t start, uint32_t end) {
    if (state.displayP3)
      TagIn(reading, Tag::kEndDict, state, start, end);
    else
      OnEndOfDict(state, reading.colors, reading.found);
  };
  // As the byte reading passes over a dictionary for another color than
  // the sixteen.
  auto passOverDictionary = [&]() {
    uint64_t tag[2];
    for (uint32_t i = next; i < count; ++i) {
      after(places[i], tag);
      if (Is(tag, kEndDict)) {
        next = i;
        return;
      }
      if (Is(tag, kKey)) {
        if (i + 1 == count || (after(places[i + 1], tag), !Is(tag, kEndKey))) return;
        constexpr uint64_t kAnsi =
            'a' | uint64_t{'n'} << 16 | uint64_t{'s'} << 32 | uint64_t{'i'} << 48;
        if ((Word(data + places[i] + 10) | 0x0020002000200020u) == kAnsi) return;
        ++i;
      } else if (!Is(tag, kReal) && !Is(tag, kEndReal) && !Is(tag, kString) &&
                 !Is(tag, kEndString) && !Is(tag, kDict)) {
        return;
      }
    }
  };
  uint32_t at = 0, close = 0;
  uint64_t words[2];
  while (take(&at)) {
    after(at, words);
    if (Is(words, kKey)) {
      textStart = at + 10;
      if (peek(&close) && (after(close, words), Is(words, kEndKey))) {
        ++next;
        key(textStart, close);
        textStart = close + 12;
        // An entry for another color than the sixteen, where the byte
        // reading passes over its dictionary.
        if (state.color == kNone && peek(&at) && (after(at, words), Is(words, kDict))) {
          ++next;
          ClearComponents(state);
          textStart = at + 12;
          passOverDictionary();
        }
      }
      continue;
    }
    if (Is(words, kReal)) {
      textStart = at + 12;
      if (peek(&close) && (after(close, words), Is(words, kEndReal))) {
        ++next;
        real(textStart, close);
        textStart = close + 14;
      }
      continue;
    }
    if (Is(words, kDict)) {
      ClearComponents(state);
      textStart = at + 12;
      continue;
    }
    if (Is(words, kEndDict)) {
      endOfDict(textStart, at);
      textStart = at + 14;
      continue;
    }
    if (Is(words, kString)) {
      textStart = at + 16;
      if (peek(&close) && (after(close, words), Is(words, kEndString))) {
        ++next;
        string(textStart, close);
        textStart = close + 18;
      }
      continue;
    }
    // Closing tags whose opening one was not straight before them.
    if (Is(words, kEndKey)) {
      key(textStart, at);
      textStart = at + 12;
      continue;
    }
    if (Is(words, kEndReal)) {
      real(textStart, at);
      textStart = at + 14;
      continue;
    }
    if (Is(words, kEndString)) {
      string(textStart, at);
      textStart = at + 18;
      continue;
    }
    // Any other tag the general way.
    const uint32_t tagEnd = OtherTagIn(reading, state, textStart, at);
    if (tagEnd == 0) return;
    textStart = tagEnd;
    // The general reading may have passed more "<" inside the tag.
    while (next < count && places[next] < tagEnd) ++next;
    if (next == count) openings.ScanFrom(tagEnd);
  }
  // No "<" is left before the limit but those read.
  ReadRest(reading, state, textStart, std::max(textStart, openings.Limit()));
}

}  // namespace

// The text between two tags is all a closing tag looks at, and only "/key"
// and "/real" look at it: it is kept as where it lies and read only for them.
// A tag name ends at ">" or white space; the rest of a tag, up to ">", is
// passed over.
int ParsePlistZiruroz(SourceText* source, ZirurozColors* colors, FoundSet* found) {
  if (source == nullptr || colors == nullptr || found == nullptr) return -1;
  ParserState state;
  char16_t text[kPlistTextCapacity];
  if constexpr (std::endian::native == std::endian::little) {
    if (source->encoding == Utf8 || source->encoding == Ansi) {
      ReadBytes(Reading{source, text, colors, found}, state);
      return 0;
    }
    if (source->encoding == Utf16Le) {
      ReadWide(Reading{source, text, colors, found}, state);
      return 0;
    }
  }
  PlistCursor characters(source);
  ReadAll(state, characters, characters.Position(), text, colors, found);
  return 0;
}
