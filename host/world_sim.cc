// Sets up the simulated world from the shell's options.
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>

#include "host/dialog_forms.h"
#include "host/dialog_user.h"
#include "host/host.h"
#include "host/printable.h"
#include "host/prompt_terminal.h"
#include "host/screen.h"
#include "host/terminal/desktop.h"
#include "host/terminal/exit.h"
#include "host/terminal/keys.h"
#include "host/terminal/palette.h"
#include "host/world_options.h"
#include "platform/sim/failure_switches.h"
#include "platform/sim/handles.h"
#include "platform/sim/world.h"
#include "platform/utf.h"

namespace host {

namespace {

// CALL[:SKIP[:TIMES]][=ERROR], already checked by ParseShellOptions.
void AddFailure(const std::string& text) {
  std::string name;
  sim::Failure failure;
  uint32_t error = failure.error;
  sim::Call call;
  if (!ParseFailureOption(text, name, failure.skip, failure.times, error)) return;
  if (!sim::FindCall(name, call)) return;
  failure.error = error;
  sim::TheWorld().failures[call] = failure;
}

// The host GUI: its main window and its view of the console, which shows
// the console's title a little later, as a GUI that polls for it does.
void AddGui(const ShellOptions& options) {
  sim::World& world = sim::TheWorld();
  State& state = TheState();
  state.guiWindow =
      sim::AddWindow(u"Vantor GUI", u"VantorMainWindow", 0, options.guiWindow != "hidden");
  uint64_t parent = state.guiWindow;
  uint64_t container = 0;
  if (options.guiViewParent == "other")
    parent = container = sim::AddWindow(u"", u"VantorTabs", state.guiWindow);
  if (options.guiViewParent == "none") parent = 0;
  state.guiView =
      sim::AddWindow(world.windows[world.consoleWindow].title, u"VantorConsoleView", parent);
  sim::Window& view = world.windows[state.guiView];
  if (options.guiViewParent == "self") view.parent = state.guiView;
  view.mirrorsTitleOf = world.consoleWindow;
  view.titleLagMs = 40;
  if (options.guiTitleLag == "never")
    view.titleLagMs = sim::kNeverMs;
  else if (!options.guiTitleLag.empty())
    view.titleLagMs = std::stoull(options.guiTitleLag);
  if (options.guiRedrawFails) {
    view.redrawFails = true;
    if (container != 0) world.windows[container].redrawFails = true;
  }
}

// The console is drawn when standard output is a terminal; the shell's
// output then goes into it, as it does on the system, and it also does so
// for a picture at the end.
ScreenSetup ChooseScreen(const ShellOptions& options) {
  ScreenSetup setup;
  setup.draw = !options.noScreen && isatty(STDOUT_FILENO) == 1;
  setup.fullWindow = options.fullWindow;
  bool errOnTerminal = setup.draw && isatty(STDERR_FILENO) == 1;
  bool picture = !options.svg.empty();
  setup.outToConsole = setup.draw || picture;
  setup.errToConsole = errOnTerminal || picture;
  setup.outToStream = !setup.draw;
  setup.errToStream = !errOnTerminal;
  setup.echoInput = (setup.draw || picture) && isatty(STDIN_FILENO) == 1;
  // The way the view was drawn before frames, for the benchmark's comparison.
  const char* perWrite = std::getenv("VANTOR_FRAME_PER_WRITE");
  setup.framePerWrite = perWrite != nullptr && std::string_view(perWrite) == "1";
  return setup;
}

// The registry lives in the user's configuration directory, so that a
// setting outlives the run as on the system. A file that cannot be read is
// left alone: the registry is then kept in memory only.
void OpenRegistryFile(std::string path) {
  if (path.empty()) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (config != nullptr && config[0] == '/')
      path = std::string(config) + "/vantor/registry";
    else if (home != nullptr && home[0] != 0)
      path = std::string(home) + "/.config/vantor/registry";
  }
  std::string error;
  if (!path.empty() && !sim::OpenRegistry(path, error)) {
    std::fprintf(stderr, "vantor: %s; the registry is kept in memory for this run\n",
                 PrintableUtf8(error).c_str());
    sim::OpenRegistry("", error);
  }
}

// The terminal's palette is the color table when asked for on the command
// line or, failing that, by VANTOR_TERMINAL_PALETTE in the environment.
bool WantsTerminalPalette(const ShellOptions& options) {
  if (options.terminalPalette >= 0) return options.terminalPalette == 1;
  const char* setting = std::getenv("VANTOR_TERMINAL_PALETTE");
  if (setting == nullptr) return false;
  std::string value = setting;
  return value == "1" || value == "yes" || value == "on" || value == "true";
}

}  // namespace

