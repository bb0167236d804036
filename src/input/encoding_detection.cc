// Deciding the encoding of an opened source from its first bytes: byte-order
// marks first, then where NUL and space bytes fall (UTF-32, UTF-16), then the
// structure of multi-byte sequences (UTF-8). Each test reads a bounded prefix,
// so detection costs the same for any size of file.

#include "input/encoding_detection.h"

#include <cstring>

#include "base/processor.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if TINCTOR_WIDE_VECTORS
#include <immintrin.h>
#endif

namespace {

constexpr uint32_t kUtf32Units = 65536;
constexpr uint32_t kUtf16Bytes = 131072;
constexpr uint32_t kUtf8Bytes = 262144;
constexpr uint32_t kUtf8CodePage = 65001;
// One pass over the longer prefix stands for both tests.
static_assert(kUtf8Bytes >= kUtf16Bytes);

bool StartsWith(const SourceText& text, const uint8_t* bytes, uint32_t count) {
  if (text.size < count) return false;
  for (uint32_t i = 0; i < count; ++i)
    if (text.data[i] != bytes[i]) return false;
  return true;
}

constexpr uint8_t kUtf32LeMark[] = {0xFF, 0xFE, 0x00, 0x00};
constexpr uint8_t kUtf32BeMark[] = {0x00, 0x00, 0xFE, 0xFF};
constexpr uint8_t kUtf16LeMark[] = {0xFF, 0xFE};
constexpr uint8_t kUtf16BeMark[] = {0xFE, 0xFF};
constexpr uint8_t kUtf8Mark[] = {0xEF, 0xBB, 0xBF};

// The bytes from `i` on, one at a time: whether each is 0x01-0x7F.
bool TailIsAsciiWithoutNul(const uint8_t* data, uint32_t i, uint32_t count) {
  for (; i < count; ++i)
    if (data[i] == 0 || data[i] >= 0x80) return false;
  return true;
}

// Whether each of the first `count` bytes is 0x01-0x7F: a signed byte
// greater than zero. Most files are such text and are decided by this one
// pass instead of a search for NUL and a reading of UTF-8's structure.
bool IsAsciiWithoutNulBaseline(const uint8_t* data, uint32_t count) {
  uint32_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; count - i >= 64; i += 64) {
    const auto* at = reinterpret_cast<const __m128i*>(data + i);
    const __m128i good =
        _mm_and_si128(_mm_and_si128(_mm_cmpgt_epi8(_mm_loadu_si128(at), zero),
                                    _mm_cmpgt_epi8(_mm_loadu_si128(at + 1), zero)),
                      _mm_and_si128(_mm_cmpgt_epi8(_mm_loadu_si128(at + 2), zero),
                                    _mm_cmpgt_epi8(_mm_loadu_si128(at + 3), zero)));
    if (_mm_movemask_epi8(good) != 0xFFFF) return false;
  }
#endif
  // Eight at a time: a byte that is zero borrows when 1 is taken from it,
  // which sets its high bit, as a byte of 0x80 or more has it already.
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHigh = 0x8080808080808080u;
  const auto eightGood = [&](uint32_t at) {
    uint64_t block;
    std::memcpy(&block, data + at, 8);
    return ((block | ((block - kOnes) & ~block)) & kHigh) == 0;
  };
  for (; count - i >= 8; i += 8)
    if (!eightGood(i)) return false;
  // The last few bytes as the end of the last eight, some looked at twice.
  if (i < count && count >= 8) return eightGood(count - 8);
  return TailIsAsciiWithoutNul(data, i, count);
}

#if TINCTOR_WIDE_VECTORS
// The 32 bytes at `at` that are greater than zero, as bytes of all ones.
TINCTOR_WIDE_TARGET inline __m256i PositiveBytes(const uint8_t* at) {
  return _mm256_cmpgt_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)),
                           _mm256_setzero_si256());
}

TINCTOR_WIDE_TARGET inline bool AllPositive(const uint8_t* at) {
  return static_cast<uint32_t>(_mm256_movemask_epi8(PositiveBytes(at))) == 0xFFFFFFFFu;
}

