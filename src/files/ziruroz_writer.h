// Saving a ziruroz as text, INI or XML property list, in UTF-8 without a
// byte-order mark, to a file or to standard output ("-").
#pragma once

#include <cstdint>

#include "color/ziruroz.h"
#include "files/output_file.h"

// Writes `colors` (all sixteen, as they are) with `info` in `format` (kIni,
// kPlist, kJson, any other text) and prints the outcome. 0; -1 (nothing done) for a
// null info or colors or an empty path; 80 when the path exists and ZirurozFlags::kOverwrite is not
// set; else the system's code of the failure, 42 when opening failed without
// one. After a failure an existing file is unchanged.
[[nodiscard]] int32_t SaveZiruroz(ZirurozFormat format, const ZirurozColors* colors,
                                  const char16_t* path, ZirurozFlags flags,
                                  const ZirurozInfo* info);

// The format a saved file gets from its name's extension (case does not
// matter): ZirurozFormat::kIni for ".ini", ZirurozFormat::kPlist for ".xml" and ".itermcolors",
// ZirurozFormat::kJson for ".json", ZirurozFormat::kText for any other or
// none (also for a null path).
ZirurozFormat FormatFromExtension(const char16_t* path);

// The three layouts. Each returns 0 or the first error of the output, at
// which it stops.
int32_t WriteTextZiruroz(OutputFile* out, const ZirurozColors& colors, const ZirurozInfo& info);
int32_t WriteIniZiruroz(OutputFile* out, const ZirurozColors& colors, const ZirurozInfo& info);
int32_t WritePlistZiruroz(OutputFile* out, const ZirurozColors& colors, const ZirurozInfo& info);

// One Windows Terminal scheme object named `name`: the sixteen colors under
// the terminal's keys, then "background" and "foreground" from
// info.Attributes; two-space indent, LF line ends.
int32_t WriteJsonZiruroz(OutputFile* out, const ZirurozColors& colors, const ZirurozInfo& info,
                         const char16_t* name);
// The scheme name a JSON file gets: info's Name when present, else the file
// name of `path` without its extension, else "Untitled" (standard output).
// `buffer` holds kMessageCapacity characters.
const char16_t* JsonSchemeName(const ZirurozInfo& info, const char16_t* path, char16_t* buffer);

// One property-list entry: `key` and the color's dictionary. 0 or the error.
int32_t WritePlistColor(win::ColorRef color, OutputFile* out, const char16_t* key);
