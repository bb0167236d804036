// SplitArguments with every combination of flags: the table it fills stays
// inside its buffer, each value terminated and of its stated length.
//
// Input: the flags byte, then the text (see fuzz_support::Widen).
#include <cstdint>
#include <string>

#include "base/arguments.h"
#include "tests/fuzz/fuzz_support.h"

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz_support::QuietWorld();
  std::u16string text = fuzz_support::Widen(data + 1, size - 1);
  int count = SplitArguments(static_cast<SplitFlags>(data[0]), text.c_str());
  Check(count >= -1 && count <= kMaxArguments, "count out of range");
  Check(count < 0 || count == ArgCount, "count differs from the table");
  Check(ArgCount >= 0 && ArgCount <= kMaxArguments, "table count out of range");
  for (int i = 0; i < ArgCount; ++i) {
    const char16_t* value = ArgValues[i];
    if (value == nullptr) continue;
    Check(value >= ArgBuffer && value < ArgBuffer + kArgBufferSize, "value outside the buffer");
    size_t room = static_cast<size_t>(ArgBuffer + kArgBufferSize - value);
    size_t length = 0;
    while (length < room && value[length] != 0) ++length;
    Check(length < room, "value not terminated inside the buffer");
    Check(static_cast<size_t>(ArgLengths[i]) == length, "stated length differs");
  }
  return 0;
}
