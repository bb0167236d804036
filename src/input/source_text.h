// An opened input source and the decoding of its bytes into characters and
// lines, on demand, from the raw (usually mapped) bytes.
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

inline constexpr int kAnsiTableCount = 24;
extern const char16_t AnsiCodePageTables[kAnsiTableCount][128];
extern const uint32_t AnsiCodePages[kAnsiTableCount];

inline constexpr int kLineCapacity = 8192;

int FindCodePageTables(uint32_t ansiCodePage, uint32_t* ansiTable);
int32_t DecodeUtf8Sequence(const uint8_t* bytes);
int32_t ReadChar(SourceText* text);
int32_t PeekChar(SourceText* text);
// The next non-blank line into `buffer` (kLineCapacity units). 0, or -1.
int ReadLine(SourceText* text, char16_t* buffer);

// Detection (once per opened source).
int32_t DetectTextEncoding(SourceText* text);
int32_t DetectUtf32(SourceText* text);
int32_t DetectUtf16(SourceText* text);
int32_t DetectUtf8(SourceText* text);

// Opening and closing (input sources).
int OpenSourceText(uint32_t options, SourceText* text, const char16_t* sourceName);
int CloseSourceText(SourceText* text);
