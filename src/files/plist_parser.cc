#include "files/plist_parser.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <system_error>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/text.h"
#include "color/color_value.h"
#include "input/text_decoding.h"

namespace {

constexpr size_t kTagCapacity = 1024;
constexpr size_t kTextCapacity = 8192;
constexpr int kNone = -1;

// The tag names the parser acts on.
enum class Tag { kOther, kDict, kEndDict, kEndKey, kEndReal, kEndString, kUnsure };

template <typename Char>
bool NameIs(const Char* name, size_t length, std::string_view known) {
  if (length != known.size()) return false;
  for (size_t i = 0; i < length; ++i)
    if (name[i] != static_cast<unsigned char>(known[i])) return false;
  return true;
}

template <typename Char>
Tag Known(const Char* name, size_t length) {
  if (NameIs(name, length, "dict")) return Tag::kDict;
  if (NameIs(name, length, "/dict")) return Tag::kEndDict;
  if (NameIs(name, length, "/key")) return Tag::kEndKey;
  if (NameIs(name, length, "/real")) return Tag::kEndReal;
  if (NameIs(name, length, "/string")) return Tag::kEndString;
  return Tag::kOther;
}

// The characters of the source, read as ReadChar reads them; in the byte
// encodings an ASCII byte is its own character and never part of another
// one, so those are taken straight from the bytes, and a search for "<" or
// ">" runs over the bytes alone. The position lives here while parsing and
// goes back to the source at the end.
class Characters {
 public:
  explicit Characters(SourceText* source)
      : source_(source),
        bytes_(source->encoding == Utf8 || source->encoding == Ansi),
        wide_(source->encoding == Utf16Le),
        data_(source->data),
        size_(source->size),
        position_(source->position) {}
  ~Characters() { source_->position = position_; }

  uint32_t Position() const { return position_; }
  bool AtEnd() const { return position_ >= size_; }

  // The next character, or -1 at the end.
  int32_t Next() {
    if (bytes_ && position_ < size_ && data_[position_] < 0x80) return data_[position_++];
    if (source_->encoding == Utf16Le && size_ - position_ >= 2 && position_ < size_) {
      position_ += 2;
      return data_[position_ - 2] | data_[position_ - 1] << 8;
    }
    source_->position = position_;
    int32_t c = ReadChar(source_);
    position_ = source_->position;
    // An overlong UTF-8 form of an ASCII character is no markup: the
    // searches over the bytes never see it as "<" or ">".
    if (bytes_ && c >= 0 && c < 0x80) c = 0xFFFD;
    return c;
  }

  // Moves behind the next `c`, and gives where it began in `*at`; false at
  // the end (then at the end).
  bool SkipPast(char16_t c, uint32_t* at) {
    if (bytes_) {
      const uint32_t found = c == u'<' ? FindOpening() : FindByte(static_cast<uint8_t>(c));
      if (found == size_) {
        position_ = size_;
        return false;
      }
      *at = found;
      position_ = found + 1;
      return true;
    }
    if (source_->encoding == Utf16Le) {
      // Next takes whole units here, and a unit of `c` is `c` itself: four
      // units at a time, as FindByte takes bytes.
      if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t kOnes = 0x0001000100010001u, kHighs = 0x8000800080008000u;
        const uint64_t pattern = kOnes * c;
        for (; position_ < size_ && size_ - position_ >= 8; position_ += 8) {
          uint64_t word;
          std::memcpy(&word, data_ + position_, 8);
          const uint64_t x = word ^ pattern;
          const uint64_t zeros = (x - kOnes) & ~x & kHighs;
          if (zeros != 0) {
            *at = position_ + static_cast<uint32_t>(std::countr_zero(zeros) / 16 * 2);
            position_ = *at + 2;
            return true;
          }
        }
      }
      for (; position_ < size_ && size_ - position_ >= 2; position_ += 2) {
        if (data_[position_] == c && data_[position_ + 1] == 0) {
          *at = position_;
          position_ += 2;
          return true;
        }
      }
    }
    for (;;) {
      *at = position_;
      int32_t next = Next();
      if (next < 0) return false;
      if (next == c) return true;
    }
  }

