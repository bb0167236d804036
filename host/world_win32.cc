// On the real system the world is the real one: only the shell's own options
// apply; the simulated world's options are refused.
#include <cstdio>
#include <cstdlib>

#include "host/host.h"
#include "host/world_options.h"

namespace host {

std::u16string ModuleFileName() { return u"Tinctor.dll"; }

// Every --fail is refused below, with the other options of the simulation.
bool IsKnownFailure(const std::string& call, std::string& names) {
  (void)call;
  (void)names;
  return true;
}

void ApplyWorldOptions(const ShellOptions& options) {
  bool simulated = !options.pseudoClass.empty() || !options.wtSession.empty() ||
                   !options.consoleWindow.empty() || options.noConsole ||
                   options.ansiCodePage != 0 || !options.largestSource.empty() ||
                   options.clipboardSet || !options.answers.empty() || !options.keys.empty() ||
                   !options.registry.empty() || !options.log.empty() || !options.failures.empty() ||
                   !options.environment.empty() || !options.guiWindow.empty() ||
                   !options.guiTitleLag.empty() || options.guiRedrawFails || !options.svg.empty();
  if (simulated) {
    std::fputs("vantor: the simulated world's options are not available on Windows\n", stderr);
    std::exit(2);
  }
}

void FinishShellOptions(const ShellOptions& options) { (void)options; }

}  // namespace host
