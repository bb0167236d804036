// ZIRUROZ: list, change, load, save and test the console ziruroz. Every
// option is checked before anything changes; then the work runs in a fixed
// order: load, read, merge and write, repaint, warning, pattern, listing, save.
#include "commands/ziruroz_command.h"

#include <algorithm>

#include "base/arguments.h"
#include "base/messages.h"
#include "base/module_state.h"
#include "base/paths.h"
#include "base/text.h"
#include "color/color_value.h"
#include "color/console_ziruroz.h"
#include "commands/help_texts.h"
#include "commands/listing.h"
#include "files/ziruroz_loader.h"
#include "files/ziruroz_writer.h"
#include "platform/host_api.h"
#include "platform/system.h"
#include "platform/wide_format.h"
#include "platform/window.h"

namespace {

// Holds everything the parse gathers for one command run. ResetState clears it at the start of
// each run, and Work reads it only after every argument has been taken.
struct CommandState {
  // Holds either the name given with /R or the marker "<defaults>" from /D. Empty means there is
  // nothing to load.
  char16_t readName[kPathCapacity];
  // Holds "-" as given, or otherwise the full name returned by QueryTrueName.
  char16_t saveName[kPathCapacity];
  ZirurozFormat saveFormat;
  ZirurozFlags flags;
  ColorFormat outputFormat;
  // Both tables start as AbsentColors() on every run. /C, /n and /K fill explicitColors, and
  // LoadZiruroz fills loadedColors.
  ZirurozColors explicitColors;
  ZirurozColors loadedColors;
  bool colorsGiven;  // explicitColors holds at least one
  // Set by color options, /D and /R; only then is the console's ziruroz written.
  bool changed;
  // Starts true. Options that change, save, test or repaint turn it off, so a plain ZIRUROZ lists
  // the colors.
  bool listing;
  bool verbose;
  bool testPattern;
  bool noWarning;
  bool repaint;
  ZirurozInfo info;
};

// Module-wide, like the argument table: far too large for the host's stack.
CommandState g_state;

// Must run at the start of every call, because g_state outlives calls and would otherwise keep the
// previous run's options. The output format starts as six-digit hex.
void ResetState() {
  g_state.readName[0] = 0;
  g_state.saveName[0] = 0;
  g_state.saveFormat = ZirurozFormat::kNotRecognised;
  g_state.flags = ZirurozFlags::kNone;
  g_state.outputFormat = ColorFormat::kHexSix;
  g_state.explicitColors = AbsentColors();
  g_state.loadedColors = AbsentColors();
  g_state.colorsGiven = false;
  g_state.changed = false;
  g_state.listing = true;
  g_state.verbose = g_state.testPattern = g_state.noWarning = g_state.repaint = false;
  g_state.info = ZirurozInfo{};
}

// A test of "/x" with the letter given in upper case; nothing after the letter is checked. For
// example, "/rfile" matches 'R'.
bool MatchesPrefix(const char16_t* argument, char16_t letter) {
  return argument[0] == u'/' && AsciiUpper(argument[1]) == letter;
}

// Also requires the letter to be the whole argument: "/Q" matches, but "/Qx" does not.
bool MatchesWhole(const char16_t* argument, char16_t letter) {
  return MatchesPrefix(argument, letter) && argument[2] == 0;
}

// /A /L /N /U: the text after the colon, or none when it is empty.
OptionResult TakeInfoText(char16_t* argument, const char16_t** field) {
  // argument[2] is the character behind the letter. For example, "/N:Dark" sets the field to point
  // at "Dark" inside the argument itself, not at a copy.
  if (!IsAssignChar(argument[2]))
    return ReportArgumentError(u"Expected a colon or equals sign: \"%s\"\r\n", argument);
  *field = argument[3] != 0 ? argument + 3 : nullptr;
  return OptionResult::kContinue;
}

// The "n:" of /Cn: and /Kn:, at `p`; `p` is left behind the colon.
OptionResult TakeFirstIndex(const char16_t*& p, const char16_t* argument, uint32_t& index) {
  // ParseNumber moves p behind the digits. For example, "/C12:" gives index 12 with p at the
  // colon, and p ends up behind it.
  if (ParseNumber(p, &p, &index) != 0) {
    ReportError(u"Bad index value: \"%s\"\r\n", argument);
    return OptionResult::kError;
  }
  if (index > 15) {
    ReportError(u"Index must be 0 - 15: %u\r\n", index);
    return OptionResult::kError;
  }
  if (!IsAssignChar(*p)) {
    ReportError(u"Expected a colon or equals sign: \"%s\"\r\n", argument);
    return OptionResult::kError;
  }
  ++p;
  return OptionResult::kContinue;
}

// /Cn:list, /n:list: colors by name or hexadecimal value from index n on.
OptionResult TakeNamedColors(char16_t* argument) {
  // Upper-casing makes names and hex digits case-free, but it also changes the text quoted in the
  // error messages.
  UpperCaseInPlace(argument);
  const char16_t* p = argument + 1;
  // Both /C3:... and /3:... arrive here; skipping the optional C leaves p on the index.
  if (*p == u'C') ++p;
  uint32_t index = 0;
  if (TakeFirstIndex(p, argument, index) != OptionResult::kContinue) return OptionResult::kError;
  // Only the first item must be present. Later empty items skip an index: "/C2:RED,,BLUE" sets 2
  // and 4 and leaves 3 unset.
  if (*p == 0 || IsListSeparator(*p)) {
    ReportError(u"Missing color name:\"%s\"\r\n", argument);
    return OptionResult::kError;
  }
  char16_t item[kArgBufferSize];
  for (;;) {
    size_t length = 0;
    while (p[length] != 0 && !IsListSeparator(p[length])) ++length;
    if (length > 0) {
      std::copy(p, p + length, item);
      item[length] = 0;
      uint32_t rgb = ParseColorValue(item);
      // A bad item ends the option with an error. Items set before it stay in explicitColors, but
      // the run stops before anything is written.
      if (!IsRealColor(rgb)) {
        ReportError(u"Bad color name: \"%s\"\r\n", item);
        return OptionResult::kError;
      }
      g_state.explicitColors[static_cast<int>(index)] = SwapRedBlue(rgb);
    }
    // The index moves on even for an empty item.
    ++index;
    p += length;
    // Items beyond index 15 are ignored without a word.
    if (*p == 0 || index > 15) break;
    ++p;
  }
  g_state.colorsGiven = true;
  g_state.changed = true;
  g_state.listing = false;
  return OptionResult::kContinue;
}

// One component of a /K triple; its messages name the component.
struct ComponentTexts {
  const char16_t* missing;
  const char16_t* bad;
  const char16_t* range;
};

// The digit check comes first so that a missing value gets its own message instead of a parse
// error. p is left right behind the digits, and no blanks are skipped.
OptionResult TakeComponent(const char16_t*& p, const char16_t* argument,
                           const ComponentTexts& texts, uint32_t& value) {
  if (!IsDecimalDigit(*p)) {
    ReportError(texts.missing, argument);
    return OptionResult::kError;
  }
  if (ParseNumber(p, &p, &value) != 0) {
    ReportError(texts.bad, argument);
    return OptionResult::kError;
  }
  if (value > 255) {
    ReportError(texts.range, value);
    return OptionResult::kError;
  }
  return OptionResult::kContinue;
}

// /Kn:r,g,b;r,g,b...: colors by decimal red, green and blue from index n on.
OptionResult TakeDecimalColors(char16_t* argument) {
  // Static, so the three message sets are built only once.
  static const ComponentTexts kRed{u"Missing red value: \"%s\"\r\n", u"Bad red value: \"%s\"\r\n",
                                   u"Red value must be 0 - 255: %u\r\n"};
  static const ComponentTexts kGreen{u"Missing green value: \"%s\"\r\n",
                                     u"Bad green value: \"%s\"\r\n",
                                     u"Green value must be 0 - 255: %u\r\n"};
  static const ComponentTexts kBlue{u"Missing blue value: \"%s\"\r\n",
                                    u"Bad blue value: \"%s\"\r\n",
                                    u"Blue value must be 0 - 255: %u\r\n"};
  UpperCaseInPlace(argument);
  // argument + 2 skips "/K"; unlike /C, there is no form without the letter.
  const char16_t* p = argument + 2;
  uint32_t index = 0;
  if (TakeFirstIndex(p, argument, index) != OptionResult::kContinue) return OptionResult::kError;
  for (;;) {
    uint32_t red = 0, green = 0, blue = 0;
    if (TakeComponent(p, argument, kRed, red) != OptionResult::kContinue)
      return OptionResult::kError;
    // Blanks are not allowed anywhere in the triple: "/K0:1, 2,3" reports a missing green value.
    if (*p++ != u',') {
      ReportError(u"Expected a comma: \"%s\"\r\n", argument);
      return OptionResult::kError;
    }
    if (TakeComponent(p, argument, kGreen, green) != OptionResult::kContinue)
      return OptionResult::kError;
    if (*p++ != u',') {
      ReportError(u"Expected a comma: \"%s\"\r\n", argument);
      return OptionResult::kError;
    }
    if (TakeComponent(p, argument, kBlue, blue) != OptionResult::kContinue)
      return OptionResult::kError;
    if (*p != 0 && *p != u';') {
      ReportError(u"Expected a semicolon: \"%s\"\r\n", argument);
      return OptionResult::kError;
    }
    // Red goes in the low byte. For example, 10,20,30 gives 0x1E140A, with no red and blue swap,
    // unlike named colors.
    g_state.explicitColors[static_cast<int>(index)] = red | (green << 8) | (blue << 16);
    ++index;
    // A trailing ';' leaves p on the terminator, so the next round reports a missing red value.
    // Triples past index 15 are dropped without a word.
    if (*p == 0 || index > 15) break;
    ++p;
  }
  g_state.colorsGiven = true;
  g_state.changed = true;
  g_state.listing = false;
  return OptionResult::kContinue;
}

// /D and /R share readName, so each one refuses the other by finding it already set. The marker
// "<defaults>" is what Work passes to LoadZiruroz.
OptionResult TakeDefaults() {
  if (g_state.readName[0] != 0) {
    ReportError(u"Can\u2019t combine /R and /D\r\n");
    return OptionResult::kError;
  }
  BoundedFormat(g_state.readName, kPathCapacity, u"<defaults>");
  g_state.changed = true;
  g_state.listing = false;
  return OptionResult::kContinue;
}

OptionResult TakeReadName(char16_t* argument) {
  if (!IsAssignChar(argument[2]))
    return ReportArgumentError(u"Expected a colon or equals sign: \"%s\"\r\n", argument);
  // A readName that is already set is either /D's marker, compared case-free, or an earlier /R.
  if (g_state.readName[0] != 0) {
    if (EqualsIgnoreCase(g_state.readName, u"<defaults>")) {
      ReportError(u"Can\u2019t combine /D and /R\r\n");
      return OptionResult::kError;
    }
    return ReportArgumentError(u"Can\u2019t read multiple /R:files: \"%s\"\r\n", argument);
  }
  if (argument[3] == 0) return ReportArgumentError(u"Missing filename: \"%s\"\r\n", argument);
  CopyCut(g_state.readName, kPathCapacity, argument + 3);
  g_state.changed = true;
  g_state.listing = false;
  return OptionResult::kContinue;
}

OptionResult TakeSaveName(char16_t* argument) {
  if (g_state.saveName[0] != 0)
    return ReportArgumentError(u"Can\u2019t save to multiple files: \"%s\"\r\n", argument);
  const char16_t* p = argument + 2;
  ZirurozFormat format = ZirurozFormat::kNotRecognised;
  // An optional format letter may follow /S directly, and T and N both choose text. Without one,
  // the extension decides. Any other letter there fails the colon check.
  switch (AsciiUpper(*p)) {
    case u'T':
    case u'N':
      format = ZirurozFormat::kText;
      ++p;
      break;
    case u'I':
      format = ZirurozFormat::kIni;
      ++p;
      break;
    case u'X':
      format = ZirurozFormat::kPlist;
      ++p;
      break;
    case u'J':
      format = ZirurozFormat::kJson;
      ++p;
      break;
    default: break;
  }
  if (!IsAssignChar(*p))
    return ReportArgumentError(u"Expected a colon or equals sign: \"%s\"\r\n", argument);
  ++p;
  if (*p == 0) return ReportArgumentError(u"Missing filename: \"%s\"\r\n", argument);
  // "-" is kept as it is and is not resolved as a file name.
  if (p[0] == u'-' && p[1] == 0) {
    BoundedFormat(g_state.saveName, kPathCapacity, u"-");
  } else {
    // saveName is cleared first, so an empty name after QueryTrueName means it gave no name.
    g_state.saveName[0] = 0;
    QueryTrueName(p, g_state.saveName);
    if (g_state.saveName[0] == 0) return ReportArgumentError(u"Bad filename: \"%s\"\r\n", argument);
  }
  g_state.saveFormat =
      format != ZirurozFormat::kNotRecognised ? format : FormatFromExtension(g_state.saveName);
  g_state.listing = false;
  return OptionResult::kContinue;
}

OptionResult TakeOutputFormat(char16_t* argument) {
  const char16_t* p = argument + 2;
  // The colon or equals sign is optional: "/F3" and "/F:3" both set format 3. Any number is kept,
  // with no range check.
  if (IsAssignChar(*p)) ++p;
  uint32_t format = 0;
  if (ParseNumber(p, nullptr, &format) != 0) {
    ReportError(u"Bad format value: \"%s\"\r\n", argument);
    return OptionResult::kError;
  }
  g_state.outputFormat = static_cast<ColorFormat>(format);
  return OptionResult::kContinue;
}

// /E /I /Q /X: one bit of the flag word each.
OptionResult TakeFlagOption(const char16_t* argument) {
  struct Flag {
    char16_t letter;
    ZirurozFlags flag;
  };
  static const Flag kFlags[] = {{u'E', ZirurozFlags::kNoErrorMessages},
                                {u'I', ZirurozFlags::kAllowIncomplete},
                                {u'Q', ZirurozFlags::kNoSuccessMessage},
                                {u'X', ZirurozFlags::kOverwrite}};
  // Only argument[1] is matched; TakeArgument has already checked that the letter is the whole
  // argument.
  for (const Flag& f : kFlags)
    if (AsciiUpper(argument[1]) == f.letter) g_state.flags |= f.flag;
  return OptionResult::kContinue;
}

void PrintHelp(const char16_t* argument) {
  NoteOutput(QPuts(FindCommandHelp(u"ziruroz")));
  if (argument[2] == u'?') PrintVersionLine();
}

// Takes one argument; every error has been reported.
OptionResult TakeArgument(char16_t* argument) {
  // /? is tested before any letter, and anything that starts with it counts, so "/?x" shows the
  // help too.
  if (argument[0] == u'/' && argument[1] == u'?') {
    PrintHelp(argument);
    return OptionResult::kHelpShown;
  }
  if (MatchesPrefix(argument, u'A')) return TakeInfoText(argument, &g_state.info.Author);
  if (MatchesPrefix(argument, u'C') || (argument[0] == u'/' && IsDecimalDigit(argument[1])))
    return TakeNamedColors(argument);
  // Whole-letter options refuse extra text: "/Dx" matches nothing and ends in the unknown-option
  // error.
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
    return OptionResult::kContinue;
  }
  if (MatchesPrefix(argument, u'U')) return TakeInfoText(argument, &g_state.info.URL);
  if (MatchesWhole(argument, u'V')) {
    g_state.verbose = true;
    return OptionResult::kContinue;
  }
  if (MatchesWhole(argument, u'W')) {
    g_state.noWarning = true;
    return OptionResult::kContinue;
  }
  if (MatchesWhole(argument, u'X')) return TakeFlagOption(argument);
  if (MatchesWhole(argument, u'Z')) {
    g_state.repaint = true;
    g_state.listing = false;
    return OptionResult::kContinue;
  }
  // An argument without a leading slash is a syntax error rather than an unknown option.
  return ReportArgumentError(
      argument[0] == u'/' ? u"Unknown option: \"%s\"\r\n" : u"Syntax error: \"%s\"\r\n", argument);
}

