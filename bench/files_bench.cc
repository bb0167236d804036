// Loading zirurozs from files on disk, in process: calls per second for a
// file of each format, the property-list and JSON parsers alone over such a
// file in memory, and the throughput of the text parser over a 16 MiB file (the largest source)
// beside `wc -l` on the same file.
//
// With a directory (files_bench DIR): the parsers alone over every
// .itermcolors and .json file in it, all held in memory and read one after
// the other, as a batch meets them; by the encoding the detection finds.
// With a count of passes after it (files_bench DIR N), each parser reads its
// files N times untimed instead: a fixed amount of work for a profiler that
// counts instructions. Where the processor has the wide instructions the
// property lists are also read without them.

#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/processor.h"
#include "color/color_value.h"
#include "files/json_parser.h"
#include "files/plist_parser.h"
#include "files/ziruroz_loader.h"
#include "files/ziruroz_writer.h"
#include "host/host.h"
#include "input/encoding_detection.h"
#include "platform/files.h"
#include "platform/sim/world.h"
#include "platform/utf.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The CPU time of this thread, in seconds: on a machine shared with other
// work the time it waited for a processor is left out.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Loads `path` in rounds until about `budget` seconds have passed.
double LoadsPerSecond(const std::u16string& path, double budget) {
  long long calls = 0;
  ZirurozColors colors{};
  Clock::time_point start = Clock::now();
  double elapsed = 0;
  do {
    for (int i = 0; i < 100; ++i) {
      if (LoadZiruroz(path.c_str(), &colors, ZirurozFlags::kNoSuccessMessage) != 0) return 0;
    }
    calls += 100;
    elapsed = Seconds(Clock::now() - start);
  } while (elapsed < budget);
  return static_cast<double>(calls) / elapsed;
}

int ParseJson(SourceText* text, ZirurozColors* colors, FoundSet* found) {
  JsonOutcome outcome{};
  return ParseJsonZiruroz(text, colors, found, &outcome);
}

// A parser alone over the bytes of `path`, held in memory: the best of
// five rounds of about 0.2 s, in MB/s.
void TimeParser(const std::string& path, const char* label,
                int (*parse)(SourceText*, ZirurozColors*, FoundSet*)) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  SourceText text{};
  text.data = reinterpret_cast<const uint8_t*>(bytes.data());
  text.size = static_cast<uint32_t>(bytes.size());
  text.ansiCodePage = 1252;
  text.replacement = 0xFFFD;
  DetectTextEncoding(&text);
  const uint32_t start = text.position;
  double best = 0;
  for (int round = 0; round < 5; ++round) {
    long long parses = 0;
    Clock::time_point begin = Clock::now();
    double elapsed = 0;
    do {
      for (int i = 0; i < 1000; ++i) {
        ZirurozColors colors{};
        FoundSet found = 0;
        text.position = start;
        parse(&text, &colors, &found);
        if (found != 0xFFFF) {
          std::printf("parsing %s in memory failed\n", path.c_str());
          return;
        }
      }
      parses += 1000;
      elapsed = Seconds(Clock::now() - begin);
    } while (elapsed < 0.2);
    best =
        std::max(best, static_cast<double>(parses) * static_cast<double>(bytes.size()) / elapsed);
  }
  std::printf("%-17s in memory          %10.0f MB/s\n", label, best / 1e6);
}

void TimeFormats(const std::string& dir) {
  ZirurozInfo info{u"Bench", u"Tinctor", u"https://example.invalid/", u"Free", 0x07};
  struct Case {
    const char* label;
    ZirurozFormat format;
    const char* name;
  } cases[] = {{"text", ZirurozFormat::kText, "bench.txt"},
               {"INI", ZirurozFormat::kIni, "bench.ini"},
               {"XML property list", ZirurozFormat::kPlist, "bench.itermcolors"},
               {"JSON", ZirurozFormat::kJson, "bench.json"}};
  for (const Case& c : cases) {
    std::u16string path = utf::FromUtf8(dir + "/" + c.name);
    if (SaveZiruroz(c.format, &DefaultZiruroz, path.c_str(),
                    ZirurozFlags::kNoSuccessMessage | ZirurozFlags::kOverwrite, &info) != 0) {
      std::printf("saving %s failed\n", c.name);
      continue;
    }
    uintmax_t size = std::filesystem::file_size(dir + "/" + c.name);
    std::printf("LoadZiruroz %-18s (%5ju bytes) %10.0f calls/s\n", c.label, size,
                LoadsPerSecond(path, 1.0));
    if (c.format == ZirurozFormat::kPlist)
      TimeParser(dir + "/" + c.name, "ParsePlistZiruroz", ParsePlistZiruroz);
    if (c.format == ZirurozFormat::kJson)
      TimeParser(dir + "/" + c.name, "ParseJsonZiruroz", ParseJson);
  }
}