  // Reads a tag's name, the characters up to ">" or white space, and says
  // which of the names the parser acts on it is; `*end` is the character
  // that ended it, or -1 at the end. A name is compared by its first
  // kTagCapacity - 1 characters.
  Tag TagName(int32_t* end) {
    if (bytes_) {
      // Only five names matter: look for them where the name begins; the
      // character after one must end the name. A tag ends at its first ">"
      // whatever its name, so the rest is passed over by the caller.
      const Tag tag = PeekKnownName();
      if (tag != Tag::kUnsure) {
        *end = 0;
        return tag;
      }
    }
    char16_t tag[kTagCapacity];
    size_t n = 0;
    int32_t c;
    while ((c = Next()) >= 0 && c != u'>' && !IsWhiteSpace(static_cast<char16_t>(c)))
      if (n < kTagCapacity - 1) tag[n++] = static_cast<char16_t>(c);
    *end = c;
    return Known(tag, n);
  }

  // The tags met most, each a name with ">" straight after it, told apart
  // by one or two words: moves behind the ">" and says which tag it was;
  // false for any other (then moves nothing), which TagName then reads.
  // In the byte encodings and in UTF-16 little-endian.
  bool QuickTag(Tag* tag) {
    if constexpr (std::endian::native != std::endian::little) return false;
    const bool wide = wide_;
    const uint32_t needed = wide ? 16 : 8;
    if (!(bytes_ || wide) || position_ > size_ || size_ - position_ < needed) return false;
    struct Quick {
      uint64_t bytes[2];
      uint64_t mask[2];
      uint32_t length;
      Tag tag;
    };
    // A tag's text as bytes, or as UTF-16 units of two bytes each.
    static constexpr auto quick = [](std::string_view text, Tag tag, size_t unit) {
      Quick made{{0, 0}, {0, 0}, static_cast<uint32_t>(text.size() * unit), tag};
      for (size_t i = 0; i < text.size(); ++i) {
        const size_t at = i * unit * 8;
        made.bytes[at / 64] |= uint64_t{uint8_t(text[i])} << (at % 64);
        made.mask[at / 64] |= uint64_t{0xFF} << (at % 64);
        if (unit == 2) made.mask[at / 64] |= uint64_t{0xFF} << (at % 64 + 8);
      }
      return made;
    };
    // By their first two characters, multiplied by a number found to give
    // all eight a place of their own (one for bytes, one for units).
    static constexpr auto place = [](uint64_t first, size_t unit) {
      const uint64_t two = first & (unit == 1 ? 0xFFFFu : 0xFFFFFFFFu);
      return static_cast<size_t>((two * (unit == 1 ? 0xaf8c18bce18bd124u : 0x74b4349aaf2b415au)) >>
                                 61);
    };
    static constexpr auto table = [](size_t unit) {
      std::array<Quick, 8> made{};
      for (Quick& free : made) free = Quick{{1, 0}, {0, 0}, 0, Tag::kOther};
      for (const Quick& known :
           {quick("key>", Tag::kOther, unit), quick("/key>", Tag::kEndKey, unit),
            quick("real>", Tag::kOther, unit), quick("/real>", Tag::kEndReal, unit),
            quick("dict>", Tag::kDict, unit), quick("/dict>", Tag::kEndDict, unit),
            quick("string>", Tag::kOther, unit), quick("/string>", Tag::kEndString, unit)})
        made[place(known.bytes[0], unit)] = known;
      return made;
    };
    static constexpr std::array<Quick, 8> kBytes = table(1), kUnits = table(2);
    static constexpr auto allPlaced = [](const std::array<Quick, 8>& made) {
      for (const Quick& entry : made)
        if (entry.length == 0) return false;
      return true;
    };
    static_assert(allPlaced(kBytes) && allPlaced(kUnits), "two quick tags share a place");
    uint64_t word[2];
    const Quick* known = nullptr;
    if (wide) {
      std::memcpy(word, data_ + position_, 16);
      known = &kUnits[place(word[0], 2)];
      if ((word[1] & known->mask[1]) != known->bytes[1]) return false;
    } else {
      std::memcpy(word, data_ + position_, 8);
      known = &kBytes[place(word[0], 1)];
    }
    if ((word[0] & known->mask[0]) != known->bytes[0]) return false;
    position_ += known->length;
    *tag = known->tag;
    return true;
  }

