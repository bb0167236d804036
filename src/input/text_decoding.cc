// Decoding of a source's raw bytes into characters and lines, on demand.
//
// Every reader works from `position` in the raw bytes; nothing is converted
// in advance and nothing is allocated. For the byte encodings ReadLine takes
// runs of printable ASCII eight bytes at a time, as most lines are nothing
// else; it gives exactly what ReadChar and PeekChar would.

#include "input/text_decoding.h"

#include <bit>
#include <cstring>

#include "base/text.h"
#include "input/codepage_tables.h"

namespace {

constexpr int32_t kEnd = -1;
constexpr char16_t kCarriageReturn = 0x0D;
constexpr char16_t kLineFeed = 0x0A;
constexpr char16_t kNextLine = 0x85;
constexpr uint32_t kLineLimit = kLineCapacity - 1;  // room left for the NUL

// The number of bytes of a UTF-8 sequence by its first byte; 0 for a byte
// that cannot start one.
inline uint32_t Utf8Length(uint8_t first) {
  if (first < 0x80) return 1;
  if (first < 0xC0) return 0;
  if (first < 0xE0) return 2;
  if (first < 0xF0) return 3;
  if (first < 0xF8) return 4;
  return 0;
}

inline const char16_t* TableOf(const SourceText& text) {
  // A record filled elsewhere could carry an index out of range; 1252 then.
  return AnsiCodePageTables[text.ansiTable < kAnsiTableCount ? text.ansiTable : 0];
}

// The character at `pos` (below `size`) as ReadChar gives it, and in
// `*length` the bytes it takes; kEnd for a final incomplete UTF-16 or UTF-32
// unit. `table` is only read for Ansi.
template <int32_t kEncoding>
inline int32_t DecodeAt(const SourceText& text, const char16_t* table, uint32_t pos,
                        uint32_t* length) {
  const uint8_t* p = text.data + pos;
  const uint32_t left = text.size - pos;
  if constexpr (kEncoding == Utf16Le || kEncoding == Utf16Be) {
    if (left < 2) return kEnd;
    *length = 2;
    return kEncoding == Utf16Le ? (p[0] | p[1] << 8) : (p[0] << 8 | p[1]);
  } else if constexpr (kEncoding == Utf32Le || kEncoding == Utf32Be) {
    if (left < 4) return kEnd;
    *length = 4;
    const uint32_t value =
        kEncoding == Utf32Le ? (p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24)
                             : (static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
    return value > 0xFFFF ? text.replacement : static_cast<int32_t>(value);
  } else if constexpr (kEncoding == Utf8) {
    const uint32_t need = Utf8Length(p[0]);
    *length = 1;
    if (need == 1) return p[0];
    if (need == 0 || need > left) return text.replacement;
    const int32_t value = DecodeUtf8Sequence(p);
    if (value < 0) return text.replacement;
    *length = need;
    // An overlong form (C0 BC for "<") is no character: read as one, it
    // would smuggle markup and controls past every check of the bytes.
    static constexpr int32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kLeast[need]) return text.replacement;
    if (value > 0xFFFF || (value >= 0xD800 && value <= 0xDFFF)) return text.replacement;
    return value;
  } else {
    *length = 1;
    return p[0] < 0x80 ? p[0] : table[p[0] - 0x80];
  }
}

template <int32_t kEncoding>
inline int32_t ReadCharAs(SourceText* text) {
  uint32_t length = 0;
  const int32_t c = DecodeAt<kEncoding>(*text, TableOf(*text), text->position, &length);
  if (c != kEnd) text->position += length;
  return c;
}

template <int32_t kEncoding>
inline int32_t PeekCharAs(const SourceText& text) {
  if constexpr (kEncoding == Utf8) {
    // Unlike ReadChar, a sequence cut off by the end is not a character yet.
    const uint32_t need = Utf8Length(text.data[text.position]);
    if (need > text.size - text.position) return kEnd;
  }
  uint32_t length = 0;
  return DecodeAt<kEncoding>(text, TableOf(text), text.position, &length);
}

inline bool CanRead(const SourceText* text) {
  return text != nullptr && text->data != nullptr && text->position < text->size;
}

// One line as ReadLine describes it. Returns 1 for a non-blank line, 0 for a
// blank one that ended at a terminator, kEnd at the end of the text; the
// line's units (at most kLineLimit) are in `buffer`, their count in *count.
template <int32_t kEncoding>
int ScanLine(SourceText* text, char16_t* buffer, uint32_t* count) {
  const char16_t* table = TableOf(*text);
  const uint8_t* data = text->data;
  const uint32_t size = text->size;
  uint32_t pos = text->position;
  uint32_t n = 0;
  bool nonBlank = false;
  int result = kEnd;

  while (pos < size) {
    if constexpr (kEncoding == Utf8 || kEncoding == Ansi) {
      // Printable ASCII stands for itself in both byte encodings and is
      // never a terminator: take a run of it at once.
      const uint8_t* run = data + pos;
      uint32_t i = 0;
      if (n == kLineLimit && nonBlank) {
        // The line is full and its fate known: only its end matters now.
        const uint32_t left = size - pos;
        for (; left - i >= 8; i += 8) {
          uint64_t block;
          std::memcpy(&block, run + i, 8);
          if (!AllPrintableAscii(block)) break;
        }
        while (i < left && IsPrintableAscii(run[i])) ++i;
      } else {
        const uint32_t room = kLineLimit - n;
        const uint32_t span = size - pos < room ? size - pos : room;
        if (!nonBlank) {
          for (; i < span && run[i] == ' '; ++i) buffer[n + i] = ' ';
        }
        const uint32_t spaces = i;  // the byte after them is not a space
        for (; span - i >= 8; i += 8) {
          uint64_t block;
          std::memcpy(&block, run + i, 8);
          if (!AllPrintableAscii(block)) break;
          WidenEight(block, buffer + n + i);
        }
        for (; i < span && IsPrintableAscii(run[i]); ++i) buffer[n + i] = run[i];
        if (i > spaces) nonBlank = true;
        n += i;
      }
      pos += i;
      if (pos >= size) break;
    }
    uint32_t length = 0;
    const int32_t c = DecodeAt<kEncoding>(*text, table, pos, &length);
    if (c == kEnd) break;
    pos += length;
    if (c == 0 || c == kNextLine) {
      result = nonBlank;
      break;
    }
    if (c == kCarriageReturn || c == kLineFeed) {
      // CR LF and LF CR end one line together.
      if (pos < size) {
        const int32_t next = DecodeAt<kEncoding>(*text, table, pos, &length);
        if (next == (c == kCarriageReturn ? kLineFeed : kCarriageReturn)) pos += length;
      }
      result = nonBlank;
      break;
    }
    if (!nonBlank && !IsWhiteSpace(static_cast<char32_t>(c))) nonBlank = true;
    if (n < kLineLimit) buffer[n++] = static_cast<char16_t>(c);
  }
  text->position = pos;
  buffer[n] = 0;
  *count = n;
  return result;
}

template <int32_t kEncoding>
int ReadLineAs(SourceText* text, char16_t* buffer) {
  for (;;) {
    uint32_t count = 0;
    const int found = ScanLine<kEncoding>(text, buffer, &count);
    if (found == kEnd) return count == 0 ? -1 : 0;
    if (found == 1) return 0;
  }
}

}  // namespace

