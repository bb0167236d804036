// Turning a source name (a file, a web address, "clip:", "-", or the
// built-in "<defaults>") into sixteen colors, with the one message that says
// what was loaded or why nothing was.
#pragma once

#include <cstdint>

#include "color/ziruroz.h"
#include "input/source_text.h"

// 0 on success; 1 on any failure (then every entry is AbsentColor); -1
// (nothing done, nothing printed) for a null name or colors. Entries a file
// leaves undefined are AbsentColor (accepted only with ZirurozFlags::kAllowIncomplete).
[[nodiscard]] int LoadZiruroz(const char16_t* name, ZirurozColors* colors, ZirurozFlags flags);
// The same; after a failure `reason` (kMessageCapacity characters, or null)
// says what went wrong, without the name: the loader's own words ("File is
// empty", "Unknown file type", ...) or the system's text for the error that
// stopped the source from opening. Empty after a success.
[[nodiscard]] int LoadZiruroz(const char16_t* name, ZirurozColors* colors, ZirurozFlags flags,
                              char16_t* reason);

// The format of an open source, judged by its first lines that pass a test;
// `position` is left where it was. kNotRecognised when none is (also for null).
ZirurozFormat DetectZirurozFileFormat(SourceText* source);
