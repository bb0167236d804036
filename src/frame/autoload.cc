#include "frame/autoload.h"

#include <algorithm>

#include "base/module_state.h"
#include "base/paths.h"
#include "base/results.h"
#include "color/console_ziruroz.h"
#include "files/ziruroz_loader.h"
#include "platform/host_api.h"
#include "platform/system.h"
#include "platform/wide_format.h"

namespace {

// Loads "Tinctor.auto" from the directory of `path`; only a complete file counts.
bool LoadBeside(char16_t* path, ZirurozColors* colors) {
  DirectoryPart(path);
  size_t length = std::char_traits<char16_t>::length(path);
  if (BoundedFormat(path + length, kPathCapacity - length, u"Tinctor.auto") < 0) return false;
  return LoadZiruroz(path, colors,
                     ZirurozFlags::kNoErrorMessages | ZirurozFlags::kNoSuccessMessage) == 0;
}

// A cut name (the length is the whole capacity) would name another file.
bool ModulePathFits(win::Dword length) { return length != 0 && length < kPathCapacity; }

}  // namespace

int AutoLoadZiruroz() {
  static char16_t path[kPathCapacity];
  ZirurozColors colors;
  int source = 0;
  BoundedFormat(path, kPathCapacity, u"%%_cmdspec");
  // Unexpanded, the name would be looked for in the current directory.
  if (ExpandVariables(path, 1) == 0 && path[0] != 0 && LoadBeside(path, &colors)) {
    source = 1;
  } else if (ModulePathFits(
                 win::GetModuleFileName(PluginState.ModuleHandle, path, kPathCapacity)) &&
             LoadBeside(path, &colors)) {
    source = 2;
  } else {
    return 0;
  }
  win::ConsoleInfoEx info;
  if (!ReadConsoleZiruroz(&info)) return 0;
  MergeColors(info, colors);
  if (!WriteConsoleZiruroz(&info)) return 0;
  RefreshConsole();
  return source;
}