  // The bytes from `start` on in a byte encoding; else null.
  const uint8_t* Bytes(uint32_t start) const { return bytes_ ? data_ + start : nullptr; }

  // The bytes from `start` to `end` when they are a short run of ASCII
  // without NUL in a byte encoding, each its own character; else null.
  const uint8_t* AsciiBytes(uint32_t start, uint32_t end) const {
    if (!bytes_ || end - start > 32) return nullptr;
    constexpr uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    // A byte of 0x80 or above, or a NUL (the borrow of a 0 marks it).
    auto plain = [](const uint8_t* at) {
      uint64_t word;
      std::memcpy(&word, at, 8);
      return ((word | ((word - kOnes) & ~word)) & kHighs) == 0;
    };
    if (end - start < 8) {
      for (uint32_t i = start; i < end; ++i)
        if (data_[i] == 0 || data_[i] >= 0x80) return nullptr;
      return data_ + start;
    }
    for (uint32_t i = start; end - i >= 8; i += 8)
      if (!plain(data_ + i)) return nullptr;
    // The last word overlaps the one before it.
    return plain(data_ + end - 8) ? data_ + start : nullptr;
  }

  // The characters from `start` to `end` as the parser keeps the text
  // between tags: white space as a blank, at most kTextCapacity - 1 of them.
  size_t Text(uint32_t start, uint32_t end, char16_t* text) {
    uint32_t saved = position_;
    position_ = start;
    size_t length = 0;
    if (bytes_) {
      while (position_ < end && length < kTextCapacity - 1 && data_[position_] < 0x80) {
        uint8_t b = data_[position_++];
        text[length++] = IsAsciiSpace(b) ? u' ' : b;
      }
    } else if (source_->encoding == Utf16Le) {
      // Whole units, as Next takes them.
      while (position_ < end && size_ - position_ >= 2 && length < kTextCapacity - 1) {
        const char16_t c = static_cast<char16_t>(data_[position_] | data_[position_ + 1] << 8);
        position_ += 2;
        text[length++] = IsWhiteSpace(c) ? u' ' : c;
      }
    }
    while (position_ < end && length < kTextCapacity - 1) {
      int32_t c = Next();
      if (c < 0) break;
      text[length++] = IsWhiteSpace(static_cast<char16_t>(c)) ? u' ' : static_cast<char16_t>(c);
    }
    text[length] = 0;
    position_ = saved;
    return length;
  }

 private:
  static bool IsAsciiSpace(uint8_t b) { return b == ' ' || (b >= '\t' && b <= '\r'); }

  // The offset of the next byte `b` from the position on, or size_: eight
  // bytes at a time, by the bytes of (word ^ b...) that are zero.
  uint32_t FindByte(uint8_t b) const {
    constexpr uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    uint32_t p = position_;
    if constexpr (std::endian::native == std::endian::little) {
      const uint64_t pattern = kOnes * b;
      for (; size_ - p >= 8; p += 8) {
        uint64_t word;
        std::memcpy(&word, data_ + p, 8);
        const uint64_t x = word ^ pattern;
        // The lowest marked byte is the first match; a false mark can only
        // follow a true one.
        const uint64_t zeros = (x - kOnes) & ~x & kHighs;
        if (zeros != 0) return p + static_cast<uint32_t>(std::countr_zero(zeros) / 8);
      }
    }
    while (p < size_ && data_[p] != b) ++p;
    return p;
  }

  // The offset of the next "<" from the position on, or size_. Tags lie a
  // dozen bytes apart: the places of "<" in 64 bytes are found at once and
  // kept, and most searches only look at those bits.
  uint32_t FindOpening() {
    // Past the kept bits, or before them, the difference is 64 or more.
    const uint32_t offset = position_ - maskBase_;
    if (offset < 64) {
      const uint64_t left = mask_ >> offset;
      if (left != 0) return position_ + static_cast<uint32_t>(std::countr_zero(left));
    }
    for (uint32_t p = offset < 64 ? maskBase_ + 64 : position_; p < size_; p += 64) {
      maskBase_ = p;
      mask_ = OpeningMask(data_ + p, size_ - p < 64 ? size_ - p : 64);
      if (mask_ != 0) return p + static_cast<uint32_t>(std::countr_zero(mask_));
    }
    return size_;
  }

