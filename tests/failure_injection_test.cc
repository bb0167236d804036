// Every platform call that a representative command makes, failed once, one
// run per call: the list of calls comes from the simulated world's own log
// of a clean run. After each run: a failure says so (a result and a
// message giving the failed call's error), a success did exactly what the
// clean run did, no temporary file is left and no old file lost, every
// handle and view is closed again, and the console's colors are those of
// before unless the failure came after the command changed them, and what a
// command changes for the moment (a control handler, system settings, the
// console's title and cells) is put back. The scenarios together reach
// every failure switch there is. Memory is left to LeakSanitizer
// (sanitized build).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/module_state.h"
#include "commands/pickcolor_function.h"
#include "commands/ziruroz_command.h"
#include "commands/ziruroz_function.h"
#include "editor/paledit_cmd.h"
#include "files/ziruroz_loader.h"
#include "frame/plugin.h"
#include "host/dialog_user.h"
#include "platform/dialogs.h"
#include "platform/keyboard.h"
#include "platform/registry.h"
#include "platform/sim/handles.h"
#include "platform/sim/world.h"
#include "platform/utf.h"
#include "tests/test_support.h"
#include "tests/ziruroz_files_support.h"

namespace {

using namespace testing_support;

// The error every failed call reports: not one the module meets otherwise.
constexpr win::Dword kInjectedError = 1117;  // ERROR_IO_DEVICE

struct Command {
  std::string name;
  // Sets up what the command needs (after a fresh world and module).
  std::function<void()> prepare;
  // Runs it; the result.
  std::function<int()> run;
  bool success(int result) const { return result == expected; }
  // Failures the module reports by design without a message.
  bool silent = false;
  // A file the command replaces, whose old bytes must survive a failure.
  std::string replaced;
  // ... or that it creates, which a failure must leave absent (or whole).
  bool creates = false;
  // The file is saved from what the console shows (an editor's save), so
  // that it is whole when it holds the console's colors.
  bool savesShown = false;
  // The module is started by the command itself (the start-up file).
  bool startsModule = false;
  // What is wrong after a run ("" for nothing): what the command changed
  // for the moment and did not put back, or what it left untold; and the
  // calls that put things back or tell, whose own failure may leave them.
  std::function<std::string()> fault = [] { return std::string(); };
  std::vector<sim::Call> releases;
  // The result of the clean run: a command may be meant to fail.
  int expected = 0;
  // Calls whose failure hides what the command would refuse, so that it
  // goes on as it does elsewhere.
  std::vector<sim::Call> unnoticed;
  // The colors after each step, as far as it went, of a command that takes
  // several steps, each of which may fail alone.
  std::vector<std::vector<win::ColorRef>> steps;
};

bool Contains(const std::vector<sim::Call>& calls, sim::Call call) {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

struct Outcome {
  int result = 0;
  std::string err;
  std::vector<win::ColorRef> colors;
  std::string replacedBytes;
  std::vector<std::string> temporaryFiles;
  size_t handles = 0;
  size_t views = 0;
  bool clipboardOpen = false;
  std::string fault;
  bool fired = false;            // the failure was injected
  std::vector<sim::Call> calls;  // the calls the command made
};

class FailureInjectionTest : public DirTest {
 protected:
  void SetUp() override {
    DirTest::SetUp();
    temporary = dir + "/tmp";
    std::filesystem::create_directory(temporary);
    host::TheState().cmdspec = utf::FromUtf8(dir + "/vantor");
  }

  // A fresh world, shell and module, as for every run.
  void Fresh(const Command& command) {
    sim::Reset();
    host::ResetState();
    host::TheState().out = [this](std::u16string_view text) { out += text; };
    host::TheState().err = [this](std::u16string_view text) { err += text; };
    host::TheState().cmdspec = utf::FromUtf8(dir + "/vantor");
    sim::TheWorld().environment[u"TMPDIR"] = utf::FromUtf8(temporary);
    sim::ReopenStandardHandles();
    PluginState = PluginStateRecord{};
    if (!command.startsModule) {
      ASSERT_EQ(InitializeModule(), 0);
    }
    for (const auto& entry : std::filesystem::directory_iterator(temporary))
      std::filesystem::remove(entry.path());
    command.prepare();
    ClearOutput();
    sim::TheWorld().calls.clear();
  }

  std::vector<std::string> TemporaryFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(temporary))
      names.push_back(entry.path().filename().string());
    return names;
  }

