#include "files/ziruroz_loader.h"

#include <bit>
#include <cstring>
#include <string>
#include <string_view>

#include "base/messages.h"
#include "base/paths.h"
#include "base/text.h"
#include "color/color_value.h"
#include "files/json_parser.h"
#include "files/plist_parser.h"
#include "files/ziruroz_parsers.h"
#include "input/input_sources.h"
#include "input/text_decoding.h"
#include "platform/host_api.h"
#include "platform/wide_format.h"

namespace {

// Source opened fine but held no bytes.

bool StartsWith(const char16_t* text, std::u16string_view prefix) {
  return std::u16string_view(text).substr(0, prefix.size()) == prefix;
}

// A line of nothing but blanks and byte-order marks that the detection of
// the encoding did not take: no line of any format, and not the first one.
bool HoldsOnlyMarks(const char16_t* line) {
  while (*line == 0xFEFF || IsWhiteSpace(*line)) ++line;
  return *line == 0;
}

// A JSON text's first character; byte-order marks that the detection of
// the encoding did not take are passed over with the blanks around them.
bool IsJsonStart(const char16_t* line) {
  while (*line == 0xFEFF || IsWhiteSpace(*line)) ++line;
  return *line == u'{';
}

// The first line of nearly every property list, "<?xml ... ?>" in printable
// ASCII, recognised in the bytes of a byte encoding at the reading position:
// the line's first ">" closes "?>", and no byte before it could decode to
// anything but itself or end the line. What does not pass is read as a line.
bool StartsWithPlainXmlDeclaration(const SourceText& source) {
  if (source.encoding != Ansi && source.encoding != Utf8) return false;
  const uint8_t* start = source.data + source.position;
  const uint32_t left = source.size - source.position;
  // "<?xml" with its letters in either case: only "X" and "x" give "x" with
  // the bit of lower case set, and so on.
  if (left < 7 || start[0] != '<' || start[1] != '?' || (start[2] | 0x20) != 'x' ||
      (start[3] | 0x20) != 'm' || (start[4] | 0x20) != 'l')
    return false;
  // Within what a line keeps.
  const uint32_t limit = left < kLineCapacity - 1 ? left : kLineCapacity - 1;
  const auto* close = static_cast<const uint8_t*>(std::memchr(start, '>', limit));
  if (close == nullptr || close[-1] != '?') return false;
  const uint8_t* p = start;
  for (; close - p >= 8; p += 8) {
    uint64_t block;
    std::memcpy(&block, p, 8);
    if (!AllPrintableAscii(block)) return false;
  }
  for (; p != close; ++p)
    if (!IsPrintableAscii(*p)) return false;
  return true;
}

bool IsXmlDeclaration(const char16_t* line) {
  return StartsWith(line, u"<?xml") &&
         std::u16string_view(line).find(u"?>") != std::u16string_view::npos;
}

// A table key followed, after optional white space, by "=".
bool IsIniColorLine(const char16_t* line) {
  for (int i = 0; i < 16; ++i) {
    if (!StartsWith(line, IniColorKeys[i])) continue;
    const char16_t* p = line + std::char_traits<char16_t>::length(IniColorKeys[i]);
    while (*p != 0 && IsWhiteSpace(*p)) ++p;
    if (*p == u'=') return true;
  }
  return false;
}

bool IsTextColorLine(char16_t* line) {
  uint32_t index = 0;
  const char16_t* value = FindTextColorValue(line, &index);
  if (value == nullptr) return false;
  char16_t c = *value;
  return c == u'#' || IsDecimalDigit(c) || (c >= u'a' && c <= u'z');
}

int RunParser(ZirurozFormat format, SourceText* source, ZirurozColors* colors, FoundSet* found) {
  switch (format) {
    case ZirurozFormat::kText: return ParseTextZiruroz(source, colors, found);
    case ZirurozFormat::kIni: return ParseIniZiruroz(source, colors, found);
    case ZirurozFormat::kPlist: return ParsePlistZiruroz(source, colors, found);
    default: return -1;
  }
}

void SetAbsent(ZirurozColors* colors) {
  for (int i = 0; i < 16; ++i) (*colors)[i] = AbsentColor;
}

void PrintLoaded(const char16_t* name, FoundSet found) {
  unsigned count = static_cast<unsigned>(std::popcount(found & 0xFFFFu));
  char16_t part[kMessageCapacity];
  const char16_t* shown = FileNamePart(name, part, kMessageCapacity);
  if (shown == nullptr || shown[0] == 0) shown = name;
  NoteOutput(Printf(u"Loaded %u color%s from \"%s\".\r\n", count, count == 1 ? u"" : u"s", shown));
}

}  // namespace

