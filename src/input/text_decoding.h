// Reading an opened source's bytes as characters and lines, in its encoding,
// from its position on. Nothing is converted in advance, nothing allocated.
// A character that cannot be read (a broken UTF-8 sequence, a code point
// above U+FFFF) reads as the source's replacement character.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "input/source_text.h"

// The table of `ansiCodePage` in `*ansiTable`: its index in AnsiCodePages,
// or 0 (1252) when the code page has none. 0, or -1 for a null ansiTable.
int FindCodePageTables(uint32_t ansiCodePage, uint32_t* ansiTable);

// The code point of the UTF-8 sequence at `bytes`, as long as its first byte
// says (up to four bytes; the caller makes sure they are there). -1 for a
// null pointer, a byte that cannot begin a sequence, or a wrong continuation.
int32_t DecodeUtf8Sequence(const uint8_t* bytes);

// The next character, moving the position behind it; -1 at the end, for a
// null source or data, and for a final incomplete UTF-16 or UTF-32 unit.
int32_t ReadChar(SourceText* text);
// The next character without moving; -1 where ReadChar gives -1, and also for
// a UTF-8 sequence cut off by the end.
int32_t PeekChar(SourceText* text);

// The next non-blank line into `buffer` (kLineCapacity units, cut to fit);
// blank lines are skipped. Lines end at CR, LF, CR LF, LF CR, NEL or NUL.
// 0 for a line; -1 at the end (the buffer is then empty) or for null.
int ReadLine(SourceText* text, char16_t* buffer);

// True when each of the eight bytes lies in 0x20-0x7F: below 0x80, and with
// bit 5 or 6 set (adding 0x60 to those two bits then carries into bit 7).
// Such a byte stands for itself in both byte encodings and ends no line.
inline bool AllPrintableAscii(uint64_t block) {
  constexpr uint64_t kHigh = 0x8080808080808080;
  constexpr uint64_t kBits56 = 0x6060606060606060;
  return (block & kHigh) == 0 && (((block & kBits56) + kBits56) & kHigh) == kHigh;
}

inline bool IsPrintableAscii(uint8_t b) { return static_cast<uint8_t>(b - 0x20) < 0x60; }

// Stores the eight bytes of `block`, in memory order, as eight UTF-16 units.
inline void WidenEight(uint64_t block, char16_t* out) {
  if constexpr (std::endian::native == std::endian::little) {
    // Spread each half's four bytes into four 16-bit lanes.
    uint64_t low = block & 0xFFFFFFFF, high = block >> 32;
    low = (low | low << 16) & 0x0000FFFF0000FFFF;
    low = (low | low << 8) & 0x00FF00FF00FF00FF;
    high = (high | high << 16) & 0x0000FFFF0000FFFF;
    high = (high | high << 8) & 0x00FF00FF00FF00FF;
    std::memcpy(out, &low, 8);
    std::memcpy(out + 4, &high, 8);
  } else {
    uint8_t in[8];
    std::memcpy(in, &block, 8);
    for (size_t k = 0; k < 8; ++k) out[k] = in[k];
  }
}