  Outcome Run(const Command& command, std::optional<sim::Call> failing = {}, int skip = 0) {
    Fresh(command);
    size_t handlesBefore = sim::OpenHandleCount();
    size_t viewsBefore = sim::OpenViewCount();
    if (failing) sim::TheWorld().failures[*failing] = {skip, 1, kInjectedError};
    Outcome outcome;
    {
      // A failed call may take another way through the dialogs than the
      // script was written for; the clean run must answer everything.
      std::optional<testing_support::UnansweredNotes> unanswered;
      if (failing) unanswered.emplace();
      outcome.result = command.run();
    }
    outcome.calls = sim::TheWorld().calls;
    outcome.err = Err();
    const sim::World& world = sim::TheWorld();
    outcome.colors.assign(world.console.colors, world.console.colors + 16);
    if (!command.replaced.empty()) outcome.replacedBytes = ReadFile(command.replaced);
    outcome.temporaryFiles = TemporaryFiles();
    outcome.handles = sim::OpenHandleCount() - handlesBefore;
    outcome.views = sim::OpenViewCount() - viewsBefore;
    outcome.clipboardOpen = world.clipboard.open || world.clipboard.locks != 0;
    outcome.fault = command.fault();
    outcome.fired = failing && sim::TheWorld().failures[*failing].fired > 0;
    if (PluginState.ConsoleOutput != nullptr) ShutdownPlugin(0);
    sim::TheWorld().failures.clear();
    return outcome;
  }

