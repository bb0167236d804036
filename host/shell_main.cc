// The shell's program: loads the plug-in, sets up the simulated world from
// its options, and runs a command line, a batch file or a prompt.
#include <string>

#include "host/host.h"
#include "host/world_options.h"
#include "platform/host_api.h"
#include "platform/system.h"
#include "platform/utf.h"

namespace {

std::u16string ModuleOfThisShell() {
  char16_t self[32768];
  win::Dword length = win::GetModuleFileName(nullptr, self, 32768);
  if (length == 0 || length >= 32768) return u"";
  std::u16string path = self;
  size_t slash = path.find_last_of(u"/\\");
  std::u16string directory = slash == std::u16string::npos ? u"" : path.substr(0, slash + 1);
  return host::DefaultModulePath(directory);
}

int Interactive() {
  host::State& state = host::TheState();
  std::u16string line;
  int result = 0;
  for (;;) {
    host::PromptRead read = host::ReadPromptLine(u"> ", line);
    if (read == host::PromptRead::kEnded) break;
    if (read == host::PromptRead::kDropped) continue;
    if (read == host::PromptRead::kLine && state.echo) state.echo(line);
    host::BreakOnInterrupt(true);
    result = host::RunLine(line);
    host::BreakOnInterrupt(false);
    if (host::TakeBreak()) host::WriteErr(u"^C\r\n");
    if (state.exitRequested) return state.exitCode;
  }
  host::WriteOut(u"\r\n");
  return result;
}

}  // namespace

extern "C" VANTOR_API int VantorMain(int argc, char** argv) {
  host::TheState();
  host::ShellOptions options;
  std::string error;
  if (!host::ParseShellOptions(argc, argv, options, error)) {
    host::WriteErr(utf::FromUtf8("vantor: " + error + "\nTry 'vantor --help'.\n"));
    return 2;
  }
  if (options.help) {
    host::WriteOut(utf::FromUtf8(host::ShellOptionsHelp()));
    return 0;
  }
  host::ApplyShellOptions(options);
  host::KeepNoTestRecords();
  char16_t self[32768];
  win::Dword length = win::GetModuleFileName(nullptr, self, 32768);
  if (length != 0 && length < 32768) host::TheState().cmdspec = self;
  if (!options.noModule) {
    std::u16string module =
        options.module.empty() ? ModuleOfThisShell() : utf::FromUtf8(options.module);
    host::LoadPlugin(module);
  }
  int result;
  if (options.commandGiven) {
    // Ctrl+C ends the command, as the console's break does, and the shell
    // ends as the command did.
    host::BreakOnInterrupt(true);
    result = host::RunLine(utf::FromUtf8(options.command));
    host::BreakOnInterrupt(false);
    if (host::TakeBreak()) host::WriteErr(u"^C\r\n");
  } else if (!options.batch.empty()) {
    result = host::RunBatch(utf::FromUtf8(options.batch));
  } else {
    result = Interactive();
  }
  host::FinishShellOptions(options);
  host::UnloadPlugin();
  // Output that was lost and that no command answered for with a failure is
  // said here: a run whose output went nowhere has not succeeded.
  if (host::TheState().outputLost && result == 0) {
    char16_t text[1024];
    if (win::FormatSystemMessage(host::TheState().writeError, text, 1024, false) == 0) text[0] = 0;
    std::u16string reason = text;
    while (!reason.empty() &&
           (reason.back() == u'\n' || reason.back() == u'\r' || reason.back() == u' '))
      reason.pop_back();
    host::WriteErr(u"vantor: can't write to standard output: " + reason + u"\r\n");
    result = 1;
  }
  return result < 0 ? 255 : result & 0xFF;
}
