// Deciding the encoding of an opened source from its first bytes. Each test
// reads a bounded prefix. A test that finds a byte-order mark sets the
// source's bomLength; none of them moves the position.
#pragma once

#include <cstdint>

#include "input/source_text.h"

// Decides and stores the source's encoding, tried in this order: UTF-32,
// UTF-16, UTF-8 when the ANSI code page is 65001, UTF-8, else Ansi; moves
// the position behind a byte-order mark. The encoding; 0 (Ansi) for null.
int32_t DetectTextEncoding(SourceText* text);

// Utf32Le or Utf32Be when the text's size is a multiple of four and its
// zero and non-zero 16-bit units fall as in UTF-32 text; else 0.
int32_t DetectUtf32(SourceText* text);
// Utf16Le or Utf16Be for a byte-order mark, or when spaces and NUL bytes
// fall mostly on the even or the odd bytes; else 0.
int32_t DetectUtf16(SourceText* text);
// Utf8 for a byte-order mark, or when the prefix holds at least one
// multi-byte sequence and no broken one; else 0 (pure ASCII gives 0).
int32_t DetectUtf8(SourceText* text);
