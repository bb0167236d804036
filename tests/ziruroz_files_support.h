// Helpers of the ziruroz file tests: texts held in memory as an opened
// source, the encodings a file may come in, and the reference ziruroz of the
// fixture files.
#pragma once

#include <string>

#include "color/ziruroz.h"
#include "input/source_text.h"

namespace files_support {

// An opened source over `bytes` (kept alive by the record), its encoding
// detected as for a file.
struct MemorySource {
  explicit MemorySource(std::string bytes);
  MemorySource(const MemorySource&) = delete;
  MemorySource& operator=(const MemorySource&) = delete;
  std::string bytes;
  SourceText text{};
};

enum class Encoding { Utf8, Utf8Bom, Utf16LeBom, Utf16BeBom, Utf32LeBom, Utf32Be, Ansi1252 };
inline constexpr Encoding kAllEncodings[] = {
    Encoding::Utf8,       Encoding::Utf8Bom, Encoding::Utf16LeBom, Encoding::Utf16BeBom,
    Encoding::Utf32LeBom, Encoding::Utf32Be, Encoding::Ansi1252};
const char* EncodingName(Encoding encoding);

// `utf8` in `encoding`; for code page 1252 only characters up to U+00FF
// and the few punctuation marks the fixtures use.
std::string Encode(const std::string& utf8, Encoding encoding);

// The ziruroz that every fixture file defines.
ZirurozColors FixtureColors();

std::string FixturePath(const std::string& name);

std::string ColorsText(const ZirurozColors& colors);

}  // namespace files_support
