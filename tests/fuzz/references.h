// References for the fuzzers: the first, plainest forms of code that has
// since been made faster.
#pragma once

#include "color/ziruroz.h"
#include "files/json_parser.h"
#include "input/source_text.h"

int ReferenceParsePlistZiruroz(SourceText* source, ZirurozColors* colors, FoundSet* found);
int ReferenceParseJsonZiruroz(SourceText* source, ZirurozColors* colors, FoundSet* found,
                              JsonOutcome* outcome);

namespace reference {
int32_t DetectTextEncoding(SourceText* text);
}  // namespace reference
