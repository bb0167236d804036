// The whole load path, as ZIRUROZ /R reads a file: the input is written to a
// file and loaded with LoadZiruroz, through detection, decoding, format
// recognition and the parsers. The code page and flags vary with the size.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/ziruroz_loader.h"
#include "platform/sim/world.h"
#include "platform/utf.h"
#include "tests/fuzz/fuzz_support.h"

using fuzz_support::Check;

namespace {

std::string FilePath() {
  char pattern[] = "/tmp/tinctor-fuzz-XXXXXX";
  const char* dir = mkdtemp(pattern);
  Check(dir != nullptr, "no temporary directory");
  static std::string path = std::string(dir) + "/colors.txt";
  std::atexit([] {
    std::remove(path.c_str());
    rmdir(path.substr(0, path.rfind('/')).c_str());
  });
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = FilePath();
  static const std::u16string name = utf::FromUtf8(path);
  fuzz_support::QuietWorld();
  sim::TheWorld().ansiCodePage = size % 5 == 0 ? 65001 : size % 5 == 1 ? 866 : 1252;
  FILE* file = std::fopen(path.c_str(), "wb");
  Check(file != nullptr, "cannot write the file");
  if (size != 0) std::fwrite(data, 1, size, file);
  std::fclose(file);

  ZirurozColors colors;
  ZirurozFlags flags = size % 2 == 0 ? ZirurozFlags::kAllowIncomplete : ZirurozFlags::kNone;
  int result = LoadZiruroz(name.c_str(), &colors, flags);
  Check(result == 0 || result == 1, "result neither 0 nor 1");
  int real = 0;
  for (uint32_t entry : colors.entry) {
    Check(IsRealColor(entry) || entry == AbsentColor, "an entry is neither a color nor absent");
    real += IsRealColor(entry);
  }
  Check(result == 0 ? real > 0 && (flags != ZirurozFlags::kNone || real == 16) : real == 0,
        "the colors do not match the result");
  return 0;
}