ZirurozFormat DetectZirurozFileFormat(SourceText* source) {
  if (source == nullptr) return ZirurozFormat::kNotRecognised;
  const uint32_t start = source->position;
  ZirurozFormat result = ZirurozFormat::kNotRecognised;
  // Only its text is ever read: no need to clear all of it for every file.
  char16_t section[kIniTextCapacity];
  section[0] = 0;
  bool inTable = false;
  bool firstLine = true;
  char16_t line[kLineCapacity];
  // Blanks and line ends before the first line are passed over here: a line
  // keeps only its first kLineCapacity - 1 characters, which could all be
  // blanks before the "{" or "<?xml" that decides.
  for (int32_t c = PeekChar(source); c > 0 && IsWhiteSpace(static_cast<char32_t>(c));
       c = PeekChar(source))
    ReadChar(source);
  // A "{" first begins a first line that is a JSON text's start, however the
  // line goes on: a scheme written on one line is not read twice.
  if (PeekChar(source) == u'{') {
    source->position = start;
    return ZirurozFormat::kJson;
  }
  if (source->position < source->size && StartsWithPlainXmlDeclaration(*source)) {
    source->position = start;
    return ZirurozFormat::kPlist;
  }
  while (result == ZirurozFormat::kNotRecognised && source->position < source->size &&
         ReadLine(source, line) == 0) {
    NormalizeLine(line);
    if (HoldsOnlyMarks(line)) continue;
    if (firstLine && IsXmlDeclaration(line)) {
      result = ZirurozFormat::kPlist;
    } else if (firstLine && IsJsonStart(line)) {
      result = ZirurozFormat::kJson;
    } else if (IsSectionHeader(line)) {
      ParseIniSection(line, section);
      inTable = std::u16string_view(section) == u"table";
    } else if (inTable && IsIniColorLine(line)) {
      result = ZirurozFormat::kIni;
    }
    if (result == ZirurozFormat::kNotRecognised && IsTextColorLine(line))
      result = ZirurozFormat::kText;
    firstLine = false;
  }
  source->position = start;
  return result;
}

int LoadZiruroz(const char16_t* name, ZirurozColors* colors, ZirurozFlags flags) {
  return LoadZiruroz(name, colors, flags, nullptr);
}

int LoadZiruroz(const char16_t* name, ZirurozColors* colors, ZirurozFlags flags, char16_t* reason) {
  if (reason != nullptr) reason[0] = 0;
  if (name == nullptr || colors == nullptr) return -1;
  auto explain = [reason](const char16_t* text) {
    if (reason != nullptr) BoundedFormat(reason, kMessageCapacity, u"%s", text);
  };
  const bool quiet = Has(flags, ZirurozFlags::kNoErrorMessages);
  if (EqualsIgnoreCase(name, u"<defaults>")) {
    *colors = DefaultZiruroz;
    if (!Has(flags, ZirurozFlags::kNoSuccessMessage))
      NoteOutput(Printf(u"Loaded 16 colors from \"defaults\".\r\n"));
    return 0;
  }
  SetAbsent(colors);
  FoundSet found = 0;
  SourceText source{};
  int opened = OpenSourceText(quiet ? 0u : static_cast<uint32_t>(ReportErrors), &source, name);
  if (opened != 0) {
    if (opened == ToInt(SourceResult::kEmpty)) {
      explain(u"File is empty");
      if (!quiet) ReportError(u"File is empty: \"%s\"\r\n", name);
    } else if (reason != nullptr) {
      FormatSystemError(reason, opened, true);
    }
    return 1;
  }
  ZirurozFormat format = DetectZirurozFileFormat(&source);
  if (format == ZirurozFormat::kNotRecognised) {
    CloseSourceText(&source);
    explain(u"Unknown file type");
    if (!quiet) ReportError(u"Unknown file type: \"%s\"\r\n", name);
    return 1;
  }
  JsonOutcome json{JsonError::kNone, 0, 0};
  if (format == ZirurozFormat::kJson)
    ParseJsonZiruroz(&source, colors, &found, &json);
  else
    RunParser(format, &source, colors, &found);
  CloseSourceText(&source);
  if (json.error != JsonError::kNone) {
    if (reason != nullptr)
      BoundedFormat(reason, kMessageCapacity, u"Not valid JSON, line %u: %s", json.line,
                    JsonErrorText(json.error));
    if (!quiet)
      ReportError(u"Not valid JSON in \"%s\", line %u: %s\r\n", name, json.line,
                  JsonErrorText(json.error));
    return 1;
  }
  if (json.schemes > 1) {
    if (reason != nullptr)
      BoundedFormat(reason, kMessageCapacity, u"Found %u schemes; one scheme per file is read",
                    json.schemes);
    if (!quiet)
      ReportError(u"Found %u schemes in \"%s\"; one scheme per file is read\r\n", json.schemes,
                  name);
    return 1;
  }
  if (found == 0) {
    explain(u"No colors found");
    if (!quiet) ReportError(u"No colors found in \"%s\"\r\n", name);
    return 1;
  }
  if (!Has(flags, ZirurozFlags::kAllowIncomplete) && (found & 0xFFFFu) != 0xFFFFu) {
    explain(u"Not all colors were found");
    if (!quiet) ReportError(u"Not all colors were found in \"%s\"\r\n", name);
    SetAbsent(colors);
    return 1;
  }
  if (!Has(flags, ZirurozFlags::kNoSuccessMessage)) PrintLoaded(name, found);
  return 0;
}
