// The characters of a property list's source as its parser reads them:
// where the next "<" or ">" lies, which tag a name is, the text between two
// tags. The common cases (ASCII in a byte encoding, UTF-16 little-endian)
// are read straight from the bytes, a word or more at a time.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/text.h"
#include "files/plist_parser.h"
#include "input/source_text.h"
#include "input/text_decoding.h"

inline constexpr size_t kPlistTagCapacity = 1024;

// The tag names the parser acts on.
enum class Tag { kOther, kDict, kEndDict, kEndKey, kEndReal, kEndString, kUnsure };

template <typename Char>
inline bool NameIs(const Char* name, size_t length, std::string_view known) {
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

// A tag's name and ">" as the bytes Follows compares, at most eight.
struct PlistTag {
  uint64_t bytes;
  uint64_t mask;
  uint32_t length;
};

constexpr PlistTag MakePlistTag(std::string_view text) {
  PlistTag made{0, 0, static_cast<uint32_t>(text.size())};
  for (size_t i = 0; i < text.size(); ++i) {
    made.bytes |= uint64_t{static_cast<uint8_t>(text[i])} << (8 * i);
    made.mask |= uint64_t{0xFF} << (8 * i);
  }
  return made;
}

inline constexpr PlistTag kKeyTag = MakePlistTag("key>"), kEndKeyTag = MakePlistTag("/key>"),
                          kRealTag = MakePlistTag("real>"), kEndRealTag = MakePlistTag("/real>");

// The characters of the source, read as ReadChar reads them; in the byte
// encodings an ASCII byte is its own character and never part of another
// one, so those are taken straight from the bytes, and a search for "<" or
// ">" runs over the bytes alone. The position lives here while parsing and
// goes back to the source at the end.
class PlistCursor {
 public:
  explicit PlistCursor(SourceText* source)
      : source_(source),
        bytes_(source->encoding == Utf8 || source->encoding == Ansi),
        wide_(source->encoding == Utf16Le),
        data_(source->data),
        size_(source->size),
        position_(source->position) {}
  ~PlistCursor() { source_->position = position_; }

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
  // kPlistTagCapacity - 1 characters.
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
    char16_t tag[kPlistTagCapacity];
    size_t n = 0;
    int32_t c;
    while ((c = Next()) >= 0 && c != u'>' && !IsWhiteSpace(static_cast<char16_t>(c)))
      if (n < kPlistTagCapacity - 1) tag[n++] = static_cast<char16_t>(c);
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

  // Whether a tag's name and ">" (a PlistTag) follow the position in a
  // byte encoding; moves behind them if so. False too where fewer than
  // eight bytes are left, for the general reading to take.
  bool Follows(const PlistTag& tag) {
    if constexpr (std::endian::native != std::endian::little) return false;
    if (!bytes_ || position_ > size_ || size_ - position_ < 8) return false;
    uint64_t word;
    std::memcpy(&word, data_ + position_, 8);
    if ((word & tag.mask) != tag.bytes) return false;
    position_ += tag.length;
    return true;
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

  // A bit for each "<" among the 64 bytes at `at`.
  static uint64_t OpeningMask64(const uint8_t* at) {
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8('<');
    auto bits = [&](int i) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i));
      return uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted)))} << i;
    };
    return bits(0) | bits(16) | bits(32) | bits(48);
#else
    return OpeningMask(at, 64);
#endif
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
  // between tags: white space as a blank, at most kPlistTextCapacity - 1 of them.
  size_t Text(uint32_t start, uint32_t end, char16_t* text) {
    uint32_t saved = position_;
    position_ = start;
    size_t length = 0;
    if (bytes_) {
      while (position_ < end && length < kPlistTextCapacity - 1 && data_[position_] < 0x80) {
        uint8_t b = data_[position_++];
        text[length++] = IsAsciiSpace(b) ? u' ' : b;
      }
    } else if (source_->encoding == Utf16Le) {
      // Whole units, as Next takes them.
      while (position_ < end && size_ - position_ >= 2 && length < kPlistTextCapacity - 1) {
        const char16_t c = static_cast<char16_t>(data_[position_] | data_[position_ + 1] << 8);
        position_ += 2;
        text[length++] = IsWhiteSpace(c) ? u' ' : c;
      }
    }
    while (position_ < end && length < kPlistTextCapacity - 1) {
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