  // A bit for each "<" among the first `n` (at most 64) bytes at `at`.
  static uint64_t OpeningMask(const uint8_t* at, uint32_t n) {
    uint64_t mask = 0;
    uint32_t i = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8('<');
    for (; n - i >= 16; i += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i));
      const auto bits = static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted)));
      mask |= uint64_t{bits} << i;
    }
#else
    if constexpr (std::endian::native == std::endian::little) {
      constexpr uint64_t kLows = 0x7F7F7F7F7F7F7F7Fu, kOnes = 0x0101010101010101u;
      for (; n - i >= 8; i += 8) {
        uint64_t word;
        std::memcpy(&word, at + i, 8);
        const uint64_t x = word ^ (kOnes * '<');
        // The high bit of each byte that is zero, exactly (no borrow).
        const uint64_t zeros = ~(((x & kLows) + kLows) | x) & ~kLows;
        // The eight high bits gathered into one byte, the first lowest.
        mask |= ((zeros >> 7) * 0x0102040810204080u >> 56) << i;
      }
    }
#endif
    for (; i < n; ++i) mask |= uint64_t{at[i] == '<'} << i;
    return mask;
  }

  // Which of the four names begins at the position, with a character after
  // it that ends it (">" or white space); kOther for a name that is none of
  // them, kUnsure when a character after one of them must be decoded first
  // or the text ends in the name. Moves nothing.
  Tag PeekKnownName() const {
    static constexpr struct {
      std::string_view name;
      Tag tag;
    } kNames[] = {{"dict", Tag::kDict},
                  {"/dict", Tag::kEndDict},
                  {"/key", Tag::kEndKey},
                  {"/real", Tag::kEndReal},
                  {"/string", Tag::kEndString}};
    const uint8_t* at = data_ + position_;
    const uint32_t left = size_ - position_;
    for (const auto& known : kNames) {
      const uint32_t length = static_cast<uint32_t>(known.name.size());
      if (left < length || std::memcmp(at, known.name.data(), length) != 0) continue;
      if (left == length) return Tag::kUnsure;
      const uint8_t after = at[length];
      if (after == '>' || IsAsciiSpace(after)) return known.tag;
      return after >= 0x80 ? Tag::kUnsure : Tag::kOther;
    }
    // No known name begins here; the first character may still need decoding
    // for the text to end in the name, which only the caller's search sees.
    return left == 0 ? Tag::kUnsure : Tag::kOther;
  }

  SourceText* source_;
  bool bytes_;
  bool wide_;  // UTF-16 little-endian
  const uint8_t* data_;
  uint32_t size_;
  uint32_t position_;
  // The places of "<" in the 64 bytes from maskBase_ on (fewer at the end);
  // none kept at first.
  uint32_t maskBase_ = position_ + 64;
  uint64_t mask_ = 0;
};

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

// The decimal exponent of the number's leading digit, for telling a value
// too small to represent (0) from one too large.
bool IsTinyMagnitude(std::string_view digits) {
  size_t exponentAt = digits.find_first_of("eE");
  std::string_view mantissa = digits.substr(0, exponentAt);
  long exponent = 0;
  if (exponentAt != std::string_view::npos) {
    std::string_view text = digits.substr(exponentAt + 1);
    bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
    for (char d : text) exponent = exponent < 100000 ? exponent * 10 + (d - '0') : exponent;
    if (negative) exponent = -exponent;
  }
  size_t point = mantissa.find('.');
  size_t first = mantissa.find_first_of("123456789");
  if (point == std::string_view::npos) point = mantissa.size();
  long leading =
      first < point ? static_cast<long>(point - first) - 1 : -static_cast<long>(first - point);
  return leading + exponent < 0;
}

