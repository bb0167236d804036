// The stand-in Vantor shell: its state, its line interpreter and the plug-in
// it loaded. The ten exported functions of vantor_api.h work on this state.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sim/failure_switches.h"
#include "platform/types.h"

namespace host {

struct Plugin {
  win::Module module = nullptr;
  std::u16string name;
  // Exports by lower-case word: "ziruroz", "@ziruroz", ...
  std::map<std::u16string, void*> words;
  // The word found last among them and its export (null: none), as a batch
  // file runs one command line after line.
  std::u16string lastWord;
  void* lastExport = nullptr;
  void* usage = nullptr;
  void* help = nullptr;
  void* shutdown = nullptr;
};

// Orders names by their upper-case forms (ASCII letters), so that a name
// in any case finds its variable without an upper-case copy being made.
struct NameOrder {
  using is_transparent = void;
  bool operator()(std::u16string_view a, std::u16string_view b) const;
};

struct State {
  std::u16string version = u"28.02";                              // %_4ver
  bool transient = false;                                         // %[_transient]
  bool pipe = false;                                              // %[_pipe]
  std::map<std::u16string, std::u16string, NameOrder> variables;  // upper-case names
  int batchLevel = 0;
  std::u16string batchName;
  int batchLine = 0;
  std::u16string cmdspec;  // the shell's own program path

  // The host GUI: when set, "HWND" and "HVIEW" answer these window numbers.
  bool gui = false;
  uint64_t guiWindow = 0;
  uint64_t guiView = 0;
  // The requests asked, for tests; the first kLoggedRequests only, so that a
  // long session does not grow it without end, and none in the shell's own
  // run (`keepRequests` off), which never reads them.
  static constexpr size_t kLoggedRequests = 4096;
  std::vector<std::u16string> ipcRequests;
  bool keepRequests = true;
  // Replies the GUI gives instead of the above, by request (odd GUIs).
  std::map<std::u16string, std::u16string, std::less<>> ipcReplies;

  std::u16string stdcolors;  // remembered by "option //stdcolors=..."
  bool exitRequested = false;
  int exitCode = 0;

  // Writes to the process's streams that failed (a full device, a pipe
  // whose reader has gone), the system's code of the last one, and whether
  // standard output lost text.
  unsigned writeFailures = 0;
  win::Dword writeError = 0;
  bool outputLost = false;

  // Where standard output and standard error go (UTF-16 text).
  std::function<void(std::u16string_view)> out;
  std::function<void(std::u16string_view)> err;
  // When set, called with each line read at the prompt, so that the console
  // shows what was typed.
  std::function<void(std::u16string_view)> echo;
  // While a module's command runs: what it wrote to standard error, which
  // tells whether a hint on its arguments helps.
  std::u16string* errorsSaid = nullptr;

  Plugin plugin;
};

State& TheState();
// Back to a fresh state with output to the process's streams.
void ResetState();

// Whether the simulated world makes this call of the host's functions fail
// now (its failure switch); never on Windows, where nothing is simulated.
bool HostFunctionFails(sim::Call call);
// The shell is about to run its commands: the records that only tests read
// (the GUI's requests, the simulated calls made) are no longer kept.
void KeepNoTestRecords();

void WriteOut(std::u16string_view text);
void WriteErr(std::u16string_view text);

// The process's own streams and files, per system. Text goes to a console
// as characters and to a file or pipe as its UTF-8 bytes, unchanged. A
// write that fails is noted in the state (writeFailures and the rest).
void WriteToStream(bool error, std::u16string_view text);
// Notes a failed write to a stream with the system's code.
void NoteWriteFailure(bool error, win::Dword code);
// One line of standard input without its line end; false at the end of the
// input. A console line that holds nothing but Ctrl+Z ends the input.
bool ReadInputLine(std::u16string& line);
// What reading a line at the prompt gave.
enum class PromptRead {
  kEnded,      // no more lines
  kLine,       // a line, not yet shown in the console
  kShownLine,  // a line that the console already shows, with its line end
  kDropped,    // the person dropped the line (Ctrl+C); prompt again
};
// Writes the prompt and reads the line typed after it: from a person at the
// terminal with line editing, else as ReadInputLine reads it.
PromptRead ReadPromptLine(std::u16string_view prompt, std::u16string& line);
// After a module command failed: on a system where file names begin with
// "/", a hint for an argument that names a file so (the module reads it as
// an option), with the form that it takes. Nothing elsewhere.
void HintForRootedNames(std::u16string_view arguments);
// Ctrl+C while a command of the prompt runs ends that command as the
// console's break does, where the system lets the shell catch it: on for
// the run of one command; TakeBreak says whether one came, and forgets it.
void BreakOnInterrupt(bool on);
bool TakeBreak();
// The bytes of the file at `path`; false when it cannot be read.
bool ReadShellFile(const std::u16string& path, std::string& bytes);

// Replaces variables (%NAME%, %_name, %[name], %%) and, when `functions` is
// set, variable functions %@NAME[...]. False when a function failed.
bool Expand(std::u16string_view text, std::u16string& result, bool functions);

// Loads the plug-in at `path`: GetPluginInfo, InitializePlugin; a module that
// refuses is unloaded. False when it was not loaded.
bool LoadPlugin(const std::u16string& path);
void UnloadPlugin();

// Runs one command line; returns its result.
int RunLine(std::u16string_view line);
// Runs a batch file line by line; returns the last result.
int RunBatch(const std::u16string& path);

}  // namespace host
