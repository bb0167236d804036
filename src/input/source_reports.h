// What the openings of an input source share: the failed step's code, a
// copy of a name, and the reports that honour the source's ReportErrors.
#pragma once

#include <cstddef>
#include <cstdint>

#include "input/source_text.h"
#include "platform/types.h"

// The block in which a download or a copy moves its bytes.
inline constexpr win::Dword kTransferBlockSize = 8192;

// The calling step's error code. A failed call always yields a failure,
// even if the system left no code.
int32_t LastFailure();

// A copy of `text` on the heap (HeapFree frees it); null when memory ran out.
char16_t* CopyText(const char16_t* text);

// True when the source reports its own failures.
bool Reporting(const SourceText* text);

// The message line with `subject`, then the code's text on a line of its own.
void ReportWithText(const SourceText* text, const char16_t* message, const char16_t* subject,
                    int32_t code);

// A copy of a name could not be made: said as the open's failure, so that
// the command that fails for it does not fail without a word. The code.
int32_t NoMemoryFor(const SourceText* text, const char16_t* subject);

// The input is larger than the largest source.
void ReportTooBig(const SourceText* text);
