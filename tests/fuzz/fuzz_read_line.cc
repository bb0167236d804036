// ReadLine's fast paths against a line reader built from ReadChar and
// PeekChar alone, in every encoding and code page: the same lines, the same
// results and the same positions after each line.
//
// Input: an encoding byte, a code page byte, then the text.
#include <cstdint>
#include <string_view>

#include "base/text.h"
#include "input/codepage_tables.h"
#include "input/source_text.h"
#include "input/text_decoding.h"
#include "tests/fuzz/fuzz_support.h"

using fuzz_support::Check;
using fuzz_support::HeapSource;

namespace {

// The next non-blank line, character by character.
int ReferenceReadLine(SourceText* text, char16_t* buffer) {
  for (;;) {
    uint32_t count = 0;
    bool nonBlank = false;
    for (;;) {
      int32_t c = ReadChar(text);
      if (c == -1) {
        buffer[count] = 0;
        return count == 0 ? -1 : 0;
      }
      if (c == 0 || c == 0x85) break;
      if (c == u'\r' || c == u'\n') {
        // CR LF and LF CR end one line together.
        if (PeekChar(text) == (c == u'\r' ? u'\n' : u'\r')) ReadChar(text);
        break;
      }
      if (!IsWhiteSpace(static_cast<char32_t>(c))) nonBlank = true;
      if (count < kLineCapacity - 1) buffer[count++] = static_cast<char16_t>(c);
    }
    buffer[count] = 0;
    if (nonBlank) return 0;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  int32_t encoding = fuzz_support::kEncodings[data[0] % 6];
  uint32_t codePage = AnsiCodePages[data[1] % kAnsiTableCount];
  HeapSource fast(data + 2, size - 2, encoding, codePage);
  HeapSource slow(data + 2, size - 2, encoding, codePage);
  static char16_t fastLine[kLineCapacity], slowLine[kLineCapacity];
  for (;;) {
    int fastResult = ReadLine(&fast.text, fastLine);
    int slowResult = ReferenceReadLine(&slow.text, slowLine);
    Check(fastResult == slowResult, "results differ");
    Check(fast.text.position == slow.text.position, "positions differ");
    Check(std::u16string_view(fastLine) == std::u16string_view(slowLine), "lines differ");
    if (fastResult != 0) break;
  }
  return 0;
}
