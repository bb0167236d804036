// The buffered UTF-8 output of a saved ziruroz: wide text is collected,
// converted and written in large pieces. A named file is written as a new
// file beside its target and takes the target's place only when everything
// reached the disk, so a failed save leaves the old file as it was; it keeps
// what the system keeps when a file replaces another (on Linux the mode,
// the group, and the owner where permitted). A file with other hard links is
// written in place once the new file is complete, so that every name keeps
// seeing the one file. A device or a pipe is written where it stands.
#pragma once

#include <cstdint>

#include "base/results.h"
#include "platform/types.h"

inline constexpr uint32_t kOutputTextCapacity = 8192;
inline constexpr uint32_t kOutputByteCapacity = 3 * kOutputTextCapacity;

struct OutputFile {
  win::Handle handle;
  bool isStandardOutput;  // never closed here
  uint32_t count;         // units held in `text`
  char16_t text[kOutputTextCapacity];
  char bytes[kOutputByteCapacity];
  char16_t* targetPath;  // owned; null when written in place
  char16_t* workPath;    // owned: the new file that replaces the target
  int32_t failure;       // the first write error; the file is then discarded
  bool replaces;         // the target exists: the new file replaces it
  bool inPlace;          // ... and has other hard links: it is written over
};

// "-" opens standard output; an existing device or pipe is opened as it is;
// any other path gets a new file beside the file it names (through its
// links). Null with the last-error code set on failure: 13 for a null or
// empty path, 8 when memory is short, else the system's code.
[[nodiscard]] OutputFile* OpenOutputFile(const char16_t* path);

// Appends a NUL-terminated text; a text longer than the buffer goes out in
// slices that never split a surrogate pair. 0, a write error, or -1 for null.
[[nodiscard]] int32_t WriteOutputText(OutputFile* out, const char16_t* text);

// Converts the buffered text to UTF-8 and writes it. 0, or the system's code
// (the buffer then keeps its text); -1 for null.
[[nodiscard]] int32_t FlushOutputFile(OutputFile* out);

// Flushes, closes and frees. A file is moved over its target (or, for a
// target with other hard links, copied into it) only when no write failed;
// otherwise the new file is deleted. When copying into the target fails
// after it was begun, the new file stays beside it, complete. Returns the
// first error.
int32_t CloseOutputFile(OutputFile* out);
