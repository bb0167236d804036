// The ZIRUROZ command in process, with a fresh world and module each time:
// every outcome is 0, 1 or 2, and a command that fails leaves the console's
// colors as they were. Reading (/R) and saving (/S) are left out, as they
// would reach any file and the network; the load fuzzer covers reading.
#include <cstdint>
#include <cstring>
#include <string>

#include "commands/ziruroz_command.h"
#include "platform/sim/world.h"
#include "tests/fuzz/fuzz_support.h"

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text = fuzz_support::Widen(data, size);
  // The splitter drops quotes, so "/"s:" is a save too: look without them.
  std::u16string unquoted;
  for (char16_t c : text)
    if (c != u'"') unquoted += c;
  for (size_t i = 0; i + 1 < unquoted.size(); ++i) {
    char16_t letter = unquoted[i + 1] | 0x20;
    if (unquoted[i] == u'/' && (letter == u'r' || letter == u's')) return -1;  // not kept
  }
  fuzz_support::QuietWorld();
  fuzz_support::StartModule();
  win::ColorRef before[16];
  std::memcpy(before, sim::TheWorld().console.colors, sizeof before);
  int result = ziruroz(text.data());
  Check(result >= 0 && result <= 2, "result out of range");
  if (result != 0)
    Check(std::memcmp(before, sim::TheWorld().console.colors, sizeof before) == 0,
          "a failed command changed the colors");
  fuzz_support::StopModule();
  return 0;
}
