// Reads a file of 256 MiB through OpenSourceText and ReadLine, as UTF-8,
// UTF-16LE and ANSI, and puts the speed beside that of `wc -l` over the same
// file in the same run. Also prints the anonymous memory (RssAnon) before the
// file is opened and the most seen while reading it: the bytes are mapped,
// never copied, so it must not grow with the file. Build with
// -DCMAKE_BUILD_TYPE=Release for figures that mean anything.
//
//   read_line_bench [MiB]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "input/input_sources.h"
#include "input/source_text.h"
#include "input/text_decoding.h"
#include "platform/utf.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A line of /proc/self/status in KiB ("RssAnon", "RssFile").
long StatusKib(const char* field) {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  char line[256];
  long value = -1;
  size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, status) != nullptr)
    if (std::strncmp(line, field, length) == 0 && line[length] == ':')
      value = std::strtol(line + length + 1, nullptr, 10);
  std::fclose(status);
  return value;
}

// The next line of a ziruroz-like text with comments of varying length;
// every tenth line carries a non-ASCII letter (é), every fiftieth is blank.
std::u16string NextLine(unsigned line, unsigned& seed) {
  static const char16_t* const kWords[] = {u"color",      u"#1e90ff", u"dark",    u"bright",
                                           u"=",          u"the",     u"console", u"blue",
                                           u"0x00c0c0c0", u"ziruroz"};
  if (line % 50 == 49) return u"   \r\n";
  std::u16string text;
  unsigned words = 2 + line % 12;
  for (unsigned w = 0; w < words; ++w) {
    seed = seed * 1103515245 + 12345;
    if (w > 0) text += u' ';
    text += kWords[(seed >> 16) % 10];
  }
  if (line % 10 == 0) text += u" caf\u00e9";
  return text + u"\r\n";
}

std::string Encode(const std::u16string& line, int32_t encoding) {
  if (encoding == Utf8) return utf::ToUtf8(line);
  std::string bytes;
  for (char16_t c : line) {
    if (encoding == Utf16Le) {
      bytes += static_cast<char>(c & 0xFF);
      bytes += static_cast<char>(c >> 8);
    } else {
      bytes += static_cast<char>(c);  // Latin-1 letters are the same in 1252
    }
  }
  return bytes;
}

// Writes the text to `path` a block at a time, so that the benchmark itself
// holds no copy of it.
bool WriteText(const std::string& path, size_t bytes, int32_t encoding) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::string block = encoding == Utf16Le ? std::string("\xFF\xFE") : std::string();
  size_t written = 0;
  unsigned seed = 1;
  for (unsigned line = 0; written < bytes; ++line) {
    block += Encode(NextLine(line, seed), encoding);
    if (block.size() >= (1 << 20) || written + block.size() >= bytes) {
      size_t take = std::min(block.size(), bytes - written);
      if (std::fwrite(block.data(), 1, take, file) != take) break;
      written += take;
      block.clear();
    }
  }
  return std::fclose(file) == 0 && written == bytes;
}

struct ReadResult {
  double seconds = 1e9;
  unsigned lines = 0;
  int32_t encoding = -1;
  long peakAnonKib = 0;
};

ReadResult ReadAllLines(const std::u16string& path) {
  static char16_t buffer[kLineCapacity];
  ReadResult result;
  SourceText text{};
  auto start = Clock::now();
  if (OpenSourceText(ReportErrors, &text, path.c_str()) != 0) return result;
  result.encoding = text.encoding;
  result.peakAnonKib = StatusKib("RssAnon");
  while (ReadLine(&text, buffer) == 0) {
    if (++result.lines % (1 << 20) == 0)
      result.peakAnonKib = std::max(result.peakAnonKib, StatusKib("RssAnon"));
  }
  result.peakAnonKib = std::max(result.peakAnonKib, StatusKib("RssAnon"));
  CloseSourceText(&text);
  result.seconds = SecondsSince(start);
  return result;
}

// The best of three runs of `wc -l` over the file.
double WcSeconds(const std::string& path) {
  std::string command = "wc -l < '" + path + "' > /dev/null";
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    auto start = Clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    best = std::min(best, SecondsSince(start));
  }
  return best;
}

const char* EncodingName(int32_t encoding) {
  switch (encoding) {
    case Utf8: return "UTF-8";
    case Utf16Le: return "UTF-16LE";
    case Ansi: return "ANSI";
    default: return "?";
  }
}

}  // namespace

int main(int argc, char** argv) {
  size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 256;
  size_t bytes = mib << 20;
  const char* directory = std::getenv("TMPDIR");
  std::string path =
      std::string(directory != nullptr ? directory : "/tmp") + "/read_line_bench.txt";

  for (int32_t encoding : {Utf8, Utf16Le, Ansi}) {
    if (!WriteText(path, bytes, encoding)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      std::remove(path.c_str());
      return 1;
    }
    double wc = WcSeconds(path);
    long anonBefore = StatusKib("RssAnon");
    ReadResult best;
    for (int run = 0; run < 3; ++run) {
      ReadResult result = ReadAllLines(utf::FromUtf8(path));
      if (result.encoding < 0) break;
      if (result.seconds < best.seconds) best = result;
      best.peakAnonKib = std::max(best.peakAnonKib, result.peakAnonKib);
    }
    std::remove(path.c_str());
    if (best.encoding < 0 || wc < 0) {
      std::fprintf(stderr, "reading %s failed\n", EncodingName(encoding));
      return 1;
    }
    double mb = static_cast<double>(bytes) / 1e6;
    std::printf(
        "%-8s %zu MiB (read as %s), %u lines: ReadLine %.0f MB/s, wc -l %.0f MB/s, "
        "ReadLine at 1/%.1f of wc -l; RssAnon %ld KiB before, %ld KiB at most while reading\n",
        EncodingName(encoding), mib, EncodingName(best.encoding), best.lines, mb / best.seconds,
        mb / wc, best.seconds / wc, anonBefore, best.peakAnonKib);
  }
  return 0;
}
