// An opened input source: its raw (usually mapped) bytes, their encoding,
// and the reading position. Opened and closed by input_sources.h, its
// encoding decided by encoding_detection.h, read by text_decoding.h.
#pragma once

#include <cstdint>

#include "platform/types.h"

enum TextEncoding : int32_t {
  Ansi = 0,
  Utf16Le = 1,
  Utf16Be = 2,
  Utf8 = 3,
  Utf32Le = 32,
  Utf32Be = 33,
};

enum SourceOptions : uint32_t {
  ReportErrors = 0x001,
};

struct SourceText {
  const uint8_t* data;  // raw bytes, read-only
  char16_t* name;       // owned
  char16_t* tempPath;   // owned, or null: deleted on close
  win::Handle file;
  win::Handle mapping;
  int32_t error;     // result of the open; kept on close
  int32_t encoding;  // TextEncoding
  uint32_t size;
  uint32_t position;  // byte offset of the next character
  uint32_t bomLength;
  uint32_t ansiCodePage;
  uint32_t ansiTable;    // index into AnsiCodePageTables
  char16_t replacement;  // always U+FFFD
  uint32_t options;      // SourceOptions
};

// Characters of a line buffer of ReadLine, with the NUL.
inline constexpr int kLineCapacity = 8192;
