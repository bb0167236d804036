// The one way errors reach the user: the plug-in's prefix (with the batch
// file and line inside a batch file) on standard error, then the message.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/results.h"

// Writes "Tinctor plugin: " and, inside a batch file, "NAME [LINE]  ".
int PrintErrorPrefix();

// The system's text for `code` (or "Unknown error" for -1, "Error %d" when
// the system has none), without trailing white space. With `includeInternet`
// the internet module's texts are searched too. Returns 0, or -1 for a null
// buffer. The buffer holds kMessageCapacity characters.
int FormatSystemError(char16_t* buffer, int32_t code, bool includeInternet = false);

// Writes the prefix, then `format` with its values, to standard error. Uses
// no memory of the heap; a message beyond a path and a line is cut.
void ReportError(const char16_t* format, ...);
// Writes the prefix, `message`, and the "   %s" line with the system's text.
void ReportSystemError(const char16_t* message, int32_t code);
// The same with the message in three parts, typically a text, a file name
// and a text.
void ReportSystemErrorFor(const char16_t* before, const char16_t* name, const char16_t* after,
                          int32_t code);

// Output on standard output goes through the host's Printf and QPuts, which
// return a negative number for a text they could not write (a full device,
// a pipe whose reader has gone). NoteOutput takes that result, keeps the
// first failure's code and passes the result on.
int NoteOutput(int result);
// A command's output begins: no failure noted.
void BeginOutput();
// A command's output ends: a noted failure is reported once, on standard
// error, and the command fails for it (CommandResult::kFailure) whatever it
// did otherwise; else `result` stands.
int EndOutput(int result);

// The standard error handle, as every Qprintf of the module receives it.
void* StandardError();
