// Result codes and capacities that more than one part of the module uses.
// A result code is an int32_t beside the system's error codes (which are
// positive), so the module's own codes are zero or negative.
#pragma once

#include <cstddef>
#include <cstdint>

// Characters of a path buffer with its NUL: the longest path the system takes.
inline constexpr size_t kPathCapacity = 32768;
// Characters of a message, a reply of the host and other short texts, with
// the NUL. The host's expansion buffer and its GUI replies are this size.
inline constexpr size_t kMessageCapacity = 1024;

// What a command returns to the shell.
enum class CommandResult : int {
  kSuccess = 0,
  kError = 1,    // a wrong option (nothing was changed), or the console refused a change
  kFailure = 2,  // loading, reading the console or saving failed
};
[[nodiscard]] constexpr int ToInt(CommandResult result) { return static_cast<int>(result); }

// What taking one option of a command's arguments ends with.
enum class OptionResult : int {
  kContinue = 0,
  kError = 1,       // reported; the command returns kError
  kHelpShown = -2,  // "/?" printed the help; the command returns kSuccess
};

// Results of opening an input source, besides the system's and the internet
// module's error codes (positive) and minus an HTTP status (-400 and below).
enum class SourceResult : int32_t {
  kOpened = 0,
  kBadArgument = -1,      // a null or empty name or text
  kNotAUrl = -2,          // a web address of a scheme that is not fetched
  kNoClipboardText = -3,  // the clipboard gave no text; said when the source reports
  kEmpty = -100,          // the source holds no bytes; the caller reports it
};
[[nodiscard]] constexpr int32_t ToInt(SourceResult result) { return static_cast<int32_t>(result); }

// Opening an output file failed and the system gave no code.
inline constexpr int32_t kOpenFailedWithoutCode = 42;