// An installed shell keeps the module in a directory of its own under the
// libraries (TINCTOR_INSTALLED_MODULE_DIR, relative to the program's).
std::u16string DefaultModulePath(const std::u16string& programDirectory) {
  std::u16string beside = programDirectory + u"libTinctor.so";
#ifdef TINCTOR_INSTALLED_MODULE_DIR
  if (access(utf::ToUtf8(beside).c_str(), F_OK) != 0) {
    std::u16string installed =
        programDirectory + utf::FromUtf8(TINCTOR_INSTALLED_MODULE_DIR "/libTinctor.so");
    char resolved[PATH_MAX];
    if (realpath(utf::ToUtf8(installed).c_str(), resolved) != nullptr)
      return utf::FromUtf8(resolved);
  }
#endif
  return beside;
}

bool IsKnownFailure(const std::string& call, std::string& names) {
  sim::Call known;
  if (sim::FindCall(call, known)) return true;
  names = sim::CallNames();
  return false;
}

bool HostFunctionFails(sim::Call call) { return sim::CallFails(call); }

void KeepNoTestRecords() {
  TheState().keepRequests = false;
  sim::TheWorld().keepCalls = false;
}

void ApplyWorldOptions(const ShellOptions& options) {
  signal(SIGPIPE, SIG_IGN);  // as WriteToStream says
  sim::World& world = sim::TheWorld();
  sim::Window& console = world.windows[world.consoleWindow];
  if (!options.pseudoClass.empty()) console.className = utf::FromUtf8(options.pseudoClass);
  if (!options.terminalReplies.empty()) world.console.terminal.replies = options.terminalReplies;
  if (!options.wtSession.empty())
    world.environment[u"WT_SESSION"] = utf::FromUtf8(options.wtSession);
  for (const std::string& assignment : options.environment) {
    size_t equals = assignment.find('=');
    world.environment[utf::FromUtf8(assignment.substr(0, equals))] =
        utf::FromUtf8(assignment.substr(equals + 1));
  }
  if (options.consoleWindow == "hidden") console.visible = false;
  if (options.consoleWindow == "minimized") console.minimized = true;
  if (options.noConsole) world.console.exists = false;
  if (options.wineConsole)
    world.console.windowAsRead = world.console.ctrlZAsText = world.console.escapeAsAlt = true;
  if (options.ansiCodePage > 0) world.ansiCodePage = static_cast<unsigned>(options.ansiCodePage);
  if (!options.largestSource.empty()) world.largestSource = std::stoull(options.largestSource);
  if (!options.sourceDeadline.empty())
    world.sourceDeadlineMs = static_cast<win::Dword>(std::stoul(options.sourceDeadline));
  if (options.clipboardSet) {
    world.clipboard.hasText = true;
    world.clipboard.text = utf::FromUtf8(options.clipboard);
  } else {
    world.clipboard.desktop =
        ReadDesktopClipboard;  // a person running vantor sees their own clipboard
  }
  // The shell never reads the log in memory, which would grow with every
  // event of a long session: it goes to --log's file only.
  world.keepUiLog = false;
  if (!options.log.empty()) sim::SetLogFile(options.log);
  bool keysScripted = !options.keys.empty();
  std::string keyError;
  for (const std::string& keys : options.keys)
    if (keyError.empty()) sim::ParseKeyNames(keys, world.keyboard.keys, keyError);
  if (!options.answers.empty()) {
    std::string error;
    answers::Parse(ReadAnswersFile(options.answers), world.answers, error);
    world.scripted = true;
  }
  // "key:" answers are read as keys, in order, after those of --keys.
  if (auto it = world.answers.find(answers::Kind::kKey); it != world.answers.end()) {
    for (const std::string& keys : it->second) {
      keysScripted = true;
      if (keyError.empty()) sim::ParseKeyNames(keys, world.keyboard.keys, keyError);
    }
    it->second.clear();
  }
  if (!keyError.empty()) {
    std::fprintf(stderr, "vantor: %s\nTry 'vantor --help'.\n", PrintableUtf8(keyError).c_str());
    std::exit(2);
  }
  if (keysScripted) world.scripted = true;
  // A person at the terminal types the keys that no script gives.
  world.keyboard.fromTerminal = !keysScripted && isatty(STDIN_FILENO) == 1;
  if (world.keyboard.fromTerminal) {
    ConnectTerminalKeyboard(world.keyboard);
    world.realSleep = SleepRealTime;
  }
  OpenRegistryFile(options.registry);
  world.answerDialog = AnswerDialog;
  for (const std::string& failure : options.failures) AddFailure(failure);
  if (options.gui) AddGui(options);
  ScreenSetup setup = ChooseScreen(options);
  bool paletteWanted = WantsTerminalPalette(options);
  // From here on the terminal may be changed: a signal puts it back.
  InstallTerminalExit();
  int told = paletteWanted ? StartTerminalPalette(world.console.colors, options.restorePalette) : 0;
  setup.terminalPalette = told > 0;
  // The terminal behind the console is then the real one.
  if (setup.terminalPalette) {
    world.console.terminal.forward = SendToTerminal;
    world.console.terminal.receive = ReceiveFromTerminal;
  }
  // A person at the terminal answers the dialogs that no script answers, in
  // forms over the console; otherwise a message box's text goes to the error
  // stream, so that it is not lost.
  if (setup.draw && !world.scripted && isatty(STDIN_FILENO) == 1) {
    StartDialogForms();
  } else {
    world.showMessage = [](const std::u16string& caption, const std::u16string& text) {
      WriteErr(u"[" + caption + u"]\r\n" + text + u"\r\n");
    };
  }
  // A person at the terminal edits the prompt's line inside the console view.
  if (setup.draw && isatty(STDIN_FILENO) == 1) StartPromptEditing();
  StartScreen(setup);
  if (paletteWanted && !setup.terminalPalette)
    WriteErr(
        u"vantor: the terminal did not tell its palette; the console keeps its own colors,\r\n"
        u"drawn in 24-bit color, and the terminal's palette is left alone\r\n");
  else if (told > 0 && told < 16)
    WriteErr(u"vantor: the terminal told " + utf::FromUtf8(std::to_string(told)) +
             u" of its 16 colors; the others are left to it until a command changes them\r\n");
}