  // Runs the command clean, then once for each call it made, failing that
  // call; `checked` counts the runs.
  void FailEveryCall(const Command& command) {
    const sim::Console fresh;
    const std::vector<win::ColorRef> initial(fresh.colors, fresh.colors + 16);
    const Outcome clean = Run(command);
    ASSERT_TRUE(command.success(clean.result)) << command.name << ": " << clean.err;
    ASSERT_EQ(clean.fault, "") << command.name;
    const std::vector<sim::Call>& calls = clean.calls;
    ASSERT_FALSE(calls.empty());
    reached.insert(calls.begin(), calls.end());
    if (cleanOnly) return;
    const std::set<std::string> cleanReasons = ReasonLines(clean.err);
    const std::set<std::string> cleanMessages = MessageLines(clean.err);
    std::set<sim::Call> fired;
    if (command.savesShown) {
      ASSERT_EQ(ColorsIn(command.replaced), clean.colors);
    }
    // Where the clean run first changed the console's colors.
    size_t firstChange =
        std::find(calls.begin(), calls.end(), sim::Call::SetConsoleScreenBufferInfoEx) -
        calls.begin();
    std::map<sim::Call, int> seen;
    for (size_t k = 0; k < calls.size(); ++k) {
      const sim::Call call = calls[k];
      const int occurrence = seen[call]++;
      SCOPED_TRACE(command.name + ": " + sim::CallName(call) + " #" +
                   std::to_string(occurrence + 1));
      const Outcome failed = Run(command, call, occurrence);
      ++runs;
      if (failed.fired) fired.insert(call);
      // The reason given is the failed call's own error (the system has no
      // text for it), or one the clean run gave too, or the module's own
      // words for memory it could not get or a name the host could not
      // make whole (the host's function gives no error).
      const bool untold = call == sim::Call::FormatMessageW;  // "Error N"
      const std::string own =
          call == sim::Call::HeapAlloc                                              ? kNoMemory
          : call == sim::Call::QueryTrueName || call == sim::Call::GetFullPathNameW ? kBadName
                                                                                    : "";
      for (const std::string& reason : ReasonLines(failed.err)) {
        EXPECT_TRUE(reason == "Error 1117" || cleanReasons.count(reason) != 0 || reason == own ||
                    (untold && reason.rfind("Error ", 0) == 0))
            << "a message with another reason: " << failed.err;
      }
      // Every variable in a message was expanded.
      EXPECT_EQ(failed.err.find("%_"), std::string::npos) << failed.err;
      // Where the host cannot expand a variable, a message goes out without
      // it, not with it unexpanded or empty.
      if (call == sim::Call::ExpandVariables && !clean.err.empty()) {
        for (const std::string& line : MessageLines(failed.err))
          EXPECT_EQ(cleanMessages.count(line), 1u) << "another message: " << failed.err;
      }
      // The colors are those of before or those of the clean run (or of a
      // step of a command that takes several), never a part of them.
      EXPECT_TRUE(failed.colors == initial || failed.colors == clean.colors ||
                  std::find(command.steps.begin(), command.steps.end(), failed.colors) !=
                      command.steps.end());
      if (command.success(failed.result) && !command.silent) {
        // A success must be the whole success.
        EXPECT_EQ(failed.colors, clean.colors);
        EXPECT_EQ(failed.replacedBytes, clean.replacedBytes);
      } else if (!command.silent && !Contains(command.unnoticed, call)) {
        EXPECT_NE(failed.err, "") << "a failure without a message";
      }
      if (!command.success(failed.result) && k < firstChange) {
        EXPECT_EQ(failed.colors, initial) << "the console changed before the failure";
      }
      if (command.savesShown) {
        EXPECT_TRUE(failed.replacedBytes == kOldBytes ||
                    ColorsIn(command.replaced) == failed.colors)
            << "the file saved is not what the console shows: "
            << failed.replacedBytes.substr(0, 60);
      } else if (!command.replaced.empty()) {
        std::string before = command.creates ? "" : kOldBytes;
        EXPECT_TRUE(failed.replacedBytes == before || failed.replacedBytes == clean.replacedBytes)
            << "the old file is lost: " << failed.replacedBytes.substr(0, 60);
      }
      // What a failed release leaves is that release's own; nothing else
      // may be left.
      if (call != sim::Call::DeleteFileW) {
        EXPECT_EQ(failed.temporaryFiles, std::vector<std::string>{}) << "a temporary file is left";
      }
      if (call != sim::Call::CloseHandle && call != sim::Call::InternetCloseHandle) {
        EXPECT_EQ(failed.handles, 0u) << "a handle is left open";
      }
      if (call != sim::Call::UnmapViewOfFile) {
        EXPECT_EQ(failed.views, 0u) << "a view is left mapped";
      }
      if (call != sim::Call::CloseClipboard && call != sim::Call::GlobalUnlock) {
        EXPECT_FALSE(failed.clipboardOpen) << "the clipboard is left open";
      }
      if (std::find(command.releases.begin(), command.releases.end(), call) ==
          command.releases.end()) {
        EXPECT_EQ(failed.fault, "");
      }
    }
    // Each call was made to fail at least once (a run may take another way
    // than the clean one, so not every occurrence needs to).
    for (sim::Call call : calls)
      EXPECT_EQ(fired.count(call), 1u)
          << command.name << ": " << sim::CallName(call) << " was never made to fail";
  }

  // The module's messages: the lines that start with its name.
  static std::set<std::string> MessageLines(const std::string& text) {
    std::set<std::string> messages;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
      if (line.rfind("Tinctor plugin: ", 0) == 0) messages.insert(line);
    return messages;
  }

  // The reasons in a message: its lines that start with three blanks.
  static std::set<std::string> ReasonLines(const std::string& text) {
    std::set<std::string> reasons;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("   ", 0) == 0 && line.size() > 3) reasons.insert(line.substr(3));
    }
    return reasons;
  }

  // The colors of a ziruroz file, read after a run; none when it does not load.
  static std::vector<win::ColorRef> ColorsIn(const std::string& path) {
    ZirurozColors colors;
    if (LoadZiruroz(utf::FromUtf8(path).c_str(), &colors,
                    ZirurozFlags::kNoErrorMessages | ZirurozFlags::kNoSuccessMessage) != 0)
      return {};
    return std::vector<win::ColorRef>(colors.entry, colors.entry + 16);
  }

  int Ziruroz(const std::string& arguments) {
    std::u16string text = utf::FromUtf8(arguments);
    return ziruroz(text.data());
  }

  std::string Quoted(const std::string& path) const { return "\"" + path + "\""; }

  static constexpr const char* kOldBytes = "old ziruroz\r\n";
  static constexpr const char* kNoMemory =
      "Not enough memory resources are available to process this command.";
  static constexpr const char* kBadName =
      "The filename, directory name, or volume label syntax is incorrect.";
  std::string temporary;
  int runs = 0;
  // Only the clean runs, gathering the calls they reach.
  bool cleanOnly = false;
  std::set<sim::Call> reached;

  void ListingAndFunction();
  void LoadsOfEachSourceKind();
  void StandardInput();
  void SavesOfEachFormatOverAnOldFile();
  void StartUp();
  void EditorSession();
  void ColorDialog();
  void ReportsAndHelp();
  void GuiHost();
  void HiddenConsole();
  void ShellLoadsTheModule();
  void TerminalPath();
};

