// Times the color text operations and the argument splitter; prints the
// nanoseconds one call takes.

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "base/arguments.h"
#include "color/color_value.h"

namespace {

using Clock = std::chrono::steady_clock;

// Keeps the optimiser from dropping the calls.
volatile uint32_t sink;

// Calls `body` in rounds until about `budget` has passed; ns per call.
template <typename Body>
double NanosecondsPerCall(Body body,
                          std::chrono::milliseconds budget = std::chrono::milliseconds(150)) {
  constexpr int kRound = 1000;
  long long calls = 0;
  Clock::time_point start = Clock::now();
  Clock::duration elapsed{};
  do {
    for (int i = 0; i < kRound; ++i) body();
    calls += kRound;
    elapsed = Clock::now() - start;
  } while (elapsed < budget);
  return std::chrono::duration<double, std::nano>(elapsed).count() / static_cast<double>(calls);
}

void Report(const char* what, double ns) { std::printf("%-44s %9.1f ns/call\n", what, ns); }

void TimeParsing() {
  struct Case {
    const char* label;
    const char16_t* text;
  };
  const Case cases[] = {
      {"ParseColorValue name (LightGoldenrodYellow)", u"LightGoldenrodYellow"},
      {"ParseColorValue name (red)", u"red"},
      {"ParseColorValue #rrggbb", u"#1a2b3c"},
      {"ParseColorValue #rgb", u"#f0a"},
      {"ParseColorValue grey spelling", u"Dark Slate Grey"},
      {"ParseColorValue miss", u"nocolor"},
  };
  for (const Case& c : cases)
    Report(c.label, NanosecondsPerCall([&] { sink = ParseColorValue(c.text); }));
}

void TimeFormatting() {
  const char* labels[] = {"FormatColor 0 (#rrggbb)",    "FormatColor 1 (#rgb)",
                          "FormatColor 2 (name, miss)", "FormatColor 3 (name, hit)",
                          "FormatColor 4 (r,g,b)",      "FormatColor 5 (COLORREF)"};
  // Format 2 gets a value the table lacks (it searches the whole table),
  // format 3 one near the end of the table.
  const win::ColorRef colors[] = {0x00332211, 0x00332211, 0x00332211, SwapRedBlue(0xF5F5F5),
                                  0x00332211, 0x00332211};
  char16_t buffer[32];
  for (uint32_t format = 0; format < 6; ++format) {
    Report(labels[format], NanosecondsPerCall([&] {
             sink =
                 FormatColor(colors[format], buffer, static_cast<ColorFormat>(format)) + buffer[1];
           }));
  }
}

void TimeSplitting() {
  const char16_t* command = u"/C1:red /C9=#3333ff /R:\"c:\\schemes\\my scheme.ini\" /S:out.ini /Q";
  Report("SplitArguments ZIRUROZ line (flags 5)", NanosecondsPerCall([&] {
           sink = SplitArguments(SplitFlags::kWhiteSpace | SplitFlags::kSwitches, command);
         }));
  const char16_t* function = u"12, 3";
  Report("SplitArguments @ZIRUROZ line (flags 0x82)", NanosecondsPerCall([&] {
           sink = SplitArguments(SplitFlags::kComma | SplitFlags::kUpperCase, function);
         }));
}

}  // namespace

int main() {
  TimeParsing();
  TimeFormatting();
  TimeSplitting();
  return 0;
}