TINCTOR_WIDE_TARGET bool IsAsciiWithoutNulWide(const uint8_t* data, uint32_t count) {
  uint32_t i = 0;
  // 256 bytes a round: the bytes greater than zero, ANDed, must be all.
  for (; count - i >= 256; i += 256) {
    const uint8_t* at = data + i;
    const __m256i low =
        _mm256_and_si256(_mm256_and_si256(PositiveBytes(at), PositiveBytes(at + 32)),
                         _mm256_and_si256(PositiveBytes(at + 64), PositiveBytes(at + 96)));
    const __m256i high =
        _mm256_and_si256(_mm256_and_si256(PositiveBytes(at + 128), PositiveBytes(at + 160)),
                         _mm256_and_si256(PositiveBytes(at + 192), PositiveBytes(at + 224)));
    if (!_mm256_testc_si256(_mm256_and_si256(low, high), _mm256_set1_epi8(-1))) return false;
  }
  for (; count - i >= 32; i += 32)
    if (!AllPositive(data + i)) return false;
  // The last few bytes as the end of the last 32, some looked at twice.
  if (i < count && count >= 32) return AllPositive(data + count - 32);
  return TailIsAsciiWithoutNul(data, i, count);
}
#endif

bool IsAsciiWithoutNul(const uint8_t* data, uint32_t count) {
#if TINCTOR_WIDE_VECTORS
  if (processor::HasWideVectors()) return IsAsciiWithoutNulWide(data, count);
#endif
  return IsAsciiWithoutNulBaseline(data, count);
}

}  // namespace

int32_t DetectUtf32(SourceText* text) {
  if (text == nullptr || text->data == nullptr || text->size < 4 || text->size % 4 != 0) return 0;
  const uint32_t units = text->size / 2;
  // The threshold counts the whole text although at most kUtf32Units are
  // examined: a long text can never reach it, which keeps long ANSI or UTF-16
  // files from being taken for UTF-32 on the strength of their start.
  const uint64_t threshold = uint64_t{3} * units / 8;
  const uint32_t examined = units < kUtf32Units ? units : kUtf32Units;
  uint64_t big[2] = {0, 0}, zero[2] = {0, 0}, masked[2] = {0, 0};
  for (uint32_t i = 0; i < examined; ++i) {
    const uint32_t unit = text->data[2 * i] | text->data[2 * i + 1] << 8;
    const uint32_t parity = i & 1;
    big[parity] += unit > 0x10;
    zero[parity] += unit == 0;
    masked[parity] += (unit & 0xE0FF) != 0;
    // Each order needs one count to stay 0: once both have grown, neither
    // can be, and the rest need not be counted (any text of bytes ends here
    // within its first few units).
    if (big[1] != 0 && masked[0] != 0) return 0;
  }
  if (big[0] >= threshold && big[1] == 0 && zero[1] >= threshold) {
    if (StartsWith(*text, kUtf32LeMark, 4)) text->bomLength = 4;
    return Utf32Le;
  }
  if (masked[1] >= threshold && masked[0] == 0 && zero[0] >= threshold) {
    if (StartsWith(*text, kUtf32BeMark, 4)) text->bomLength = 4;
    return Utf32Be;
  }
  return 0;
}

int32_t DetectUtf16(SourceText* text) {
  if (text == nullptr || text->data == nullptr || text->size < 2) return 0;
  if (StartsWith(*text, kUtf16LeMark, 2)) {
    text->bomLength = 2;
    return Utf16Le;
  }
  if (StartsWith(*text, kUtf16BeMark, 2)) {
    text->bomLength = 2;
    return Utf16Be;
  }
  const uint32_t examined = text->size < kUtf16Bytes ? text->size : kUtf16Bytes;
  // Either order needs more NUL bytes at one parity than at the other, so a
  // text without any is not UTF-16, whatever its spaces.
  if (std::memchr(text->data, 0, examined) == nullptr) return 0;
  uint32_t spaces[2] = {0, 0}, nuls[2] = {0, 0};
  for (uint32_t i = 0; i < examined; ++i) {
    const uint8_t b = text->data[i];
    spaces[i & 1] += b == 0x20;
    nuls[i & 1] += b == 0x00;
  }
  // A short text has too few spaces to go by; where its NULs fall decides.
  if (examined <= 32) {
    if (nuls[1] > nuls[0]) return Utf16Le;
    if (nuls[0] > nuls[1]) return Utf16Be;
  }
  const uint32_t factor = examined > 128 ? 4 : 2;
  if (spaces[0] > factor * spaces[1] && nuls[1] > factor * nuls[0]) return Utf16Le;
  if (spaces[1] > factor * spaces[0] && nuls[0] > factor * nuls[1]) return Utf16Be;
  return 0;
}