CommandResult Work() {
  // The file or the defaults load first, so a bad file stops the run before the console changes.
  if (g_state.readName[0] != 0 &&
      LoadZiruroz(g_state.readName, &g_state.loadedColors, g_state.flags) != 0)
    return CommandResult::kFailure;
  win::ConsoleInfoEx info;
  // The record read here is the base for merging. After any merge, it is also the source of the
  // listing and the save.
  if (!ReadConsoleZiruroz(&info)) {
    ReportSystemError(u"Error getting console screen buffer info:",
                      static_cast<int32_t>(win::GetLastError()));
    return CommandResult::kFailure;
  }
  // Taken before any write, so the saved attributes are the ones read at the start.
  win::Word attributes = info.wAttributes;
  if (g_state.changed) {
    // Colors given on the command line win over the file's.
    if (g_state.readName[0] != 0) MergeColors(info, g_state.loadedColors);
    if (g_state.colorsGiven) MergeColors(info, g_state.explicitColors);
    if (!WriteConsoleZiruroz(&info)) {
      ReportSystemError(u"Error setting console screen buffer info:",
                        static_cast<int32_t>(win::GetLastError()));
      // A failed write returns kError, while a failed load, read or save returns kFailure.
      return CommandResult::kError;
    }
    RefreshConsole();
    // The warning is only useful when nobody can see the console.
    if (!g_state.noWarning) WarnIfInvisible();
  } else if (g_state.repaint) {
    RefreshConsole();
  }
  // The table comes from the merged record, so the pattern, listing and save show what was
  // written.
  ZirurozColors table = ColorsOf(info);
  if (g_state.testPattern) PrintTestPattern();
  if (g_state.listing || g_state.verbose) PrintZirurozListing(table, g_state.outputFormat);
  if (g_state.saveName[0] != 0) {
    // Only the low byte of the attribute, the foreground and background colors, is stored with the
    // file.
    g_state.info.Attributes = static_cast<uint16_t>(attributes & 0xFF);
    if (SaveZiruroz(g_state.saveFormat, &table, g_state.saveName, g_state.flags, &g_state.info) !=
        0)
      return CommandResult::kFailure;
  }
  return CommandResult::kSuccess;
}

}  // namespace

namespace {

// g_state is shared module-wide, so it is reset before the split fills the argument table.
int RunCommand(char16_t* text) {
  ResetState();
  // A failed split has been reported; carrying on would act on no arguments.
  if (SplitArguments(SplitFlags::kWhiteSpace | SplitFlags::kSwitches, text) < 0)
    return ToInt(CommandResult::kError);
  for (int i = 0; i < ArgCount; ++i) {
    // Null entries in the argument table are skipped.
    if (ArgValues[i] == nullptr) continue;
    OptionResult result = TakeArgument(ArgValues[i]);
    // Help ends the run at once with success; later arguments are ignored and no work is done.
    if (result == OptionResult::kHelpShown) return ToInt(CommandResult::kSuccess);
    // The first bad argument stops the run before Work, so the console has not changed.
    if (result != OptionResult::kContinue) return ToInt(CommandResult::kError);
  }
  return ToInt(Work());
}

}  // namespace

int PLAT_STDCALL ziruroz(char16_t* text) noexcept {
  // BeginOutput and EndOutput bracket every run past the null check, and EndOutput receives
  // RunCommand's value.
  if (text == nullptr) return ToInt(CommandResult::kError);
  BeginOutput();
  return EndOutput(RunCommand(text));
}
