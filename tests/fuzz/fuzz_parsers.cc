// The four ziruroz parsers and format recognition, on an exact-size heap
// copy of the text in any encoding; the property-list parser also against
// its character-by-character reference.
//
// Input: a selector byte (parser in bits 0-1: text, INI, property list, or
// the one recognition picks, which may be JSON; encoding in bits 2-4, 6 and 7 detect it;
// bit 5: code page 65001), then the text.
#include <cstdint>

#include "base/processor.h"
#include "files/json_parser.h"
#include "files/plist_parser.h"
#include "files/ziruroz_loader.h"
#include "files/ziruroz_parsers.h"
#include "input/encoding_detection.h"
#include "input/text_decoding.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/references.h"

using fuzz_support::Check;
using fuzz_support::HeapSource;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint8_t selector = data[0];
  unsigned encodingChoice = (selector >> 2) & 7;
  int32_t encoding = encodingChoice < 6 ? fuzz_support::kEncodings[encodingChoice] : -1;
  HeapSource source(data + 1, size - 1, encoding, (selector & 0x20) ? 65001 : 1252);
  SourceText& text = source.text;
  {
    // Detection decides as its plain reference does.
    HeapSource plain(data + 1, size - 1, Ansi, (selector & 0x20) ? 65001 : 1252);
    SourceText fast = plain.text;
    Check(DetectTextEncoding(&fast) == reference::DetectTextEncoding(&plain.text),
          "detection differs from the reference");
    Check(fast.bomLength == plain.text.bomLength && fast.position == plain.text.position,
          "detection's mark differs from the reference");
  }

  uint32_t start = text.position;
  uint32_t format = static_cast<uint32_t>(DetectZirurozFileFormat(&text));
  Check(format <= 4, "format out of range");
  Check(text.position == start, "recognition moved the position");
  uint32_t parser = selector & 3;
  if (parser == 0) parser = format;

  ZirurozColors colors;
  for (auto& entry : colors.entry) entry = AbsentColor;
  FoundSet found = 0;
  switch (parser) {
    case 1: Check(ParseTextZiruroz(&text, &colors, &found) == 0, "text parser failed"); break;
    case 2: Check(ParseIniZiruroz(&text, &colors, &found) == 0, "INI parser failed"); break;
    case 3: Check(ParsePlistZiruroz(&text, &colors, &found) == 0, "plist parser failed"); break;
    case 4: {
      JsonOutcome outcome{};
      Check(ParseJsonZiruroz(&text, &colors, &found, &outcome) == 0, "JSON reader failed");
      break;
    }
    default: return 0;
  }
  Check(found <= 0xFFFF, "a found bit above 15");
  for (int i = 0; i < 16; ++i)
    Check((found >> i & 1) ? IsRealColor(colors.entry[i]) : colors.entry[i] == AbsentColor,
          "a color and its found bit disagree");
  Check(ReadChar(&text) == -1, "a parser stopped before the end");
  if (parser == 3) {
    // The same text through the character-by-character state machine.
    HeapSource again(data + 1, size - 1, encoding, (selector & 0x20) ? 65001 : 1252);
    ZirurozColors expected;
    for (auto& entry : expected.entry) entry = AbsentColor;
    FoundSet expectedFound = 0;
    ReferenceParsePlistZiruroz(&again.text, &expected, &expectedFound);
    Check(found == expectedFound, "found sets differ from the reference");
    for (int i = 0; i < 16; ++i)
      Check(colors.entry[i] == expected.entry[i], "colors differ from the reference");
    // And with the processor's wide instructions kept off.
    processor::UseBaselineOnly(true);
    HeapSource baseline(data + 1, size - 1, encoding, (selector & 0x20) ? 65001 : 1252);
    ZirurozColors baselineColors;
    for (auto& entry : baselineColors.entry) entry = AbsentColor;
    FoundSet baselineFound = 0;
    Check(ParsePlistZiruroz(&baseline.text, &baselineColors, &baselineFound) == 0,
          "plist parser failed");
    processor::UseBaselineOnly(false);
    Check(baselineFound == found, "found sets differ without the wide instructions");
    for (int i = 0; i < 16; ++i)
      Check(baselineColors.entry[i] == colors.entry[i],
            "colors differ without the wide instructions");
  }
  return 0;
}