std::string Fixture(const std::string& name) { return ReadFile(files_support::FixturePath(name)); }

void FailureInjectionTest::ListingAndFunction() {
  FailEveryCall({"listing", [] {}, [this] { return Ziruroz(""); }});
  FailEveryCall({"@ZIRUROZ", [] {},
                 [] {
                   char16_t buffer[64] = u"1,2";
                   return f_ziruroz(buffer) == 0 ? 0 : 1;
                 }});
}

void FailureInjectionTest::LoadsOfEachSourceKind() {
  const std::pair<const char*, const char*> files[] = {
      {"colors.txt", "ziruroz.utf8"},
      {"colors.ini", "ziruroz_ini.utf16le"},
      {"colors.itermcolors", "ziruroz_plist.utf8bom"},
  };
  for (const auto& [name, fixture] : files) {
    std::string path = dir + "/" + name;
    WriteFile(path, Fixture(fixture));
    FailEveryCall({std::string("file ") + name, [] {},
                   [this, path] { return Ziruroz("/Q /R:" + Quoted(path)); }});
  }

  FailEveryCall({"clipboard",
                 [] {
                   sim::TheWorld().clipboard.hasText = true;
                   sim::TheWorld().clipboard.text = utf::FromUtf8(Fixture("ziruroz.utf8"));
                 },
                 [this] { return Ziruroz("/Q /R:clip:"); }});

  // A named pipe, copied to a temporary file first; its writer is started
  // for each run and ended after it.
  std::string fifo = dir + "/colors.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  pid_t writer = -1;
  auto endWriter = [&] {
    if (writer > 0) {
      kill(writer, SIGKILL);
      waitpid(writer, nullptr, 0);
      writer = -1;
    }
    // A failed CloseHandle leaves the pipe open in the simulated world; the
    // next writer would then not wait for the module to open it.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code error;
      if (std::filesystem::read_symlink(entry.path(), error) == fifo)
        close(std::stoi(entry.path().filename().string()));
    }
  };
  std::string bytes = Fixture("ziruroz.utf8");
  FailEveryCall({"pipe",
                 [&] {
                   endWriter();
                   writer = fork();
                   if (writer == 0) {
                     int fd = open(fifo.c_str(), O_WRONLY);
                     if (fd >= 0) (void)!write(fd, bytes.data(), bytes.size());
                     _exit(0);
                   }
                 },
                 [&] {
                   int result = Ziruroz("/Q /R:" + Quoted(fifo));
                   endWriter();
                   return result;
                 }});

  TestServers servers;
  ASSERT_TRUE(StartTestServers(dir, servers));
  std::string url =
      "http://127.0.0.1:" + std::to_string(servers.http) + "/files/colors.itermcolors";
  setenv("no_proxy", "127.0.0.1", 1);
  FailEveryCall({"download", [] {}, [this, url] { return Ziruroz("/Q /R:" + url); }});
  // The same file by ftp, whose transfer takes other steps.
  std::string ftp = "ftp://127.0.0.1:" + std::to_string(servers.ftp) + "/colors.itermcolors";
  FailEveryCall({"ftp download", [] {}, [this, ftp] { return Ziruroz("/Q /R:" + ftp); }});
  StopTestServers(servers);
  if (!cleanOnly) {
    EXPECT_GT(runs, 100);
  }
}