int FindCodePageTables(uint32_t ansiCodePage, uint32_t* ansiTable) {
  if (ansiTable == nullptr) return -1;
  *ansiTable = 0;
  for (int i = 0; i < kAnsiTableCount; ++i) {
    if (AnsiCodePages[i] == ansiCodePage) {
      *ansiTable = static_cast<uint32_t>(i);
      break;
    }
  }
  return 0;
}

int32_t DecodeUtf8Sequence(const uint8_t* bytes) {
  if (bytes == nullptr) return -1;
  const uint32_t length = Utf8Length(bytes[0]);
  if (length == 0) return -1;
  if (length == 1) return bytes[0];
  static constexpr uint8_t kLeadMask[5] = {0, 0, 0x1F, 0x0F, 0x07};
  int32_t value = bytes[0] & kLeadMask[length];
  for (uint32_t i = 1; i < length; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) return -1;
    value = value << 6 | (bytes[i] & 0x3F);
  }
  return value;
}

int32_t ReadChar(SourceText* text) {
  if (!CanRead(text)) return -1;
  switch (text->encoding) {
    case Utf16Le: return ReadCharAs<Utf16Le>(text);
    case Utf16Be: return ReadCharAs<Utf16Be>(text);
    case Utf8: return ReadCharAs<Utf8>(text);
    case Utf32Le: return ReadCharAs<Utf32Le>(text);
    case Utf32Be: return ReadCharAs<Utf32Be>(text);
    default: return ReadCharAs<Ansi>(text);
  }
}

int32_t PeekChar(SourceText* text) {
  if (!CanRead(text)) return -1;
  switch (text->encoding) {
    case Utf16Le: return PeekCharAs<Utf16Le>(*text);
    case Utf16Be: return PeekCharAs<Utf16Be>(*text);
    case Utf8: return PeekCharAs<Utf8>(*text);
    case Utf32Le: return PeekCharAs<Utf32Le>(*text);
    case Utf32Be: return PeekCharAs<Utf32Be>(*text);
    default: return PeekCharAs<Ansi>(*text);
  }
}

int ReadLine(SourceText* text, char16_t* buffer) {
  if (buffer == nullptr) return -1;
  buffer[0] = 0;
  if (text == nullptr || text->data == nullptr) return -1;
  switch (text->encoding) {
    case Utf16Le: return ReadLineAs<Utf16Le>(text, buffer);
    case Utf16Be: return ReadLineAs<Utf16Be>(text, buffer);
    case Utf8: return ReadLineAs<Utf8>(text, buffer);
    case Utf32Le: return ReadLineAs<Utf32Le>(text, buffer);
    case Utf32Be: return ReadLineAs<Utf32Be>(text, buffer);
    default: return ReadLineAs<Ansi>(text, buffer);
  }
}