void FinishShellOptions(const ShellOptions& options) {
  sim::World& world = sim::TheWorld();
  world.console.terminal.forward = nullptr;
  world.console.terminal.receive = nullptr;
  if (!options.terminalOut.empty()) {
    std::ofstream file(options.terminalOut, std::ios::binary | std::ios::trunc);
    file << world.console.terminal.received;
    if (!file.flush())
      std::fprintf(stderr, "vantor: can't write \"%s\"\n", options.terminalOut.c_str());
  }
  RestoreTerminal();
  StopScreen();
  StopTerminalPalette(options.restorePalette);
  if (options.svg.empty()) return;
  std::ofstream file(options.svg, std::ios::binary | std::ios::trunc);
  file << ConsoleSvg(sim::TheWorld().console);
  if (!file.flush()) std::fprintf(stderr, "vantor: can't write \"%s\"\n", options.svg.c_str());
}

void WriteToStream(bool error, std::u16string_view text) {
  // The system has no such signal: a write to a pipe whose reader has gone
  // fails, and the shell goes on to say so.
  static const bool kNoPipeSignal = signal(SIGPIPE, SIG_IGN) != SIG_ERR;
  (void)kNoPipeSignal;
  FILE* stream = error ? stderr : stdout;
  // What goes to a file or a pipe is data and stays as it is; at a terminal
  // no text of the module's or of outside can start an escape sequence.
  static const bool terminal[2] = {isatty(STDOUT_FILENO) == 1, isatty(STDERR_FILENO) == 1};
  std::string bytes = utf::ToUtf8(terminal[error ? 1 : 0] ? PrintableLines(text) : text);
  errno = 0;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
  written = std::fflush(stream) == 0 && written;
  if (written) return;
  int cause = errno;
  // The stream is tried afresh with the next text: a device may have room again.
  std::clearerr(stream);
  NoteWriteFailure(error, cause == EPIPE ? win::kErrorNoData : sim::ErrorFromErrno(cause));
}