// Standard input ("-"), a pipe and a file redirected to it. Each run gets
// its own on descriptor 0, since the module closes what it has read as a
// process does once; the test's own comes back after each run.
void FailureInjectionTest::StandardInput() {
  const int own = dup(0);
  ASSERT_GE(own, 0);
  const std::string bytes = Fixture("ziruroz.utf8");
  pid_t writer = -1;
  auto readInput = [&] {
    int result = Ziruroz("/Q /R:-");
    dup2(own, 0);
    if (writer > 0) {
      kill(writer, SIGKILL);
      waitpid(writer, nullptr, 0);
      writer = -1;
    }
    return result;
  };
  FailEveryCall({"standard input, a pipe",
                 [&] {
                   int ends[2];
                   ASSERT_EQ(pipe(ends), 0);
                   writer = fork();
                   if (writer == 0) {
                     close(ends[0]);
                     (void)!write(ends[1], bytes.data(), bytes.size());
                     _exit(0);
                   }
                   close(ends[1]);
                   dup2(ends[0], 0);
                   close(ends[0]);
                 },
                 readInput});
  const std::string redirected = dir + "/redirected.txt";
  WriteFile(redirected, bytes);
  FailEveryCall({"standard input, a file",
                 [&] {
                   int file = open(redirected.c_str(), O_RDONLY);
                   ASSERT_GE(file, 0);
                   dup2(file, 0);
                   close(file);
                 },
                 readInput});
  // A console: a terminal whose lines, ended by Ctrl+Z, are typed before
  // the command reads them.
  int terminal = -1;
  auto readConsole = [&] {
    int result = readInput();
    close(terminal);
    terminal = -1;
    return result;
  };
  FailEveryCall({"standard input, the console",
                 [&] {
                   int typing = -1;
                   ASSERT_EQ(openpty(&typing, &terminal, nullptr, nullptr, nullptr), 0);
                   // Typed as while the console reads, when Ctrl+Z is a
                   // character and not the suspend key.
                   termios reading{};
                   tcgetattr(terminal, &reading);
                   reading.c_cc[VSUSP] = _POSIX_VDISABLE;
                   tcsetattr(terminal, TCSANOW, &reading);
                   const std::string typed = bytes + "\x1a\n";
                   ASSERT_EQ(write(typing, typed.data(), typed.size()),
                             static_cast<ssize_t>(typed.size()));
                   dup2(terminal, 0);
                   close(terminal);
                   terminal = typing;
                 },
                 readConsole});
  close(own);
}

void FailureInjectionTest::SavesOfEachFormatOverAnOldFile() {
  for (const char* option : {"/ST:", "/SI:", "/SX:", "/SJ:"}) {
    std::string path = dir + "/saved";
    FailEveryCall(
        {std::string("save ") + option, [path] { WriteFile(path, kOldBytes); },
         [this, option, path] { return Ziruroz("/Q /D /X " + std::string(option) + Quoted(path)); },
         false, path});
  }
  // A new file takes its name only once it is whole.
  Command created{"save to a new file", [this] { std::filesystem::remove(dir + "/new.ini"); },
                  [this] { return Ziruroz("/Q /D /SI:" + Quoted(dir + "/new.ini")); }};
  created.replaced = dir + "/new.ini";
  created.creates = true;
  FailEveryCall(created);
}

void FailureInjectionTest::StartUp() {
  WriteFile(dir + "/Tinctor.auto", Fixture("ziruroz.utf8"));
  Command start{"start-up", [] {},
                [] {
                  host::TheState().variables[u"NOLOADMSG"] = u"1";
                  return InitializePlugin();
                }};
  start.startsModule = true;
  start.silent = true;  // the start-up file is applied or left without a word
  FailEveryCall(start);

  // No start-up file beside the shell: the module's own folder is looked
  // at too.
  std::filesystem::remove(dir + "/Tinctor.auto");
  start.name = "start-up, nothing beside the shell";
  FailEveryCall(start);

  // In Windows Terminal whose console cannot take sequences the module
  // refuses to load, and says why.
  Command terminal{"start-up in Windows Terminal",
                   [] {
                     sim::World& world = sim::TheWorld();
                     world.windows[world.consoleWindow].className = u"PseudoConsoleWindow";
                     world.environment[u"WT_SESSION"] = u"8c6b1f4e";
                     world.failures[sim::Call::SetConsoleMode] = {0, -1, 87};
                   },
                   [] { return InitializePlugin(); }};
  terminal.startsModule = true;
  terminal.expected = 1;
  terminal.unnoticed = {sim::Call::GetConsoleWindow, sim::Call::RealGetWindowClassW};
  FailEveryCall(terminal);
}