// The value of a number of at most 15 digits without exponent, such as
// "0.15294118": its digits as an integer, which a double holds exactly,
// divided by a power of ten that it holds exactly too, is the one rounding
// of the number, the same double as the library's conversion; false for any
// other number.
bool ExactlyDivided(std::string_view number, double* value) {
  static constexpr double kPowers[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  uint64_t digits = 0;
  int count = 0, decimals = -1;
  for (char c : number) {
    if (c == '.' && decimals < 0) {
      decimals = 0;
      continue;
    }
    if (c < '0' || c > '9' || ++count > 15) return false;
    digits = digits * 10 + static_cast<uint64_t>(c - '0');
    if (decimals >= 0) ++decimals;
  }
  *value = static_cast<double>(digits) / kPowers[decimals < 0 ? 0 : decimals];
  return true;
}

constexpr int kUndecided = -2;

// The eight ASCII digits at `text` as a number, the first the highest;
// false when a byte is no digit.
bool EightDigits(const uint8_t* text, uint64_t* value) {
  if constexpr (std::endian::native != std::endian::little) return false;
  constexpr uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0u, kZeros = 0x3030303030303030u;
  uint64_t word;
  std::memcpy(&word, text, 8);
  // Every byte 0x30 to 0x39: its high half 3, and still 3 with 6 added.
  if ((word & kHighNibbles) != kZeros || ((word + 0x0606060606060606u) & kHighNibbles) != kZeros)
    return false;
  word -= kZeros;
  // Pairs, then fours, then all eight: each step joins neighbours.
  word = (word * 10 + (word >> 8)) & 0x00FF00FF00FF00FFu;
  word = (word * 100 + (word >> 16)) & 0x0000FFFF0000FFFFu;
  *value = (word * 10000 + (word >> 32)) & 0xFFFFFFFFu;
  return true;
}

// The byte of a plain decimal (at most 19 digits, no exponent) whose value
// times 255 lies clearly between two roundings, as the exact conversion
// gives it; kUndecided for any other number. The two conversions' errors are
// below 1e-12, so outside that distance from an integer both round alike.
// `end` (bytes only) bounds where eight digits may be read at once.
template <typename Char>
int PlainComponent(const Char* text, bool negative, const Char* end = nullptr) {
  // 255 / 10^n: a product instead of a quotient, one rounding more, far
  // inside the margin below.
  static constexpr auto kScales = [] {
    std::array<double, 20> scales{};
    double power = 1.0;
    for (double& scale : scales) {
      scale = 255.0 / power;
      power *= 10.0;
    }
    return scales;
  }();
  uint64_t digits = 0;
  int count = 0, decimals = 0;
  bool point = false;
  for (;; ++text) {
    if constexpr (std::is_same_v<Char, uint8_t>) {
      // The decimals, most of a number's text, eight at a time.
      uint64_t eight = 0;
      while (point && count <= 11 && end - text >= 8 && EightDigits(text, &eight)) {
        digits = digits * 100000000 + eight;
        count += 8;
        decimals += 8;
        text += 8;
      }
    }
    if (IsDecimalDigit(*text)) {
      if (++count > 19) return kUndecided;
      digits = digits * 10 + static_cast<uint64_t>(*text - u'0');
      decimals += point;
    } else if (*text == u'.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (count == 0 || *text == u'e' || *text == u'E') return kUndecided;
  if (digits == 0) return 0;
  if (negative) return -1;
  const double scaled = static_cast<double>(digits) * kScales[decimals] + 0.5;
  constexpr double kMargin = 1e-9;
  if (!(scaled < 255.5 - kMargin)) return kUndecided;  // near 1 or above
  const int byte = static_cast<int>(scaled);
  const double fraction = scaled - byte;
  if (fraction < kMargin || fraction > 1.0 - kMargin) return kUndecided;
  return byte;
}

// A real's text in a byte encoding, read in place when it is a plain
// decimal after ASCII blanks: each of its characters is an ASCII byte, and
// the "<" at `end` ends the number. kUndecided when the text must be taken
// as characters, and when it may be longer than the kept text holds.
int PlainComponentInBytes(const uint8_t* text, const uint8_t* end) {
  if (end - text >= static_cast<ptrdiff_t>(kTextCapacity - 1)) return kUndecided;
  while (text < end && (*text == ' ' || (*text >= '\t' && *text <= '\r'))) ++text;
  if (text == end) return kUndecided;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  return PlainComponent(text, negative, end);
}

}  // namespace

int RealToComponent(const char16_t* text) {
  if (text == nullptr) return -1;
  while (*text != 0 && IsWhiteSpace(*text)) ++text;
  const char16_t* number = text;
  const bool negative = *number == u'-';
  if (*number == u'-' || *number == u'+') ++number;
  const int byte = PlainComponent(number, negative);
  return byte != kUndecided ? byte : ExactComponent(text);
}

int ExactComponent(const char16_t* text) {
  double value = 0.0;
  if (!RealValue(text, &value)) return -1;
  // Nearest, so that every byte our writer saves with ten decimals comes back.
  return static_cast<int>(value * 255.0 + 0.5);
}

bool RealValue(const char16_t* text, double* result) {
  if (text == nullptr) return false;
  while (*text != 0 && IsWhiteSpace(*text)) ++text;
  // Sign, digits with an optional point, an exponent only when digits follow;
  // the text is no longer than the element's text buffer.
  char number[kTextCapacity];
  size_t length = 0;
  auto take = [&](char16_t c) {
    if (length < kTextCapacity - 1) number[length++] = static_cast<char>(c);
  };
  bool negative = *text == u'-';
  if (*text == u'-' || *text == u'+') ++text;
  size_t digits = 0;
  for (; IsDecimalDigit(*text); ++text, ++digits) take(*text);
  if (*text == u'.') {
    take(*text);
    for (++text; IsDecimalDigit(*text); ++text, ++digits) take(*text);
  }
  if (digits == 0) {  // no number reads as 0
    *result = 0.0;
    return true;
  }
  if (*text == u'e' || *text == u'E') {
    const char16_t* exponent = text + 1;
    if (*exponent == u'-' || *exponent == u'+') ++exponent;
    if (IsDecimalDigit(*exponent))
      for (; *text != 0 && (text < exponent || IsDecimalDigit(*text)); ++text) take(*text);
  }
  double value = 0.0;
  std::errc error = std::errc();
  if (!ExactlyDivided(std::string_view(number, length), &value))
    error = std::from_chars(number, number + length, value).ec;
  if (error == std::errc::result_out_of_range) {
    if (!IsTinyMagnitude(std::string_view(number, length))) return false;
    value = 0.0;
  }
  if (negative) value = -value;
  if (!(value >= 0.0 && value <= 1.0)) return false;
  *result = value;
  return true;
}

namespace {

// The sRGB curve, both ways, with its two knees.
double CurveToLinear(double c) {
  return c < 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double LinearToCurve(double c) {
  return c < 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

}  // namespace

win::ColorRef DisplayP3ToColorRef(double red, double green, double blue) {
  static constexpr double kToSrgb[3][3] = {{1.22494018, -0.22469880, -0.00012973},
                                           {-0.04205631, 1.04203282, -0.00000601},
                                           {-0.01963755, -0.07862814, 1.09826365}};
  const double linear[3] = {CurveToLinear(red), CurveToLinear(green), CurveToLinear(blue)};
  win::ColorRef color = 0;
  for (int row = 0; row < 3; ++row) {
    double c =
        kToSrgb[row][0] * linear[0] + kToSrgb[row][1] * linear[1] + kToSrgb[row][2] * linear[2];
    c = std::clamp(c, 0.0, 1.0);
    color |= static_cast<win::ColorRef>(LinearToCurve(c) * 255.0 + 0.5) << (8 * row);
  }
  return color;
}

namespace {

// A Display P3 color's three components read again as numbers and
// converted; the bytes stand in only where that reading disagrees.
void ReadDisplayP3(ParserState& state, Characters& characters, char16_t* text) {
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
  Characters characters(source);
  ParserState state;
  char16_t text[kTextCapacity];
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
                                    : kUndecided;
        if (byte == kUndecided && characters.Text(textStart, textEnd, text) > 0)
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