void BreakOnInterrupt(bool on) {
  if (on) sim::ClearBreak();
  SetInterruptIsBreak(on);
}

bool TakeBreak() {
  bool requested = sim::BreakRequested();
  sim::ClearBreak();
  // The terminal echoed the key where it stood, over the view.
  if (requested) RedrawScreen();
  return requested;
}

void HintForRootedNames(std::u16string_view arguments) {
  std::string text = utf::ToUtf8(arguments);
  size_t at = 0;
  while (at < text.size()) {
    // One argument, blanks inside quotes kept, the quotes dropped.
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    std::string argument;
    bool quoted = false;
    for (; at < text.size() && (quoted || (text[at] != ' ' && text[at] != '\t')); ++at) {
      if (text[at] == '"')
        quoted = !quoted;
      else
        argument += text[at];
    }
    // An option's value ("/S:/tmp/x.ini") or the argument itself.
    std::string name = argument;
    if (name.size() > 3 && name[0] == '/' && (name[2] == ':' || name[2] == '='))
      name = name.substr(3);
    size_t last = name.rfind('/');
    if (name.size() < 2 || name[0] != '/' || last == std::string::npos) continue;
    // The name of something there, or in a directory there other than the
    // root (where "/X" is much more likely a mistyped option).
    struct stat info {};
    std::string directory = name.substr(0, last);
    bool named = stat(name.c_str(), &info) == 0 ||
                 (last > 0 && stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode));
    if (!named) continue;
    std::string written = name;
    std::replace(written.begin(), written.end(), '/', '\\');
    WriteErr(utf::FromUtf8("vantor: a name that begins with \"/\" is read as an option; write " +
                           name + " as " + written + "\n"));
    return;
  }
}

bool ReadInputLine(std::u16string& line) {
  std::string bytes;
  if (!std::getline(std::cin, bytes)) return false;
  if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
  line = utf::FromUtf8(bytes);
  return line != u"\x1A";
}

bool ReadShellFile(const std::u16string& path, std::string& bytes) {
  int fd = open(utf::ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Read in large pieces straight into `bytes`, a file's size at once; a
  // directory fails here, as it cannot be read.
  struct stat st {};
  size_t room = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0;
  bytes.resize(std::max<size_t>(room + 1, 4096));
  size_t used = 0;
  ssize_t n;
  do {
    if (used == bytes.size()) bytes.resize(bytes.size() * 2);
    n = read(fd, bytes.data() + used, bytes.size() - used);
    if (n > 0) used += static_cast<size_t>(n);
  } while (n > 0 || (n < 0 && errno == EINTR));
  close(fd);
  bytes.resize(used);
  return n == 0;
}

}  // namespace host