// The terminal behind a pseudo-console: the start-up asks it for its
// palette (which it gives) and takes it into the console's table, or leaves
// the table alone; a change of the ziruroz is also written to it, and a
// failed terminal write is a failed write.
void FailureInjectionTest::TerminalPath() {
  Command start{"start-up in a pseudo-console",
                [] {
                  sim::World& world = sim::TheWorld();
                  world.windows[world.consoleWindow].className = u"PseudoConsoleWindow";
                },
                [] {
                  host::TheState().variables[u"NOLOADMSG"] = u"1";
                  return InitializePlugin();
                }};
  start.startsModule = true;
  // A console whose mode cannot be set is refused with a message; a palette
  // that cannot be read leaves the table as it is, without one.
  start.silent = true;
  start.fault = [] {
    sim::World& world = sim::TheWorld();
    std::string fault;
    if (world.console.inputMode != 0x1F7) fault += "the input's mode is left changed; ";
    // What is left of the answers is no key for the next reader.
    win::KeyWaiting();
    if (!world.keyboard.keys.empty()) fault += "answers reach the keys; ";
    return fault;
  };
  start.releases = {sim::Call::SetConsoleMode};
  FailEveryCall(start);

  FailEveryCall({"ZIRUROZ to the terminal too",
                 [] { host::TheState().variables[u"TINCTORVT"] = u"1"; },
                 [this] { return Ziruroz("/C1:red /C14=#fff"); }});
}

// PALEDIT: a file that holds no ziruroz refused in a message box and a
// ziruroz loaded, both through the open dialog, color 1 edited in the
// color dialog, the ziruroz saved over an old file through the Save File
// Info dialog (asked for every time, as the registry says) and the save
// dialog, and out.
void FailureInjectionTest::EditorSession() {
  const std::string path = dir + "/edited.ini";
  const std::string loaded = dir + "/loaded.txt";
  const std::string wrong = dir + "/wrong.txt";
  WriteFile(loaded, Fixture("ziruroz.utf8"));
  WriteFile(wrong, "no colors here\r\n");
  Command session{"PALEDIT",
                  [path, loaded, wrong] {
                    WriteFile(path, kOldBytes);
                    sim::World& world = sim::TheWorld();
                    sim::SetRegistryValue(u"Software\\OrlenPlugins\\Tinctor", u"SFI dialog",
                                          win::kRegDword, std::string(4, '\0'));
                    // The module's dialog resources, as the loader maps them.
                    PluginState.ModuleHandle = reinterpret_cast<win::Module>(&world);
                    sim::AddModuleDialogs(PluginState.ModuleHandle, win::kModuleDialogs,
                                          win::kModuleDialogCount);
                    world.answerDialog = host::AnswerFromScript;
                    world.answers[answers::Kind::kOpen] = {wrong, loaded};
                    world.answers[answers::Kind::kColor] = {"red"};
                    world.answers[answers::Kind::kFileInfo] = {"ok | name=Edited | show=never"};
                    world.answers[answers::Kind::kSave] = {path};
                    // The refused file's box, then: replace the old file.
                    world.answers[answers::Kind::kMessage] = {"ok", "yes"};
                    std::string error;
                    ASSERT_TRUE(sim::ParseKeyNames("L L 1 S Esc", world.keyboard.keys, error))
                        << error;
                  },
                  [] {
                    std::u16string text(8192, 0);
                    return paledit(text.data());
                  },
                  false, path};
  session.savesShown = true;
  {
    // The loaded colors, and the edit alone when the load failed.
    const sim::Console fresh;
    std::vector<win::ColorRef> edited(fresh.colors, fresh.colors + 16);
    edited[1] = 0x0000FF;
    session.steps = {ColorsIn(loaded), edited};
  }
  // The editor goes on after a failure: a dialog that fails is a cancel, a
  // console that does not take a color or cannot be drawn is left as it
  // is, and a failed save is told in a message box, not by the result.
  session.silent = true;
  session.fault = [path] {
    const sim::World& world = sim::TheWorld();
    auto logged = [&](const std::string& start) {
      return std::any_of(world.uiLog.begin(), world.uiLog.end(),
                         [&](const std::string& line) { return line.rfind(start, 0) == 0; });
    };
    std::string fault;
    if (!world.keyboard.handlers.empty()) fault += "the control handler is left; ";
    if (logged("save dialog chose") && ReadFile(path) == kOldBytes &&
        !logged("message box [Tinctor] Error saving file:"))
      fault += "a save failed without a message";
    return fault;
  };
  session.releases = {sim::Call::SetConsoleCtrlHandler, sim::Call::MessageBoxW,
                      sim::Call::FmtMsgBox};
  FailEveryCall(session);
}

