/*
 * Writes a ziruroz in four layouts (text, INI, XML property list and a JSON scheme) through
 * WriteOutputText. SaveZiruroz ties them together: it checks the arguments, refuses an existing
 * path unless overwriting is allowed, opens the output, dispatches on the format, closes the
 * output and reports the outcome. Every writer threads an int32_t result through its steps and
 * stops at the first nonzero one. Info fields are written only when non-empty, and the plist and
 * JSON layouts take background and foreground indexes from the two nibbles of info.Attributes.
 */
#include "files/ziruroz_writer.h"

#include <initializer_list>
#include <string>

#include "base/messages.h"
#include "base/paths.h"
#include "base/text.h"
#include "color/color_value.h"
#include "files/json_parser.h"
#include "platform/host_api.h"
#include "platform/system.h"
#include "platform/wide_format.h"

namespace {

// Long enough for every line the writers format themselves; the descriptive
// texts are written as separate pieces, so they are never cut.
constexpr size_t kFormatCapacity = 64;

// A null field and an empty field both count as absent.
bool IsPresent(const char16_t* field) { return field != nullptr && field[0] != 0; }

bool AnyInfoPresent(const ZirurozInfo& info) {
  return IsPresent(info.Name) || IsPresent(info.Author) || IsPresent(info.URL) ||
         IsPresent(info.License);
}

// Writes the pieces in order, stopping at the first error.
int32_t WritePieces(OutputFile* out, std::initializer_list<const char16_t*> pieces) {
  for (const char16_t* piece : pieces) {
    int32_t result = WriteOutputText(out, piece);
    if (result != 0) return result;
  }
  return 0;
}

// One labelled line per present field, in the order Name, Author, URL,
// License.
int32_t WriteInfoLines(OutputFile* out, const ZirurozInfo& info, const char16_t* const labels[4],
                       const char16_t* lineEnd) {
  // This order must match the order of every labels array passed in.
  const char16_t* fields[4] = {info.Name, info.Author, info.URL, info.License};
  for (int i = 0; i < 4; ++i) {
    if (!IsPresent(fields[i])) continue;
    int32_t result = WritePieces(out, {labels[i], fields[i], lineEnd});
    if (result != 0) return result;
  }
  return 0;
}

// Used only in the success message; kText and any unlisted format read "text".
const char16_t* FormatDisplayName(ZirurozFormat format) {
  if (format == ZirurozFormat::kIni) return u"INI";
  if (format == ZirurozFormat::kPlist) return u"XML";
  if (format == ZirurozFormat::kJson) return u"JSON";
  return u"text";
}

// Only exactly "-" is standard output; "-x" is an ordinary file name. The path must not be null.
bool IsStandardOutputName(const char16_t* path) { return path[0] == u'-' && path[1] == 0; }

}  // namespace

int32_t WriteTextZiruroz(OutputFile* out, const ZirurozColors& colors, const ZirurozInfo& info) {
  static const char16_t* const kLabels[4] = {u"; Name:     ", u"; Author:   ", u"; URL:      ",
                                             u"; License:  "};
  int32_t result = WriteInfoLines(out, info, kLabels, u"\r\n");
  // The blank line separating the info block from the colors is written only when some field was
  // written.
  if (result == 0 && AnyInfoPresent(info)) result = WriteOutputText(out, u"\r\n");
  char16_t line[kFormatCapacity];
  for (int i = 0; i < 16 && result == 0; ++i) {
    // "%-2u" pads the index to two columns, so "Color 3  :" and "Color 12 :" line up.
    BoundedFormat(line, kFormatCapacity, u"Color %-2u :  #%06x\r\n", i, SwapRedBlue(colors[i]));
    result = WriteOutputText(out, line);
  }
  return result;
}