// A property list laid out as the public collections of schemes write
// them: sorted keys, an alpha and a color space in each color, numbers of
// seventeen digits and the other colors a terminal keeps beside the sixteen.
void TimeCollectionPlist(const std::string& dir) {
  const char* keys[] = {
      "Ansi 0 Color",     "Ansi 1 Color",  "Ansi 10 Color",       "Ansi 11 Color",
      "Ansi 12 Color",    "Ansi 13 Color", "Ansi 14 Color",       "Ansi 15 Color",
      "Ansi 2 Color",     "Ansi 3 Color",  "Ansi 4 Color",        "Ansi 5 Color",
      "Ansi 6 Color",     "Ansi 7 Color",  "Ansi 8 Color",        "Ansi 9 Color",
      "Background Color", "Bold Color",    "Cursor Color",        "Cursor Text Color",
      "Foreground Color", "Link Color",    "Selected Text Color", "Selection Color"};
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n<dict>\n";
  char number[32];
  unsigned seed = 12345;
  auto component = [&](const char* name) {
    seed = seed * 1103515245u + 12345u;
    std::snprintf(number, sizeof number, "%.17g", (seed >> 16 & 0xFF) / 255.0);
    text += std::string("\t\t<key>") + name + " Component</key>\n\t\t<real>" + number + "</real>\n";
  };
  for (const char* key : keys) {
    text += std::string("\t<key>") + key + "</key>\n\t<dict>\n";
    text += "\t\t<key>Alpha Component</key>\n\t\t<real>1</real>\n";
    component("Blue");
    text += "\t\t<key>Color Space</key>\n\t\t<string>sRGB</string>\n";
    component("Green");
    component("Red");
    text += "\t</dict>\n";
  }
  text += "</dict>\n</plist>\n";
  const std::string path = dir + "/collection.itermcolors";
  std::ofstream(path, std::ios::binary) << text;
  std::printf("XML property list as the collections write them (%zu bytes):\n", text.size());
  TimeParser(path, "ParsePlistZiruroz", ParsePlistZiruroz);
}

// The sixteen color lines repeated up to `bytes`.
void WriteLargeText(const std::string& path, size_t bytes) {
  std::string block;
  char line[32];
  for (int i = 0; i < 16; ++i) {
    std::snprintf(line, sizeof line, "Color %-2d :  #%06x\r\n", i, SwapRedBlue(DefaultZiruroz[i]));
    block += line;
  }
  std::string chunk;
  while (chunk.size() < (1u << 20)) chunk += block;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (size_t written = 0; written < bytes; written += chunk.size())
    out.write(chunk.data(), static_cast<std::streamsize>(std::min(chunk.size(), bytes - written)));
}

// The largest source a load takes (platform/files.h); a larger one is
// refused, which would time nothing.
void TimeLargeText(const std::string& dir) {
  constexpr size_t kBytes = win::kLargestSourceSize;
  std::string path = dir + "/large.txt";
  WriteLargeText(path, kBytes);
  const double megabytes = static_cast<double>(kBytes) / 1e6;
  std::u16string wide = utf::FromUtf8(path);

  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    ZirurozColors colors{};
    Clock::time_point start = Clock::now();
    int result = LoadZiruroz(wide.c_str(), &colors, ZirurozFlags::kNoSuccessMessage);
    double seconds = Seconds(Clock::now() - start);
    if (result != 0) {
      std::printf("loading the large file failed\n");
      std::filesystem::remove(path);
      return;
    }
    best = std::min(best, seconds);
  }
  double bestWc = 1e9;
  std::string lines;
  std::string command = "wc -l < '" + path + "'";
  for (int run = 0; run < 3; ++run) {
    Clock::time_point start = Clock::now();
    FILE* wc = popen(command.c_str(), "r");
    char buffer[64] = {0};
    if (wc == nullptr || std::fgets(buffer, sizeof buffer, wc) == nullptr) break;
    pclose(wc);
    bestWc = std::min(bestWc, Seconds(Clock::now() - start));
    lines = buffer;
    if (!lines.empty() && lines.back() == '\n') lines.pop_back();
  }
  std::printf("%zu MiB text ziruroz (%s lines), best of 3:\n", kBytes >> 20, lines.c_str());
  std::printf("  LoadZiruroz  %8.3f s %9.1f MB/s\n", best, megabytes / best);
  std::printf("  wc -l        %8.3f s %9.1f MB/s\n", bestWc, megabytes / bestWc);
  std::filesystem::remove(path);
}

