// The shell's command-line options, most of which set up the simulated
// world (or the shell's own state) for one run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct ShellOptions {
  bool help = false;
  std::string command;        // -c LINE
  bool commandGiven = false;  // also for an empty LINE
  std::string batch;          // FILE.btm
  std::string module;         // --module PATH
  bool noModule = false;
  int transient = -1;  // -1: as the mode implies (-c is transient)
  bool pipe = false;
  std::string hostVersion;
  bool hostVersionSet = false;
  std::string noloadmsg;
  std::string pseudoClass;
  std::string wtSession;
  std::string terminalReplies;  // how the console's terminal answers queries
  std::string terminalOut;      // file for what the console passed on to its terminal
  std::string consoleWindow;    // visible, hidden, minimized
  bool noConsole = false;
  bool wineConsole = false;  // the console behaves as Wine's
  bool gui = false;
  std::string guiViewParent;  // main, self, none, other
  std::string guiWindow;      // visible, hidden
  std::string guiTitleLag;    // milliseconds, or "never"
  bool guiRedrawFails = false;
  std::string svg;              // picture of the console window at the end
  bool noScreen = false;        // streams even on a terminal
  bool fullWindow = false;      // the console window over the whole terminal
  int terminalPalette = -1;     // 1 on, 0 off, -1 as VANTOR_TERMINAL_PALETTE says
  bool restorePalette = false;  // the terminal's palette back at the end
  int ansiCodePage = 0;
  std::string largestSource;   // bytes
  std::string sourceDeadline;  // milliseconds
  std::string clipboard;
  bool clipboardSet = false;
  std::string answers;
  std::vector<std::string> keys;  // --keys "F5 1 Up Esc", in order
  std::string registry;           // the simulated registry's file
  std::string log;
  std::vector<std::string> failures;     // CALL[:SKIP[:TIMES]][=ERROR]
  std::vector<std::string> variables;    // NAME=VALUE
  std::vector<std::string> environment;  // NAME=VALUE of the simulated system
};

bool ParseShellOptions(int argc, char** argv, ShellOptions& options, std::string& error);
// Reads a --fail value, CALL[:SKIP[:TIMES]][=ERROR]; false when it is not
// one. Only the parts given are written.
bool ParseFailureOption(const std::string& text, std::string& call, int& skip, int& times,
                        uint32_t& error);
const char* ShellOptionsHelp();
// The whole text of an answers file (empty when it cannot be read).
std::string ReadAnswersFile(const std::string& path);
// Per backend: true when the world has a failure switch named `call`;
// otherwise false, with every name there is in `names`.
bool IsKnownFailure(const std::string& call, std::string& names);
// Sets up the simulated world and the shell's state before the plug-in loads.
void ApplyShellOptions(const ShellOptions& options);
// Anything to do when the run ends.
void FinishShellOptions(const ShellOptions& options);
// The plug-in the shell loads unless told otherwise, given the directory of
// the shell's own program (with its "/" or "\\"): the one beside it, else
// where an installed shell keeps it.
std::u16string DefaultModulePath(const std::u16string& programDirectory);

}  // namespace host