int32_t DetectUtf8(SourceText* text) {
  if (text == nullptr || text->data == nullptr || text->size < 2) return 0;
  if (StartsWith(*text, kUtf8Mark, 3)) {
    text->bomLength = 3;
    return Utf8;
  }
  const uint32_t examined = text->size < kUtf8Bytes ? text->size : kUtf8Bytes;
  uint32_t continuations = 0;  // still expected after the last lead byte
  bool leadSeen = false;
  for (uint32_t i = 0; i < examined; ++i) {
    // Runs of ASCII, 32 then eight bytes at a time, where no continuation
    // is due.
    if (continuations == 0) {
#if defined(__SSE2__)
      // 64 bytes at a time by their high bits.
      while (examined - i >= 64) {
        const auto* at = reinterpret_cast<const __m128i*>(text->data + i);
        const __m128i any =
            _mm_or_si128(_mm_or_si128(_mm_loadu_si128(at), _mm_loadu_si128(at + 1)),
                         _mm_or_si128(_mm_loadu_si128(at + 2), _mm_loadu_si128(at + 3)));
        if (_mm_movemask_epi8(any) != 0) break;
        i += 64;
      }
#endif
      while (examined - i >= 32) {
        uint64_t block[4];
        std::memcpy(block, text->data + i, 32);
        if (((block[0] | block[1] | block[2] | block[3]) & 0x8080808080808080u) != 0) break;
        i += 32;
      }
      while (examined - i >= 8) {
        uint64_t block;
        std::memcpy(&block, text->data + i, 8);
        if ((block & 0x8080808080808080u) != 0) break;
        i += 8;
      }
      if (i == examined) break;
    }
    const uint8_t b = text->data[i];
    const bool isContinuation = (b & 0xC0) == 0x80;
    if (continuations > 0) {
      if (!isContinuation) return 0;
      --continuations;
    } else if (b >= 0x80) {
      if (isContinuation || b >= 0xF8) return 0;
      continuations = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
      leadSeen = true;
    }
  }
  // Pure ASCII proves nothing; it reads the same as ANSI.
  return leadSeen ? Utf8 : 0;
}

int32_t DetectTextEncoding(SourceText* text) {
  if (text == nullptr) return 0;
  text->bomLength = 0;
  int32_t encoding = DetectUtf32(text);
  // Without a NUL byte a text is no UTF-16 (nor has it a mark of one), and
  // without a byte above 0x7F it holds no UTF-8: such a text is what the
  // code page makes it, as the two tests would find, in one pass.
  const bool plainAscii =
      encoding == 0 && text->data != nullptr &&
      IsAsciiWithoutNul(text->data, text->size < kUtf8Bytes ? text->size : kUtf8Bytes);
  if (plainAscii) {
    encoding = text->ansiCodePage == kUtf8CodePage ? Utf8 : Ansi;
  } else {
    if (encoding == 0) encoding = DetectUtf16(text);
    if (encoding == 0 && text->ansiCodePage == kUtf8CodePage) {
      encoding = Utf8;
      if (text->data != nullptr && StartsWith(*text, kUtf8Mark, 3)) text->bomLength = 3;
    }
    if (encoding == 0) encoding = DetectUtf8(text);
  }
  if (encoding == 0) encoding = Ansi;
  if (text->position < text->bomLength) text->position = text->bomLength;
  text->encoding = encoding;
  return encoding;
}
