/*
 * Splits the @ZIRUROZ argument text at commas and upper-cases it. It then takes a color index from
 * 0 to 15 and an optional format number. Finally it reads the console's color table and writes
 * that color's text over the argument buffer.
 */
#include "commands/ziruroz_function.h"

#include "base/arguments.h"
#include "base/messages.h"
#include "color/color_value.h"
#include "color/console_ziruroz.h"
#include "platform/system.h"
#include "platform/wide_format.h"

namespace {

// The host's result buffer takes the longest color text (a name) and its NUL.
constexpr size_t kResultCapacity = 21;

}  // namespace

int PLAT_STDCALL f_ziruroz(char16_t* buffer) noexcept {
  if (buffer == nullptr) return 1;
  // An overflow has been reported; what is left of the text means nothing.
  if (SplitArguments(SplitFlags::kComma | SplitFlags::kUpperCase, buffer) < 0) return -1;
  // An empty first field, as in ",2", counts as a missing index.
  if (ArgCount < 1 || ArgLengths[0] == 0) {
    ReportError(u"Missing color index\r\n");
    return -1;
  }
  uint32_t index = 0;
  if (ParseNumber(ArgValues[0], nullptr, &index) != 0) {
    ReportError(u"Bad index value: \"%s\"\r\n", ArgValues[0]);
    return -1;
  }
  if (index > 15) {
    ReportError(u"Index must be 0 - 15: %u\r\n", index);
    return -1;
  }
  uint32_t format = static_cast<uint32_t>(ColorFormat::kHexSix);
  // An empty or absent format field keeps six-digit hex. Any number is passed on to FormatColor
  // without a range check.
  if (ArgCount > 1 && ArgLengths[1] > 0 && ParseNumber(ArgValues[1], nullptr, &format) != 0) {
    ReportError(u"Bad format value: \"%s\"\r\n", ArgValues[1]);
    return -1;
  }
  win::ConsoleInfoEx info;
  if (!ReadConsoleZiruroz(&info)) {
    ReportSystemError(u"Error getting console screen buffer info:",
                      static_cast<int32_t>(win::GetLastError()));
    return -1;
  }
  char16_t text[32];
  FormatColor(info.ColorTable[index], text, static_cast<ColorFormat>(format));
  // The result is cut to kResultCapacity characters, terminator included, and overwrites the
  // argument text it was parsed from.
  BoundedFormat(buffer, kResultCapacity, u"%s", text);
  return 0;
}
