/*
 * Turns the shell's command line into a ShellOptions and then puts it into effect.
 * ParseShellOptions walks the arguments once: flags set their fields directly, and options with
 * values go through TakeValue, which accepts both "--name=value" and "--name value". The walk
 * stops at the first error. Afterwards the collected texts are checked as a whole: the
 * enumerations, the numeric limits and the answers file. ApplyShellOptions then copies the result
 * into the shell's State and hands the rest to the backend's ApplyWorldOptions.
 */
#include "host/world_options.h"

#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host/host.h"
#include "platform/answers.h"
#include "platform/utf.h"

namespace host {

// Per backend: the simulated world, or nothing on the real system.
void ApplyWorldOptions(const ShellOptions& options);

namespace {

// Returns true whenever the argument is this option, even when its value is missing, so the
// caller's else-if chain stops at it and sees `error`. Only an exact name or the name followed by
// '=' counts: "--log" and "--log=a.txt" match "--log", "--logx" does not. In the two-argument form
// `i` is advanced past the value. "--log=" gives an empty value.
bool TakeValue(int argc, char** argv, int& i, const char* name, std::string& value,
               std::string& error) {
  std::string arg = argv[i];
  size_t length = std::strlen(name);
  if (arg.compare(0, length, name) != 0) return false;
  if (arg.size() > length && arg[length] == '=') {
    value = arg.substr(length + 1);
    return true;
  }
  if (arg.size() != length) return false;
  if (i + 1 >= argc) {
    error = std::string("option ") + name + " needs a value";
    value.clear();
    return true;
  }
  value = argv[++i];
  return true;
}

// "A, B, C" as lines of at most 78 characters, each indented by two blanks.
std::string WrapList(const std::string& list) {
  // Each item keeps its trailing comma, because `end` stops one past the comma. The two-blank
  // indent counts toward the 78 characters. A line is closed when adding a blank and the next item
  // would pass 78. An item longer than that still gets a line of its own. The last line has no
  // newline.
  std::string text, line;
  size_t start = 0;
  while (start < list.size()) {
    size_t comma = list.find(", ", start);
    size_t end = comma == std::string::npos ? list.size() : comma + 1;
    std::string item = list.substr(start, end - start);
    start = comma == std::string::npos ? list.size() : comma + 2;
    if (!line.empty() && line.size() + 1 + item.size() > 78) {
      text += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "  " : " ") + item;
  }
  return text + line;
}

// A number without sign that makes up the whole text and fits `value`.
template <typename Number>
bool ReadWhole(const std::string& text, Number& value) {
  // The sign check is needed for signed targets such as `skip` and `times`, where from_chars would
  // accept "-3". `end == last` rejects trailing text, so "12x" fails. A value too large for
  // `Number` fails through from_chars' range error.
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  const char* last = text.data() + text.size();
  auto [end, error] = std::from_chars(text.data(), last, value);
  return error == std::errc() && end == last;
}

}  // namespace

// The text is split at its first '=' before any ':'. So "Open:2:3=87" gives error 87, call "Open",
// skip 2 and times 3, while "Open=5:3" fails on the ERROR part. When false is returned, parts read
// earlier may already have been written.
bool ParseFailureOption(const std::string& text, std::string& call, int& skip, int& times,
                        uint32_t& error) {
  std::string rest = text;
  size_t equals = rest.find('=');
  if (equals != std::string::npos) {
    if (!ReadWhole(rest.substr(equals + 1), error)) return false;
    rest.resize(equals);
  }
  size_t colon = rest.find(':');
  call = rest.substr(0, colon);
  if (call.empty()) return false;
  if (colon == std::string::npos) return true;
  std::string counts = rest.substr(colon + 1);
  size_t second = counts.find(':');
  if (!ReadWhole(counts.substr(0, second), skip)) return false;
  if (second == std::string::npos) return true;
  // TIMES -1 keeps failing every call.
  std::string timesText = counts.substr(second + 1);
  // Only the exact text "-1" is taken as a negative count. Any other sign is refused by ReadWhole.
  if (timesText == "-1") {
    times = -1;
    return true;
  }
  return ReadWhole(timesText, times);
}

std::string ReadAnswersFile(const std::string& path) {
  // Binary mode hands the bytes to the answers parser with their line endings unchanged.
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

const char* ShellOptionsHelp() {
  // The text describes the options that ParseShellOptions accepts, plus the -h and -? aliases of
  // --help, so both change together.
  return "Usage: vantor [OPTIONS] [-c LINE | FILE.btm]\n"
         "  Without -c or a batch file, vantor reads command lines at a prompt.\n"
         "  -c LINE                 run one command line in a transient shell\n"
         "  FILE.btm                run a batch file, line by line\n"
         "\nThe shell:\n"
         "  --module PATH           load this plug-in instead of the one beside vantor\n"
         "  --no-module             load no plug-in\n"
         "  --host-version V        the value of %_4ver (default 28.02)\n"
         "  --transient / --no-transient   %[_transient] 1 or 0\n"
         "  --pipe                  %[_pipe] is 1 (the shell runs in a pipe)\n"
         "  --noloadmsg VALUE       set the variable noloadmsg\n"
         "  --set NAME=VALUE        set a shell variable\n"
         "  --gui                   a host GUI answers \"HWND\" and \"HVIEW\"\n"
         "  --gui-view-parent P     parent of the GUI's console view: main, other, self, none\n"
         "  --gui-window STATE      the GUI's main window: visible or hidden\n"
         "  --gui-title-lag MS      the GUI's view shows a new console title MS ms later\n"
         "                          (default 40), or never\n"
         "  --gui-redraw-fails      repainting the GUI's view of the console fails\n"
         "\nThe simulated world:\n"
         "  --pseudo-console[=CLASS]  the console window's class begins with \"Pseudo\"; with\n"
         "                          virtual terminal processing on, the console interprets\n"
         "                          what is written and passes it on to a terminal\n"
         "  --wt-session VALUE      the environment variable WT_SESSION\n"
         "  --terminal-replies KIND how the terminal behind the console answers queries:\n"
         "                          answers (the default), late, garbage or silent\n"
         "  --terminal-out FILE     at the end, save what the console passed on to its\n"
         "                          terminal (the sequences written with virtual terminal\n"
         "                          processing on)\n"
         "  --console-window STATE  visible, hidden or minimized\n"
         "  --no-console            the console buffer cannot be opened\n"
         "  --wine-console          the console behaves as Wine's: it takes a written window\n"
         "                          as read, refusing one past the buffer, a Ctrl+Z\n"
         "                          line reads as its bytes, and the terminal's ESC and the\n"
         "                          character after it are read as that character with Alt\n"
         "  --acp N                 the ANSI code page\n"
         "  --clipboard TEXT        text on the clipboard\n"
         "  --largest-source BYTES  the largest source (default and most 16 MiB)\n"
         "  --source-deadline MS    how long a download may take, and a named pipe may\n"
         "                          wait for its writer (default and most 60000)\n"
         "  --answers FILE          scripted user answers, one a line: KIND: VALUE, where\n"
         "                          KIND is color, open, save, fileinfo, message, key or\n"
         "                          terminal (how the terminal answers a round of queries)\n"
         "  --keys \"KEY ...\"        scripted keys: F1-F12 Up Down Left Right Home End PgUp\n"
         "                          PgDn Ins Del Esc Enter Tab Backspace Space Ctrl+X Alt+X\n"
         "                          and single characters; Esc when they run out. Without\n"
         "                          scripted keys, keys come from the terminal\n"
         "  --registry FILE         the registry's file (default: vantor/registry in\n"
         "                          $XDG_CONFIG_HOME, else in ~/.config)\n"
         "  --log FILE              log what the user interface showed\n"
         "  --env NAME=VALUE        an environment variable of the simulated system\n"
         "                          (it has no others)\n"
         "  --fail CALL[:SKIP[:TIMES]][=ERROR]  make a platform call fail: SKIP calls\n"
         "                          succeed first, then TIMES fail (-1 every one)\n"
         "                          with ERROR (default 5); an unknown CALL lists them\n"
         "\nThe console you see:\n"
         "  On a terminal, the shell's output goes into the console, whose rows vantor\n"
         "  draws in their colors inline, as any program's output; PALEDIT and the\n"
         "  dialogs' forms take the whole terminal meanwhile. Otherwise output goes to\n"
         "  the streams.\n"
         "  --svg FILE              at the end, save the console window as an SVG picture\n"
         "  --no-screen             write to the streams even on a terminal\n"
         "  --full-window           draw the whole console window over the terminal\n"
         "  --terminal-palette      the terminal's own palette is the console's color table:\n"
         "                          read from the terminal at start (OSC 4; on the Linux\n"
         "                          console from the kernel), set on it at every change, and\n"
         "                          cells drawn in its sixteen colors. The default when the\n"
         "                          environment has VANTOR_TERMINAL_PALETTE=1\n"
         "  --no-terminal-palette   the built-in color table, drawn in 24-bit color\n"
         "  --restore-palette       give the terminal its palette back at the end (it keeps\n"
         "                          the one set otherwise, as a console keeps its colors)\n"
         "  --help                  this text\n";
}

bool ParseShellOptions(int argc, char** argv, ShellOptions& options, std::string& error) {
  // Checking `error` in the loop condition ends the walk right after the first argument that set
  // it. The later checks also test `error.empty()`, so the first message is the one reported.
  for (int i = 1; i < argc && error.empty(); ++i) {
    std::string arg = argv[i];
    std::string value;
    if (arg == "--help" || arg == "-h" || arg == "-?") {
      // The remaining arguments are still parsed. Acting on `help` is left to the caller.
      options.help = true;
    } else if (arg == "-c") {
      // The next argument is taken as the line verbatim, even one that begins with '-'.
      // commandGiven marks "-c" with an empty line as given.
      if (i + 1 >= argc) {
        error = "-c needs a command line";
      } else {
        options.command = argv[++i];
        options.commandGiven = true;
      }
    } else if (arg == "--no-module") {
      options.noModule = true;
    } else if (arg == "--transient") {
      options.transient = 1;
    } else if (arg == "--no-transient") {
      options.transient = 0;
    } else if (arg == "--pipe") {
      options.pipe = true;
    } else if (arg == "--no-console") {
      options.noConsole = true;
    } else if (arg == "--wine-console") {
      options.wineConsole = true;
    } else if (arg == "--gui") {
      options.gui = true;
    } else if (arg == "--gui-redraw-fails") {
      options.guiRedrawFails = true;
    } else if (arg == "--no-screen") {
      options.noScreen = true;
    } else if (arg == "--full-window") {
      options.fullWindow = true;
    } else if (arg == "--terminal-palette") {
      options.terminalPalette = 1;
    } else if (arg == "--no-terminal-palette") {
      options.terminalPalette = 0;
    } else if (arg == "--restore-palette") {
      options.restorePalette = true;
    } else if (arg == "--pseudo-console") {
      // The bare form gets a default class. The '=' form takes everything after its 17-character
      // prefix "--pseudo-console=".
      options.pseudoClass = "PseudoConsoleWindow";
    } else if (arg.rfind("--pseudo-console=", 0) == 0) {
      options.pseudoClass = arg.substr(17);
    } else if (TakeValue(argc, argv, i, "--module", options.module, error) ||
               TakeValue(argc, argv, i, "--noloadmsg", options.noloadmsg, error) ||
               TakeValue(argc, argv, i, "--wt-session", options.wtSession, error) ||
               TakeValue(argc, argv, i, "--terminal-replies", options.terminalReplies, error) ||
               TakeValue(argc, argv, i, "--terminal-out", options.terminalOut, error) ||
               TakeValue(argc, argv, i, "--console-window", options.consoleWindow, error) ||
               TakeValue(argc, argv, i, "--gui-view-parent", options.guiViewParent, error) ||
               TakeValue(argc, argv, i, "--gui-window", options.guiWindow, error) ||
               TakeValue(argc, argv, i, "--gui-title-lag", options.guiTitleLag, error) ||
               TakeValue(argc, argv, i, "--svg", options.svg, error) ||
               TakeValue(argc, argv, i, "--answers", options.answers, error) ||
               TakeValue(argc, argv, i, "--registry", options.registry, error) ||
               TakeValue(argc, argv, i, "--log", options.log, error) ||
               TakeValue(argc, argv, i, "--largest-source", options.largestSource, error) ||
               TakeValue(argc, argv, i, "--source-deadline", options.sourceDeadline, error)) {
    } else if (TakeValue(argc, argv, i, "--host-version", options.hostVersion, error)) {
      options.hostVersionSet = true;
    } else if (TakeValue(argc, argv, i, "--clipboard", options.clipboard, error)) {
      options.clipboardSet = true;
    } else if (TakeValue(argc, argv, i, "--acp", value, error)) {
      // atoi reads a leading number and stops at other text: "437x" gives 437, while "x" gives 0
      // and fails the check.
      options.ansiCodePage = std::atoi(value.c_str());
      if (options.ansiCodePage <= 0) error = "--acp needs a code page number";
    } else if (TakeValue(argc, argv, i, "--fail", value, error)) {
      std::string call;
      int skip = 0, times = -1;
      uint32_t code = 0;
      std::string names;
      // `error.empty()` keeps a missing value reported by TakeValue from being overwritten. An
      // unknown call lists every known name, wrapped by WrapList.
      if (error.empty() && !ParseFailureOption(value, call, skip, times, code))
        error = "--fail takes CALL[:SKIP[:TIMES]][=ERROR]";
      else if (error.empty() && !IsKnownFailure(call, names))
        error = "--fail: \"" + call + "\" is no call that can be made to fail; these are:\n" +
                WrapList(names);
      // The raw text is kept, not the parsed parts.
      options.failures.push_back(value);
    } else if (TakeValue(argc, argv, i, "--keys", value, error)) {
      options.keys.push_back(value);
    } else if (TakeValue(argc, argv, i, "--env", value, error)) {
      // NAME must be non-empty and VALUE may be empty. So "A=" passes, while "=A=1" and "A" fail.
      if (error.empty() &&
          (value.empty() || value[0] == '=' || value.find('=') == std::string::npos))
        error = "--env needs NAME=VALUE";
      options.environment.push_back(value);
    } else if (TakeValue(argc, argv, i, "--set", value, error)) {
      // --set only requires an '=' somewhere in the value.
      if (value.find('=') == std::string::npos) error = "--set needs NAME=VALUE";
      options.variables.push_back(value);
    } else if (arg.size() > 1 && arg[0] == '-') {
      error = "unknown option " + arg;
    } else if (options.batch.empty()) {
      options.batch = arg;
    } else {
      error = "more than one batch file";
    }
  }
  // An empty field means the option was not given, so it skips the check.
  if (error.empty() && !options.consoleWindow.empty() && options.consoleWindow != "visible" &&
      options.consoleWindow != "hidden" && options.consoleWindow != "minimized")
    error = "--console-window takes visible, hidden or minimized";
  if (error.empty() && !options.guiViewParent.empty() && options.guiViewParent != "main" &&
      options.guiViewParent != "other" && options.guiViewParent != "self" &&
      options.guiViewParent != "none")
    error = "--gui-view-parent takes main, other, self or none";
  if (error.empty() && !options.guiWindow.empty() && options.guiWindow != "visible" &&
      options.guiWindow != "hidden")
    error = "--gui-window takes visible or hidden";
  if (error.empty() && !options.terminalReplies.empty() &&
      !answers::IsTerminalReplies(options.terminalReplies))
    error = "--terminal-replies takes answers, late, garbage or silent";
  // The limit is inclusive: 16777216 passes and 16777217 fails, as do a sign or trailing text.
  uint64_t largest = 0;
  if (error.empty() && !options.largestSource.empty() &&
      (!ReadWhole(options.largestSource, largest) || largest > 16 * 1024 * 1024))
    error = "--largest-source takes a number of bytes up to 16 MiB (16777216)";
  uint64_t deadline = 0;
  // The limit is inclusive: up to 60000 milliseconds is accepted.
  if (error.empty() && !options.sourceDeadline.empty() &&
      (!ReadWhole(options.sourceDeadline, deadline) || deadline > 60000))
    error = "--source-deadline takes a number of milliseconds up to 60000";
  uint64_t lag = 0;
  // Besides "never", any unsigned number that fits 64 bits is accepted, with no upper limit.
  if (error.empty() && !options.guiTitleLag.empty() && options.guiTitleLag != "never" &&
      !ReadWhole(options.guiTitleLag, lag))
    error = "--gui-title-lag takes a number of milliseconds or never";
  // The file is parsed here into a discarded Queues only so that a bad file is reported before the
  // run starts. Opening it first separates "can't read" from a parse error.
  if (error.empty() && !options.answers.empty()) {
    answers::Queues checked;
    std::string why;
    if (!std::ifstream(options.answers))
      error = "can't read the answers file " + options.answers;
    else if (!answers::Parse(ReadAnswersFile(options.answers), checked, why))
      error = "the answers file " + options.answers + ", " + why;
  }
  return error.empty();
}

void ApplyShellOptions(const ShellOptions& options) {
  State& state = TheState();
  // With no --transient or --no-transient, `transient` stays -1, and the mode decides: "-c" is
  // transient, a prompt or batch file is not.
  state.transient = options.transient >= 0 ? options.transient == 1 : options.commandGiven;
  state.pipe = options.pipe;
  if (options.hostVersionSet) state.version = utf::FromUtf8(options.hostVersion);
  // An empty --noloadmsg value leaves the variable unset.
  if (!options.noloadmsg.empty()) state.variables[u"NOLOADMSG"] = utf::FromUtf8(options.noloadmsg);
  for (const std::string& assignment : options.variables) {
    // The name is the text before the first '=' and the value everything after it. So "path=a=b"
    // sets PATH to "a=b".
    size_t equals = assignment.find('=');
    std::u16string name = utf::FromUtf8(assignment.substr(0, equals));
    // Only ASCII a-z are raised to upper case. Other characters keep their case.
    for (char16_t& c : name)
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    state.variables[name] = utf::FromUtf8(assignment.substr(equals + 1));
  }
  state.gui = options.gui;
  // Called last, after the shell's own state has been set from the options.
  ApplyWorldOptions(options);
}

}  // namespace host
