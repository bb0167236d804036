// The XML property-list ziruroz format, read by a small state machine that
// looks only at a few tag names and the text between tags; everything else
// in the file passes through without effect.
#pragma once

#include <cstddef>

#include "color/ziruroz.h"
#include "input/source_text.h"

// The most characters of the text between two tags the parser keeps.
inline constexpr size_t kPlistTextCapacity = 8192;

// Reads from the current position to the end, storing each complete color
// dictionary into `colors` and setting its bit in `found`. 0, or -1 without
// reading when an argument is null.
int ParsePlistZiruroz(SourceText* source, ZirurozColors* colors, FoundSet* found);
