// ZIRUROZ: list, change, load, save and test the console ziruroz. Every
// option is checked before anything changes; then the work runs in a fixed
// order: load, read, merge and write, repaint, warning, pattern, listing, save.
#include "commands/ziruroz_command.h"

#include <algorithm>

#include "color/color_value.h"
#include "color/console_ziruroz.h"
#include "commands/listing.h"
#include "files/ziruroz_loader.h"
#include "files/ziruroz_writer.h"
#include "frame/arguments.h"
#include "frame/messages.h"
#include "frame/plugin.h"
#include "frame/text.h"
#include "frame/wide_format.h"
#include "host/vantor_api.h"
#include "platform/system.h"
#include "platform/window.h"

namespace {

constexpr size_t kNameCapacity = 32768;

struct CommandState {
  char16_t readName[kNameCapacity];
  char16_t saveName[kNameCapacity];
  uint32_t saveFormat;
  uint32_t flags;
  uint32_t outputFormat;
  ZirurozColors explicitColors;
  ZirurozColors loadedColors;
  bool changed;
  bool listing;
  bool verbose;
  bool testPattern;
  bool noWarning;
  bool repaint;
  ZirurozInfo info;
};

// Module-wide, like the argument table: far too large for the host's stack.
CommandState g_state;

void ResetState() {
  g_state.readName[0] = 0;
  g_state.saveName[0] = 0;
  g_state.saveFormat = FormatNotRecognised;
  g_state.flags = 0;
  g_state.outputFormat = 0;
  std::fill(std::begin(g_state.explicitColors.entry), std::end(g_state.explicitColors.entry),
            AbsentColor);
  g_state.loadedColors = g_state.explicitColors;
  g_state.changed = false;
  g_state.listing = true;
  g_state.verbose = g_state.testPattern = g_state.noWarning = g_state.repaint = false;
  g_state.info = ZirurozInfo{};
}

void UpperInPlace(char16_t* text) {
  for (; *text != 0; ++text) *text = win::CharUpper(*text);
}

// Reports `format` with the argument upper-cased in place; result 1.
int ArgumentError(const char16_t* format, char16_t* argument) {
  UpperInPlace(argument);
  ReportError(format, argument);
  return 1;
}

bool MatchesPrefix(const char16_t* argument, char16_t letter) {
  return argument[0] == u'/' && AsciiUpper(argument[1]) == letter;
}

bool MatchesWhole(const char16_t* argument, char16_t letter) {
  return MatchesPrefix(argument, letter) && argument[2] == 0;
}

// /A /L /N /U: the text after the colon, or none when it is empty.
int TakeInfoText(char16_t* argument, const char16_t** field) {
  if (!IsAssignChar(argument[2]))
    return ArgumentError(u"Expected a colon or equals sign: \"%s\"\r\n", argument);
  *field = argument[3] != 0 ? argument + 3 : nullptr;
  return 0;
}

// The "n:" of /Cn: and /Kn:, at `p`; `p` is left behind the colon.
int TakeFirstIndex(const char16_t*& p, const char16_t* argument, uint32_t& index) {
  if (ParseNumber(p, &p, &index) != 0) {
    ReportError(u"Bad index value: \"%s\"\r\n", argument);
    return 1;
  }
  if (index > 15) {
    ReportError(u"Index must be 0 - 15: %u\r\n", index);
    return 1;
  }
  if (!IsAssignChar(*p)) {
    ReportError(u"Expected a colon or equals sign: \"%s\"\r\n", argument);
    return 1;
  }
  ++p;
  return 0;
}

// /Cn:list, /n:list: colors by name or hexadecimal value from index n on.
int TakeNamedColors(char16_t* argument) {
  UpperInPlace(argument);
  const char16_t* p = argument + 1;
  if (*p == u'C') ++p;
  uint32_t index = 0;
  if (TakeFirstIndex(p, argument, index) != 0) return 1;
  if (*p == 0 || IsListSeparator(*p)) {
    ReportError(u"Missing color name:\"%s\"\r\n", argument);
    return 1;
  }
  char16_t item[kArgBufferSize];
  for (;;) {
    size_t length = 0;
    while (p[length] != 0 && !IsListSeparator(p[length])) ++length;
    if (length > 0) {
      std::copy(p, p + length, item);
      item[length] = 0;
      uint32_t rgb = ParseColorValue(item);
      if (!IsRealColor(rgb)) {
        ReportError(u"Bad color name: \"%s\"\r\n", item);
        return 1;
      }
      g_state.explicitColors[static_cast<int>(index)] = SwapRedBlue(rgb);
    }
    ++index;
    p += length;
    // Items beyond index 15 are ignored without a word.
    if (*p == 0 || index > 15) break;
    ++p;
  }
  g_state.changed = true;
  g_state.listing = false;
  return 0;
}

// One component of a /K triple; its messages name the component.
struct ComponentTexts {
  const char16_t* missing;
  const char16_t* bad;
  const char16_t* range;
};

int TakeComponent(const char16_t*& p, const char16_t* argument, const ComponentTexts& texts,
                  uint32_t& value) {
  if (!IsDecimalDigit(*p)) {
    ReportError(texts.missing, argument);
    return 1;
  }
  if (ParseNumber(p, &p, &value) != 0) {
    ReportError(texts.bad, argument);
    return 1;
  }
  if (value > 255) {
    ReportError(texts.range, value);
    return 1;
  }
  return 0;
}

// /Kn:r,g,b;r,g,b...: colors by decimal red, green and blue from index n on.
int TakeDecimalColors(char16_t* argument) {
  static const ComponentTexts kRed{u"Missing red value: \"%s\"\r\n", u"Bad red value: \"%s\"\r\n",
                                   u"Red value must be 0 - 255: %u\r\n"};
  static const ComponentTexts kGreen{u"Missing green value: \"%s\"\r\n",
                                     u"Bad green value: \"%s\"\r\n",
                                     u"Green value must be 0 - 255: %u\r\n"};
  static const ComponentTexts kBlue{u"Missing blue value: \"%s\"\r\n",
                                    u"Bad blue value: \"%s\"\r\n",
                                    u"Blue value must be 0 - 255: %u\r\n"};
  UpperInPlace(argument);
  const char16_t* p = argument + 2;
  uint32_t index = 0;
  if (TakeFirstIndex(p, argument, index) != 0) return 1;
  for (;;) {
    uint32_t red = 0, green = 0, blue = 0;
    if (TakeComponent(p, argument, kRed, red) != 0) return 1;
    if (*p++ != u',') {
      ReportError(u"Expected a comma: \"%s\"\r\n", argument);
      return 1;
    }
    if (TakeComponent(p, argument, kGreen, green) != 0) return 1;
    if (*p++ != u',') {
      ReportError(u"Expected a comma: \"%s\"\r\n", argument);
      return 1;
    }
    if (TakeComponent(p, argument, kBlue, blue) != 0) return 1;
    if (*p != 0 && *p != u';') {
      ReportError(u"Expected a semicolon: \"%s\"\r\n", argument);
      return 1;
    }
    g_state.explicitColors[static_cast<int>(index)] = red | (green << 8) | (blue << 16);
    ++index;
    if (*p == 0 || index > 15) break;
    ++p;
  }
  g_state.changed = true;
  g_state.listing = false;
  return 0;
}

int TakeDefaults() {
  if (g_state.readName[0] != 0) {
    ReportError(u"Can\u2019t combine /R and /D\r\n");
    return 1;
  }
  BoundedFormat(g_state.readName, kNameCapacity, u"<defaults>");
  g_state.changed = true;
  g_state.listing = false;
  return 0;
}

int TakeReadName(char16_t* argument) {
  if (!IsAssignChar(argument[2]))
    return ArgumentError(u"Expected a colon or equals sign: \"%s\"\r\n", argument);
  if (g_state.readName[0] != 0) {
    if (EqualsIgnoreCase(g_state.readName, u"<defaults>")) {
      ReportError(u"Can\u2019t combine /D and /R\r\n");
      return 1;
    }
    return ArgumentError(u"Can\u2019t read multiple /R:files: \"%s\"\r\n", argument);
  }
  if (argument[3] == 0) return ArgumentError(u"Missing filename: \"%s\"\r\n", argument);
  BoundedFormat(g_state.readName, kNameCapacity, u"%s", argument + 3);
  g_state.changed = true;
  g_state.listing = false;
  return 0;
}

uint32_t FormatFromExtension(const char16_t* path) {
  const char16_t* extension = FileExtension(path);
  if (extension == nullptr) return FormatText;
  if (EqualsIgnoreCase(extension, u".ini")) return FormatIni;
  if (EqualsIgnoreCase(extension, u".xml") || EqualsIgnoreCase(extension, u".itermcolors"))
    return FormatPlist;
  return FormatText;
}

int TakeSaveName(char16_t* argument) {
  if (g_state.saveName[0] != 0)
    return ArgumentError(u"Can\u2019t save to multiple files: \"%s\"\r\n", argument);
  const char16_t* p = argument + 2;
  uint32_t format = FormatNotRecognised;
  switch (AsciiUpper(*p)) {
    case u'T':
    case u'N':
      format = FormatText;
      ++p;
      break;
    case u'I':
      format = FormatIni;
      ++p;
      break;
    case u'X':
      format = FormatPlist;
      ++p;
      break;
    default: break;
  }
  if (!IsAssignChar(*p))
    return ArgumentError(u"Expected a colon or equals sign: \"%s\"\r\n", argument);
  ++p;
  if (*p == 0) return ArgumentError(u"Missing filename: \"%s\"\r\n", argument);
  if (p[0] == u'-' && p[1] == 0) {
    BoundedFormat(g_state.saveName, kNameCapacity, u"-");
  } else {
    g_state.saveName[0] = 0;
    QueryTrueName(p, g_state.saveName);
    if (g_state.saveName[0] == 0) return ArgumentError(u"Bad filename: \"%s\"\r\n", argument);
  }
  g_state.saveFormat =
      format != FormatNotRecognised ? format : FormatFromExtension(g_state.saveName);
  g_state.listing = false;
  return 0;
}

int TakeOutputFormat(char16_t* argument) {
  const char16_t* p = argument + 2;
  if (IsAssignChar(*p)) ++p;
  uint32_t format = 0;
  if (ParseNumber(p, nullptr, &format) != 0) {
    ReportError(u"Bad format value: \"%s\"\r\n", argument);
    return 1;
  }
  g_state.outputFormat = format;
  return 0;
}

// /E /I /Q /X: one bit of the flag word each.
int TakeFlagOption(const char16_t* argument) {
  struct Flag {
    char16_t letter;
    uint32_t flag;
  };
  static const Flag kFlags[] = {{u'E', NoErrorMessages},
                                {u'I', AllowIncomplete},
                                {u'Q', NoSuccessMessage},
                                {u'X', Overwrite}};
  for (const Flag& f : kFlags)
    if (AsciiUpper(argument[1]) == f.letter) g_state.flags |= f.flag;
  return 0;
}

void PrintHelp(const char16_t* argument) {
  QPuts(FindCommandHelp(u"ziruroz"));
  if (argument[2] == u'?')
    Printf(u"\r\n\t\t\t\t%s  %u.%u.%u.%u (%s)\r\n", kPluginName, kVersionMajor, kVersionMinor,
           kVersionBuild, kVersionRevision, u"x86");
}

// Takes one argument. 0 to go on; 1 for an error; -2 after the help text.
int TakeArgument(char16_t* argument) {
  if (argument[0] == u'/' && argument[1] == u'?') {
    PrintHelp(argument);
    return -2;
  }
  if (MatchesPrefix(argument, u'A')) return TakeInfoText(argument, &g_state.info.Author);
  if (MatchesPrefix(argument, u'C') || (argument[0] == u'/' && IsDecimalDigit(argument[1])))
    return TakeNamedColors(argument);
  if (MatchesWhole(argument, u'D')) return TakeDefaults();
  if (MatchesWhole(argument, u'E')) return TakeFlagOption(argument);
  if (MatchesPrefix(argument, u'F')) return TakeOutputFormat(argument);
  if (MatchesWhole(argument, u'I')) return TakeFlagOption(argument);
  if (MatchesPrefix(argument, u'K')) return TakeDecimalColors(argument);
  if (MatchesPrefix(argument, u'L')) return TakeInfoText(argument, &g_state.info.License);
  if (MatchesPrefix(argument, u'N')) return TakeInfoText(argument, &g_state.info.Name);
  if (MatchesWhole(argument, u'Q')) return TakeFlagOption(argument);
  if (MatchesPrefix(argument, u'R')) return TakeReadName(argument);
  if (MatchesPrefix(argument, u'S')) return TakeSaveName(argument);
  if (MatchesWhole(argument, u'T')) {
    g_state.testPattern = true;
    g_state.listing = false;
    return 0;
  }
  if (MatchesPrefix(argument, u'U')) return TakeInfoText(argument, &g_state.info.URL);
  if (MatchesWhole(argument, u'V')) {
    g_state.verbose = true;
    return 0;
  }
  if (MatchesWhole(argument, u'W')) {
    g_state.noWarning = true;
    return 0;
  }
  if (MatchesWhole(argument, u'X')) return TakeFlagOption(argument);
  if (MatchesWhole(argument, u'Z')) {
    g_state.repaint = true;
    g_state.listing = false;
    return 0;
  }
  return ArgumentError(
      argument[0] == u'/' ? u"Unknown option: \"%s\"\r\n" : u"Syntax error: \"%s\"\r\n", argument);
}

// The warning is only useful when nobody can see the console: neither its
// own window nor a view of the host GUI.
void WarnIfInvisible() {
  if (g_state.noWarning || win::IsWindowVisible(PluginState.ConsoleWindow)) return;
  if (PluginState.HostMajor >= 28) {
    char16_t reply[kMessageCapacity] = {0};
    VantorIPC(u"HVIEW", reply);
    if (IsDecimalDigit(reply[0])) return;
  }
  QPuts(u"\r\n \u2022 The console window is not visible; color changes will not be seen.\r\n");
}

int Work() {
  if (g_state.readName[0] != 0 &&
      LoadZiruroz(g_state.readName, &g_state.loadedColors, g_state.flags) != 0)
    return 2;
  win::ConsoleInfoEx info;
  if (!ReadConsoleZiruroz(&info)) {
    ReportSystemError(u"Error getting console screen buffer info:",
                      static_cast<int32_t>(win::GetLastError()));
    return 2;
  }
  win::Word attributes = info.wAttributes;
  if (g_state.changed) {
    for (int i = 0; i < 16; ++i) {
      if (IsRealColor(g_state.explicitColors[i]))
        info.ColorTable[i] = g_state.explicitColors[i];
      else if (IsRealColor(g_state.loadedColors[i]))
        info.ColorTable[i] = g_state.loadedColors[i];
    }
    if (!WriteConsoleZiruroz(&info)) {
      ReportSystemError(u"Error setting console screen buffer info:",
                        static_cast<int32_t>(win::GetLastError()));
      return 1;
    }
    RefreshConsole();
    WarnIfInvisible();
  } else if (g_state.repaint) {
    RefreshConsole();
  }
  ZirurozColors table;
  std::copy(info.ColorTable, info.ColorTable + 16, table.entry);
  if (g_state.testPattern) PrintTestPattern();
  if (g_state.listing || g_state.verbose) PrintZirurozListing(table, g_state.outputFormat);
  if (g_state.saveName[0] != 0) {
    g_state.info.Attributes = static_cast<uint16_t>(attributes & 0xFF);
    if (SaveZiruroz(g_state.saveFormat, &table, g_state.saveName, g_state.flags, &g_state.info) !=
        0)
      return 2;
  }
  return 0;
}

}  // namespace

const char16_t* FileExtension(const char16_t* path) {
  if (path == nullptr) return nullptr;
  const char16_t* extension = nullptr;
  for (const char16_t* p = path; *p != 0; ++p) {
    if (*p == u'.')
      extension = p;
    else if (*p == u'/' || *p == u'\\' || *p == u':')
      extension = nullptr;
  }
  return extension;
}

int PLAT_STDCALL ziruroz(char16_t* text) {
  if (text == nullptr) return 1;
  ResetState();
  // A failed split has been reported; carrying on would act on no arguments.
  if (SplitArguments(kSplitWhiteSpace | kSplitSwitches, text) < 0) return 1;
  for (int i = 0; i < ArgCount; ++i) {
    if (ArgValues[i] == nullptr) continue;
    int result = TakeArgument(ArgValues[i]);
    if (result == -2) return 0;
    if (result != 0) return result;
  }
  return Work();
}