int32_t WriteIniZiruroz(OutputFile* out, const ZirurozColors& colors, const ZirurozInfo& info) {
  static const char16_t* const kLabels[4] = {u"Name    = ", u"Author  = ", u"URL     = ",
                                             u"License = "};
  // The header is uppercase here, but the INI parser lowers lines, so it still matches "table" on
  // reading.
  int32_t result = WriteOutputText(out, u"[Table]\r\n");
  char16_t line[kFormatCapacity];
  for (int i = 0; i < 16 && result == 0; ++i) {
    win::ColorRef color = colors[i];
    // Components are printed in low-to-high byte order; 0x0080FF gives "255,128,0". The key is
    // left-aligned in 14 columns.
    BoundedFormat(line, kFormatCapacity, u"%-14s = %u,%u,%u\r\n", IniColorKeys[i], color & 0xFF,
                  (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    // Digits and punctuation are unaffected, so only the key's letters change.
    for (char16_t* c = line; *c != 0; ++c) *c = AsciiUpper(*c);
    result = WriteOutputText(out, line);
  }
  // A blank line ends the table; [Info] follows only when some field is present.
  if (result == 0) result = WriteOutputText(out, u"\r\n");
  if (result == 0 && AnyInfoPresent(info)) {
    result = WriteOutputText(out, u"[Info]\r\n");
    if (result == 0) result = WriteInfoLines(out, info, kLabels, u"\r\n");
    if (result == 0) result = WriteOutputText(out, u"\r\n");
  }
  return result;
}

int32_t WritePlistColor(win::ColorRef color, OutputFile* out, const char16_t* key) {
  static const char16_t* const kComponentKeys[3] = {u"\t\t<key>Red Component</key>\n",
                                                    u"\t\t<key>Green Component</key>\n",
                                                    u"\t\t<key>Blue Component</key>\n"};
  int32_t result = WritePieces(out, {u"\t<key>", key, u"</key>\n\t<dict>\n",
                                     u"\t\t<key>Color Space</key>\n\t\t<string>sRGB</string>\n"});
  char16_t line[kFormatCapacity];
  for (int component = 0; component < 3 && result == 0; ++component) {
    // Component 0 is the low byte. Dividing by 255.0 maps 0..255 onto 0.0..1.0; 128 prints as
    // 0.5019607843.
    unsigned byte = (color >> (8 * component)) & 0xFF;
    BoundedFormat(line, kFormatCapacity, u"\t\t<real>%.10f</real>\n", byte / 255.0);
    result = WritePieces(out, {kComponentKeys[component], line});
  }
  if (result == 0) result = WriteOutputText(out, u"\t</dict>\n");
  return result;
}

int32_t WritePlistZiruroz(OutputFile* out, const ZirurozColors& colors, const ZirurozInfo& info) {
  static const char16_t* const kLabels[4] = {u"\tName:\t\t", u"\tAuthor:\t\t", u"\tURL:\t\t",
                                             u"\tLicense:\t"};
  int32_t result = WriteOutputText(out, u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  // The info fields go into an XML comment between the declaration and the DOCTYPE line.
  if (result == 0 && AnyInfoPresent(info)) {
    result = WriteOutputText(out, u"<!--\n");
    if (result == 0) result = WriteInfoLines(out, info, kLabels, u"\n");
    if (result == 0) result = WriteOutputText(out, u"-->\n");
  }
  if (result == 0)
    result = WritePieces(out, {u"<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                               u"\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n",
                               u"<plist version=\"1.0\">\n<dict>\n"});
  for (int i = 0; i < 16 && result == 0; ++i)
    result = WritePlistColor(colors[i], out, PlistColorKeys[i]);
  // The background comes from the high nibble and the foreground from the low one; Attributes 0x1F
  // gives colors[1] and colors[15].
  if (result == 0)
    result = WritePlistColor(colors[(info.Attributes >> 4) & 0x0F], out, u"Background Color");
  if (result == 0)
    result = WritePlistColor(colors[info.Attributes & 0x0F], out, u"Foreground Color");
  if (result == 0) result = WriteOutputText(out, u"</dict>\n</plist>\n");
  return result;
}

namespace {

// A JSON string's contents: the quote, the backslash and the control
// characters escaped, everything else as it is (UTF-8 on the way out).
int32_t WriteJsonString(OutputFile* out, const char16_t* text) {
  char16_t piece[kFormatCapacity];
  size_t n = 0;
  int32_t result = 0;
  for (; *text != 0 && result == 0; ++text) {
    if (n + 8 >= kFormatCapacity) {
      piece[n] = 0;
      result = WriteOutputText(out, piece);
      n = 0;
    }
    const char16_t c = *text;
    if (c == u'"' || c == u'\\') {
      piece[n++] = u'\\';
      piece[n++] = c;
    } else if (c < 0x20) {
      n += static_cast<size_t>(BoundedFormat(piece + n, kFormatCapacity - n, u"\\u%04x", c));
    } else {
      piece[n++] = c;
    }
  }
  piece[n] = 0;
  // The rest is written even when it is empty, so a text that fills the piece exactly still ends
  // cleanly.
  if (result == 0) result = WriteOutputText(out, piece);
  return result;
}

int32_t WriteJsonColor(OutputFile* out, const char16_t* key, win::ColorRef color, bool last) {
  char16_t line[kFormatCapacity];
  // Masking keeps exactly six hex digits. Dropping the comma on the `last` member keeps the object
  // valid JSON.
  BoundedFormat(line, kFormatCapacity, u"  \"%s\": \"#%06x\"%s\n", key,
                SwapRedBlue(color) & 0xFFFFFF, last ? u"" : u",");
  return WriteOutputText(out, line);
}

}  // namespace

int32_t WriteJsonZiruroz(OutputFile* out, const ZirurozColors& colors, const ZirurozInfo& info,
                         const char16_t* name) {
  int32_t result = WritePieces(out, {u"{\n  \"name\": \""});
  // A null name is written as an empty string.
  if (result == 0) result = WriteJsonString(out, name != nullptr ? name : u"");
  if (result == 0) result = WriteOutputText(out, u"\",\n");
  for (int key = 0; key < 16 && result == 0; ++key)
    result = WriteJsonColor(out, JsonColorKeys[key], colors[TerminalIndex(key)], false);
  if (result == 0)
    result = WriteJsonColor(out, u"background", colors[(info.Attributes >> 4) & 0x0F], false);
  if (result == 0)
    result = WriteJsonColor(out, u"foreground", colors[info.Attributes & 0x0F], true);
  if (result == 0) result = WriteOutputText(out, u"}\n");
  return result;
}

const char16_t* JsonSchemeName(const ZirurozInfo& info, const char16_t* path, char16_t* buffer) {
  if (IsPresent(info.Name)) return info.Name;
  // Standard output, or a path whose file-name part is missing or empty, gives "Untitled".
  if (path == nullptr || IsStandardOutputName(path) ||
      FileNamePart(path, buffer, kMessageCapacity) == nullptr || buffer[0] == 0)
    return u"Untitled";
  // Only an extension after the first character is cut: a file-name part "dusk.json" becomes
  // "dusk". When the extension starts at the first character, the name is kept whole so it never
  // becomes empty.
  if (const char16_t* extension = FileExtension(buffer);
      extension != nullptr && extension != buffer)
    buffer[extension - buffer] = 0;
  return buffer;
}

ZirurozFormat FormatFromExtension(const char16_t* path) {
  const char16_t* extension = FileExtension(path);
  if (extension == nullptr) return ZirurozFormat::kText;
  if (EqualsIgnoreCase(extension, u".ini")) return ZirurozFormat::kIni;
  if (EqualsIgnoreCase(extension, u".xml") || EqualsIgnoreCase(extension, u".itermcolors"))
    return ZirurozFormat::kPlist;
  if (EqualsIgnoreCase(extension, u".json")) return ZirurozFormat::kJson;
  return ZirurozFormat::kText;
}

int32_t SaveZiruroz(ZirurozFormat format, const ZirurozColors* colors, const char16_t* path,
                    ZirurozFlags flags, const ZirurozInfo* info) {
  // The null test must come before path[0] is read.
  if (info == nullptr || colors == nullptr || path == nullptr || path[0] == 0) return -1;
  bool quiet = Has(flags, ZirurozFlags::kNoErrorMessages);
  // Standard output is no file that could be overwritten.
  if (!Has(flags, ZirurozFlags::kOverwrite) && !IsStandardOutputName(path) &&
      QueryIsFileOrDirectory(path)) {
    if (!quiet) ReportError(u"File exists: \"%s\"\r\n", path);
    return win::kErrorFileExists;
  }
  OutputFile* out = OpenOutputFile(path);
  if (out == nullptr) {
    // The code is read straight after the failed open. A zero code is replaced so that a failed
    // open never returns 0, which means success.
    int32_t code = static_cast<int32_t>(win::GetLastError());
    if (code == 0) code = kOpenFailedWithoutCode;
    if (!quiet) ReportSystemErrorFor(u"Error opening output file: \"", path, u"\"", code);
    return code;
  }
  int32_t result;
  // `name` must outlive the JSON write, because JsonSchemeName may return a pointer into it.
  char16_t name[kMessageCapacity];
  if (format == ZirurozFormat::kIni)
    result = WriteIniZiruroz(out, *colors, *info);
  else if (format == ZirurozFormat::kPlist)
    result = WritePlistZiruroz(out, *colors, *info);
  else if (format == ZirurozFormat::kJson)
    result = WriteJsonZiruroz(out, *colors, *info, JsonSchemeName(*info, path, name));
  else
    result = WriteTextZiruroz(out, *colors, *info);
  // The file is closed whatever the writing result was, and a close error takes the place of that
  // result.
  int32_t closed = CloseOutputFile(out);
  if (closed != 0) result = closed;
  if (result != 0) {
    if (!quiet) ReportSystemErrorFor(u"Error saving to \"", path, u"\" :", result);
    return result;
  }
  // kNoErrorMessages does not silence this; only kNoSuccessMessage does.
  if (!Has(flags, ZirurozFlags::kNoSuccessMessage))
    NoteOutput(Printf(u"Saved 16 colors to \"%s\" as %s.\r\n", path, FormatDisplayName(format)));
  return 0;
}
