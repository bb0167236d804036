// Cuts a command's argument text into the module-wide argument table.
#pragma once

#include <cstdint>

#include "base/flags.h"
#include "base/results.h"

inline constexpr int kMaxArguments = 1024;
inline constexpr int kArgBufferSize = 8192;  // MAX_ARG_LEN

enum class SplitFlags : uint32_t {
  kNone = 0,           // as kWhiteSpace
  kWhiteSpace = 0x01,  // white space outside quotes ends an argument
  kComma = 0x02,       // a comma outside quotes ends an argument
  kSwitches = 0x04,    // "/" starts a new switch (not inside a URL)
  kUpperCase = 0x80,   // every stored character is upper-cased
};
template <>
struct IsFlagSet<SplitFlags> : std::true_type {};

extern int32_t ArgCount;
extern char16_t* ArgValues[kMaxArguments];
extern int32_t ArgLengths[kMaxArguments];
extern char16_t ArgBuffer[kArgBufferSize];

// Upper-cases `argument` in place (as the system upper-cases) and reports
// `format` with it, the one "%s" of the format. Returns OptionResult::kError.
OptionResult ReportArgumentError(const char16_t* format, char16_t* argument);

// Fills the table from `text`. Returns the count, or -1 for a null text
// (table untouched) or after a buffer overflow (reported; count 0).
int SplitArguments(SplitFlags flags, const char16_t* text);