// @PICKCOLOR over a minimized console, so that the dialog is also brought
// to the front, which changes two system settings for the moment.
void FailureInjectionTest::ColorDialog() {
  std::u16string picked;
  Command pick{"@PICKCOLOR",
               [] {
                 sim::World& world = sim::TheWorld();
                 world.answerDialog = host::AnswerFromScript;
                 world.answers[answers::Kind::kColor] = {"aqua"};
                 world.windows[world.consoleWindow].minimized = true;
               },
               [&picked] {
                 char16_t buffer[8192] = u"red,2";
                 int result = f_pickcolor(buffer);
                 picked = buffer;
                 return result;
               }};
  // A dialog that fails is a cancel ("0"), and placing it is best effort:
  // both by design without a message.
  pick.silent = true;
  const sim::World fresh;
  pick.fault = [&fresh, &picked] {
    const sim::World& world = sim::TheWorld();
    std::string fault;
    if (picked != u"Aqua" && picked != u"0") fault += "picked " + utf::ToUtf8(picked) + "; ";
    if (world.minAnimate != fresh.minAnimate) fault += "the animation is left off; ";
    if (world.foregroundLockTimeout != fresh.foregroundLockTimeout)
      fault += "the lock time-out is left changed; ";
    if (!world.attachedInput.empty()) fault += "the input is left attached";
    return fault;
  };
  pick.releases = {sim::Call::SystemParametersInfoW, sim::Call::AttachThreadInput};
  FailEveryCall(pick);
}

// Errors the module reports itself, its help, and the host's help box.
void FailureInjectionTest::ReportsAndHelp() {
  Command missing{"a source that is not there", [] {},
                  [this] { return Ziruroz("/Q /R:" + Quoted(dir + "/missing.ini")); }};
  missing.expected = 2;
  FailEveryCall(missing);
  FailEveryCall({"ZIRUROZ /?", [] {}, [this] { return Ziruroz("/?"); }});
  Command box{"help box",
              [] { sim::TheWorld().answerDialog = [](uint64_t) { return win::kIdOk; }; },
              [] { return Help(u"ziruroz") == 1 ? 0 : 1; }};
  box.silent = true;  // the host shows its own help when the box fails
  FailEveryCall(box);
}

// A GUI host whose view of the console cannot be found by its name, nor
// repainted: the module finds it by the console's title and rewrites the
// visible cells; the color dialog is owned by the GUI's window.
void FailureInjectionTest::GuiHost() {
  const std::u16string shown = u"C:\\> dir";
  auto addGui = [shown] {
    sim::World& world = sim::TheWorld();
    host::State& state = host::TheState();
    state.gui = true;
    state.guiWindow = sim::AddWindow(u"Vantor GUI", u"VantorMainWindow");
    state.guiView = sim::AddWindow(u"Vantor", u"VantorConsoleView", state.guiWindow);
    sim::Window& view = world.windows[state.guiView];
    view.mirrorsTitleOf = world.consoleWindow;
    view.titleLagMs = 0;
    view.redrawFails = true;
    for (size_t i = 0; i < shown.size(); ++i) world.console.cells[i].ch = shown[i];
  };
  // The console's title and text are the same after the run.
  auto untouched = [shown] {
    const sim::World& world = sim::TheWorld();
    std::string fault;
    if (world.windows.at(world.consoleWindow).title != u"Vantor")
      fault += "the console's title is now " +
               utf::ToUtf8(world.windows.at(world.consoleWindow).title) + "; ";
    for (size_t i = 0; i < world.console.cells.size(); ++i) {
      const sim::Cell& cell = world.console.cells[i];
      if (cell.ch != (i < shown.size() ? shown[i] : u' ') || cell.attr != 0x07) {
        fault += "the console's cell " + std::to_string(i) + " changed";
        break;
      }
    }
    return fault;
  };
  Command change{"GUI host", addGui, [this] { return Ziruroz("/C1:red"); }};
  change.fault = untouched;
  // Repainting is best effort, without a message; what it puts back
  // cannot be put back when putting it back fails.
  change.silent = true;
  change.releases = {sim::Call::SetWindowTextW, sim::Call::WriteConsoleOutputCharacterW,
                     sim::Call::WriteConsoleOutputAttribute};
  FailEveryCall(change);

  Command pick{"@PICKCOLOR in a GUI host",
               [addGui] {
                 addGui();
                 sim::TheWorld().answerDialog = host::AnswerFromScript;
                 sim::TheWorld().answers[answers::Kind::kColor] = {"aqua"};
               },
               [] {
                 char16_t buffer[8192] = u"red,2";
                 return f_pickcolor(buffer) == 0 && std::u16string_view(buffer) == u"Aqua" ? 0 : 1;
               }};
  pick.silent = true;  // a dialog that fails is a cancel
  FailEveryCall(pick);
}

