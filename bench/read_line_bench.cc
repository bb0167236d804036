// Reads 256 MiB of text through ReadLine, as UTF-8 and as ANSI, and puts the
// speed beside that of `wc -l` over the same bytes. Build with
// -DCMAKE_BUILD_TYPE=Release for figures that mean anything.
//
//   read_line_bench [MiB]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "input/source_text.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Lines of a ziruroz-like text with comments of varying length; every tenth
// line carries a non-ASCII letter (é), every fiftieth is blank.
std::string MakeText(size_t bytes, bool utf8) {
  static const char* const kWords[] = {"color", "#1e90ff", "dark", "bright",     "=",
                                       "the",   "console", "blue", "0x00c0c0c0", "ziruroz"};
  const std::string accent = utf8 ? "\xC3\xA9" : "\xE9";
  std::string text;
  text.reserve(bytes + 256);
  unsigned seed = 1;
  for (unsigned line = 0; text.size() < bytes; ++line) {
    if (line % 50 == 49) {
      text += "   \r\n";
      continue;
    }
    const unsigned words = 2 + line % 12;
    for (unsigned w = 0; w < words; ++w) {
      seed = seed * 1103515245 + 12345;
      if (w > 0) text += ' ';
      text += kWords[(seed >> 16) % 10];
    }
    if (line % 10 == 0) text += " caf" + accent;
    text += "\r\n";
  }
  text.resize(bytes);
  return text;
}

struct ReadResult {
  double seconds;
  unsigned lines;
};

ReadResult ReadAllLines(const std::string& bytes, int32_t encoding) {
  SourceText text{};
  text.data = reinterpret_cast<const uint8_t*>(bytes.data());
  text.size = static_cast<uint32_t>(bytes.size());
  text.encoding = encoding;
  text.ansiCodePage = 1252;
  text.replacement = 0xFFFD;
  FindCodePageTables(text.ansiCodePage, &text.ansiTable);
  static char16_t buffer[kLineCapacity];
  ReadResult result{0, 0};
  const auto start = Clock::now();
  while (ReadLine(&text, buffer) == 0) ++result.lines;
  result.seconds = SecondsSince(start);
  return result;
}

// The best of three runs of `wc -l` over the bytes written to a file.
double WcSeconds(const std::string& bytes) {
  const char* dir = std::getenv("TMPDIR");
  const std::string path = std::string(dir ? dir : "/tmp") + "/read_line_bench.txt";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
  std::fclose(file);
  const std::string command = "wc -l < '" + path + "' > /dev/null";
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) {
      std::fprintf(stderr, "wc -l failed\n");
      std::exit(1);
    }
    const double seconds = SecondsSince(start);
    if (seconds < best) best = seconds;
  }
  std::remove(path.c_str());
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 256;
  const size_t bytes = mib << 20;
  const double mibs = static_cast<double>(bytes) / (1 << 20);

  for (bool utf8 : {true, false}) {
    const std::string text = MakeText(bytes, utf8);
    const double wc = WcSeconds(text);
    ReadResult best{1e9, 0};
    for (int run = 0; run < 3; ++run) {
      const ReadResult result = ReadAllLines(text, utf8 ? Utf8 : Ansi);
      if (result.seconds < best.seconds) best = result;
    }
    std::printf(
        "%-5s %zu MiB, %u lines: ReadLine %.3f s (%.0f MiB/s), wc -l %.3f s (%.0f MiB/s), "
        "ReadLine at 1/%.1f of wc -l\n",
        utf8 ? "UTF-8" : "ANSI", mib, best.lines, best.seconds, mibs / best.seconds, wc, mibs / wc,
        best.seconds / wc);
  }
  return 0;
}
