// Turning a source name into the bytes of a text: files, web addresses, the
// clipboard, and standard input (a console or a pipe).
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/results.h"
#include "input/source_text.h"
#include "platform/types.h"

// Opens `sourceName`: "clip:" (the clipboard's text), "-" (standard input),
// a web address (downloaded to a temporary file first), or a file or device.
// Its bytes are mapped or copied into `text`, their encoding detected, and
// the position set behind a byte-order mark. Returns 0; a system or internet
// error code; minus an HTTP status of 400 or more; SourceResult::kEmpty when
// there are no bytes (the caller reports it); kNoClipboardText when the
// clipboard gave no text (reported); kBadArgument (nothing done) for a null
// or empty argument. After a failure `text` holds only the error.
[[nodiscard]] int OpenSourceText(uint32_t options, SourceText* text, const char16_t* sourceName);
// Unmaps, closes and frees what the open took, deletes a downloaded copy and
// clears `text` except its error. 0, or -1 for null. Closing twice is safe.
int CloseSourceText(SourceText* text);

// 0 for an http or https URL; else the number of wildcard elements: each "*"
// and "?", and each bracket group from "[" to the next "]".
[[nodiscard]] int CountWildcards(const char16_t* name);

// True when the handle's console mode can be read. The numbers -10, -11 and
// -12 stand for the standard input, output and error handles.
[[nodiscard]] bool IsConsoleHandle(win::Handle handle);

// The text of a reader's result code, without trailing white space, into
// `buffer` (kMessageCapacity characters). Returns 0, or -1 for a null buffer.
int DescribeSourceError(char16_t* buffer, int32_t code);