// A console window that is hidden: a change says that it will not be seen,
// and the editor refuses to start.
void FailureInjectionTest::HiddenConsole() {
  auto hide = [] {
    sim::World& world = sim::TheWorld();
    world.windows[world.consoleWindow].visible = false;
  };
  FailEveryCall({"hidden console", hide, [this] { return Ziruroz("/C1:red"); }});
  Command editor{"PALEDIT in a hidden console", hide, [] {
                   std::u16string text(8192, 0);
                   return paledit(text.data());
                 }};
  editor.expected = 2;
  FailEveryCall(editor);
}

// The shell's own calls that load the module, made in a process of its own:
// each one failed in turn, the shell says what it could not do, or goes on
// without what it could not find.
void FailureInjectionTest::ShellLoadsTheModule() {
  const std::pair<sim::Call, int> loads[] = {{sim::Call::LoadLibraryW, 1},
                                             {sim::Call::GetProcAddress, 9}};
  for (const auto& [call, count] : loads) {
    reached.insert(call);
    if (cleanOnly) continue;
    for (int skip = 0; skip < count; ++skip) {
      const std::string failure = std::string(sim::CallName(call)) + ":" + std::to_string(skip) +
                                  ":1=" + std::to_string(kInjectedError);
      SCOPED_TRACE(failure);
      RunResult run = RunVantor({"--no-transient", "--fail", failure, "-c", "ziruroz /C1:red"});
      EXPECT_LT(run.status, 128) << run.err;
      // The command ran, or the shell says why not.
      EXPECT_TRUE(run.status == 0 ? run.err == "" : run.err != "") << run.err;
    }
  }
}

TEST_F(FailureInjectionTest, ListingAndFunction) { ListingAndFunction(); }
TEST_F(FailureInjectionTest, LoadsOfEachSourceKind) { LoadsOfEachSourceKind(); }
TEST_F(FailureInjectionTest, StandardInput) { StandardInput(); }
TEST_F(FailureInjectionTest, SavesOfEachFormatOverAnOldFile) { SavesOfEachFormatOverAnOldFile(); }
TEST_F(FailureInjectionTest, StartUp) { StartUp(); }
TEST_F(FailureInjectionTest, EditorSession) { EditorSession(); }
TEST_F(FailureInjectionTest, ColorDialog) { ColorDialog(); }
TEST_F(FailureInjectionTest, ReportsAndHelp) { ReportsAndHelp(); }
TEST_F(FailureInjectionTest, GuiHost) { GuiHost(); }
TEST_F(FailureInjectionTest, HiddenConsole) { HiddenConsole(); }
TEST_F(FailureInjectionTest, ShellLoadsTheModule) { ShellLoadsTheModule(); }
TEST_F(FailureInjectionTest, TerminalPath) { TerminalPath(); }

// The scenarios above fail every call their clean runs make; together they
// make every call that has a failure switch.
TEST_F(FailureInjectionTest, TheScenariosReachEverySwitch) {
  cleanOnly = true;
  ListingAndFunction();
  LoadsOfEachSourceKind();
  StandardInput();
  SavesOfEachFormatOverAnOldFile();
  StartUp();
  EditorSession();
  ColorDialog();
  ReportsAndHelp();
  GuiHost();
  HiddenConsole();
  ShellLoadsTheModule();
  TerminalPath();
  for (sim::Call call : sim::AllCalls())
    EXPECT_EQ(reached.count(call), 1u) << sim::CallName(call) << " is made by no scenario";
}

}  // namespace