struct HeldFile {
  std::string bytes;
  SourceText text;
  uint32_t start;
};

// Every file of `dir` with the extension, in memory, its encoding detected.
std::vector<HeldFile> HoldFiles(const std::string& dir, const std::string& extension) {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().extension() == extension) paths.push_back(entry.path().string());
  std::sort(paths.begin(), paths.end());
  std::vector<HeldFile> files(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    std::ifstream in(paths[i], std::ios::binary);
    files[i].bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  for (HeldFile& file : files) {
    file.text = SourceText{};
    file.text.data = reinterpret_cast<const uint8_t*>(file.bytes.data());
    file.text.size = static_cast<uint32_t>(file.bytes.size());
    file.text.ansiCodePage = 1252;
    file.text.replacement = 0xFFFD;
    DetectTextEncoding(&file.text);
    file.start = file.text.position;
  }
  return files;
}

// One pass of a parser over the held files whose encoding `wanted` takes.
void ParseHeld(std::vector<HeldFile>& files, bool (*wanted)(int encoding),
               int (*parse)(SourceText*, ZirurozColors*, FoundSet*)) {
  for (HeldFile& file : files) {
    if (!wanted(file.text.encoding)) continue;
    ZirurozColors colors{};
    FoundSet found = 0;
    file.text.position = file.start;
    parse(&file.text, &colors, &found);
  }
}

// One parser over the held files whose encoding `wanted` takes, the best of
// five rounds of about 0.2 s of CPU time; with `passes`, that many passes
// untimed.
void TimeHeld(std::vector<HeldFile>& files, const char* label, bool (*wanted)(int encoding),
              int (*parse)(SourceText*, ZirurozColors*, FoundSet*), int passes) {
  size_t bytes = 0, count = 0;
  for (const HeldFile& file : files)
    if (wanted(file.text.encoding)) bytes += file.bytes.size(), ++count;
  if (count == 0) return;
  if (passes > 0) {
    for (int pass = 0; pass < passes; ++pass) ParseHeld(files, wanted, parse);
    std::printf("  %-26s %4zu files %9.0f KB, %d passes\n", label, count,
                static_cast<double>(bytes) / 1e3, passes);
    return;
  }
  double best = 0;
  for (int round = 0; round < 5; ++round) {
    long long rounds = 0;
    const double begin = ThreadSeconds();
    double elapsed = 0;
    do {
      ParseHeld(files, wanted, parse);
      ++rounds;
      elapsed = ThreadSeconds() - begin;
    } while (elapsed < 0.2);
    best = std::max(best, static_cast<double>(rounds) * static_cast<double>(bytes) / elapsed);
  }
  std::printf("  %-26s %4zu files %9.0f KB %8.0f MB/s %8.2f us a file\n", label, count,
              static_cast<double>(bytes) / 1e3, best / 1e6,
              static_cast<double>(bytes) / static_cast<double>(count) / best * 1e6);
}

void TimeDirectory(const std::string& dir, int passes) {
  std::printf("The parsers over the files of %s, held in memory:\n", dir.c_str());
  auto all = [](int) { return true; };
  auto bytes = [](int encoding) { return encoding == Utf8 || encoding == Ansi; };
  auto others = [](int encoding) { return encoding != Utf8 && encoding != Ansi; };
  std::vector<HeldFile> plists = HoldFiles(dir, ".itermcolors");
  TimeHeld(plists, "property lists, all", all, ParsePlistZiruroz, passes);
  TimeHeld(plists, "  in UTF-8 or ANSI", bytes, ParsePlistZiruroz, passes);
  TimeHeld(plists, "  in other encodings", others, ParsePlistZiruroz, passes);
  if (processor::HasWideVectors()) {
    // The same work in the instructions of the baseline processor.
    processor::UseBaselineOnly(true);
    TimeHeld(plists, "  all, baseline processor", all, ParsePlistZiruroz, passes);
    processor::UseBaselineOnly(false);
  }
  std::vector<HeldFile> jsons = HoldFiles(dir, ".json");
  TimeHeld(jsons, "JSON, all", all, ParseJson, passes);
  TimeHeld(jsons, "  in UTF-8 or ANSI", bytes, ParseJson, passes);
  TimeHeld(jsons, "  in other encodings", others, ParseJson, passes);
}

}  // namespace

int main(int argc, char** argv) {
  sim::Reset();
  host::ResetState();
  if (argc == 2 || argc == 3) {
    TimeDirectory(argv[1], argc == 3 ? std::atoi(argv[2]) : 0);
    return 0;
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "files-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  TimeFormats(pattern);
  TimeCollectionPlist(pattern);
  TimeLargeText(pattern);
  std::filesystem::remove_all(pattern);
  return 0;
}
