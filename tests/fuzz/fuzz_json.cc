// The scheme JSON reader on an exact-size heap copy of the text in any
// encoding, against its plain reference: the same outcome (error, line,
// number of schemes) and the same colors. Recognition must take every text
// that the reader finds valid.
//
// Input: a selector byte (encoding in bits 0-2, 6 and 7 detect it; bit 3:
// code page 65001), then the text.
#include <cstdint>

#include "files/json_parser.h"
#include "files/ziruroz_loader.h"
#include "input/text_decoding.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/references.h"

using fuzz_support::Check;
using fuzz_support::HeapSource;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t selector = data[0];
  const unsigned encodingChoice = selector & 7;
  const int32_t encoding = encodingChoice < 6 ? fuzz_support::kEncodings[encodingChoice] : -1;
  const uint32_t codePage = (selector & 8) ? 65001 : 1252;

  HeapSource source(data + 1, size - 1, encoding, codePage);
  const uint32_t start = source.text.position;
  const ZirurozFormat format = DetectZirurozFileFormat(&source.text);
  Check(source.text.position == start, "recognition moved the position");

  ZirurozColors colors;
  for (auto& entry : colors.entry) entry = AbsentColor;
  FoundSet found = 0;
  JsonOutcome outcome{};
  Check(ParseJsonZiruroz(&source.text, &colors, &found, &outcome) == 0, "JSON reader failed");
  Check(ReadChar(&source.text) == -1, "the reader stopped before the end");
  Check(found <= 0xFFFF, "a found bit above 15");
  for (int i = 0; i < 16; ++i)
    Check((found >> i & 1) ? IsRealColor(colors.entry[i]) : colors.entry[i] == AbsentColor,
          "a color and its found bit disagree");
  if (outcome.error != JsonError::kNone || outcome.schemes > 1)
    Check(found == 0, "colors stored from a file that is not read");
  if (outcome.error == JsonError::kNone)
    Check(format == ZirurozFormat::kJson, "valid JSON not recognised as JSON");

  HeapSource again(data + 1, size - 1, encoding, codePage);
  ZirurozColors expected;
  for (auto& entry : expected.entry) entry = AbsentColor;
  FoundSet expectedFound = 0;
  JsonOutcome expectedOutcome{};
  ReferenceParseJsonZiruroz(&again.text, &expected, &expectedFound, &expectedOutcome);
  Check(outcome.error == expectedOutcome.error, "the error differs from the reference");
  Check(outcome.line == expectedOutcome.line, "the line differs from the reference");
  Check(outcome.schemes == expectedOutcome.schemes, "the schemes differ from the reference");
  if (outcome.error == JsonError::kNone && outcome.schemes <= 1) {
    Check(found == expectedFound, "found sets differ from the reference");
    for (int i = 0; i < 16; ++i)
      Check(colors.entry[i] == expected.entry[i], "colors differ from the reference");
  }
  return 0;
}
