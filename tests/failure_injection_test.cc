// Every platform call that a representative command makes, failed once, one
// run per call: the list of calls comes from the simulated world's own log
// of a clean run. After each run: a failure says so (a result and a
// message), a success did exactly what the clean run did, no temporary file
// is left and no old file lost, every handle and view is closed again, and
// the console's colors are those of before unless the failure came after
// the command changed them, and what a command changes for the moment (a
// control handler, system settings) is put back. Memory is left to
// LeakSanitizer (sanitized build).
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
#include "platform/keyboard.h"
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
  bool success(int result) const { return result == 0; }
  // Failures the module reports by design without a message.
  bool silent = false;
  // A file the command replaces, whose old bytes must survive a failure.
  std::string replaced;
  // The file is saved from what the console shows (an editor's save), so
  // that it is whole when it holds the console's colors.
  bool savesShown = false;
  // The module is started by the command itself (the start-up file).
  bool startsModule = false;
  // What is wrong after a run ("" for nothing): what the command changed
  // for the moment and did not put back, or what it left untold; and the
  // calls that put things back or tell, whose own failure may leave them.
  std::function<std::string()> fault = [] { return std::string(); };
  std::vector<std::string> releases;
};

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

  Outcome Run(const Command& command, const std::string& failing = "", int skip = 0) {
    Fresh(command);
    size_t handlesBefore = sim::OpenHandleCount();
    size_t viewsBefore = sim::OpenViewCount();
    if (!failing.empty()) sim::TheWorld().failures[failing] = {skip, 1, kInjectedError};
    Outcome outcome;
    outcome.result = command.run();
    outcome.err = Err();
    const sim::World& world = sim::TheWorld();
    outcome.colors.assign(world.console.colors, world.console.colors + 16);
    if (!command.replaced.empty()) outcome.replacedBytes = ReadFile(command.replaced);
    outcome.temporaryFiles = TemporaryFiles();
    outcome.handles = sim::OpenHandleCount() - handlesBefore;
    outcome.views = sim::OpenViewCount() - viewsBefore;
    outcome.clipboardOpen = world.clipboard.open || world.clipboard.locks != 0;
    outcome.fault = command.fault();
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
    const std::vector<std::string> calls(sim::TheWorld().calls.begin(),
                                         sim::TheWorld().calls.end());
    ASSERT_FALSE(calls.empty());
    if (command.savesShown) {
      ASSERT_EQ(ColorsIn(command.replaced), clean.colors);
    }
    // Where the clean run first changed the console's colors.
    size_t firstChange =
        std::find(calls.begin(), calls.end(), "SetConsoleScreenBufferInfoEx") - calls.begin();
    std::map<std::string, int> seen;
    for (size_t k = 0; k < calls.size(); ++k) {
      const std::string& call = calls[k];
      const int occurrence = seen[call]++;
      SCOPED_TRACE(command.name + ": " + call + " #" + std::to_string(occurrence + 1));
      const Outcome failed = Run(command, call, occurrence);
      ++runs;
      // The colors are those of before or those of the clean run, never a
      // part of them.
      EXPECT_TRUE(failed.colors == initial || failed.colors == clean.colors);
      if (command.success(failed.result) && !command.silent) {
        // A success must be the whole success.
        EXPECT_EQ(failed.colors, clean.colors);
        EXPECT_EQ(failed.replacedBytes, clean.replacedBytes);
      } else if (!command.silent) {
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
        EXPECT_TRUE(failed.replacedBytes == kOldBytes ||
                    failed.replacedBytes == clean.replacedBytes)
            << "the old file is lost: " << failed.replacedBytes.substr(0, 60);
      }
      // What a failed release leaves is that release's own; nothing else
      // may be left.
      if (call != "DeleteFileW") {
        EXPECT_EQ(failed.temporaryFiles, std::vector<std::string>{}) << "a temporary file is left";
      }
      if (call != "CloseHandle" && call != "InternetCloseHandle") {
        EXPECT_EQ(failed.handles, 0u) << "a handle is left open";
      }
      if (call != "UnmapViewOfFile") {
        EXPECT_EQ(failed.views, 0u) << "a view is left mapped";
      }
      if (call != "CloseClipboard" && call != "GlobalUnlock") {
        EXPECT_FALSE(failed.clipboardOpen) << "the clipboard is left open";
      }
      if (std::find(command.releases.begin(), command.releases.end(), call) ==
          command.releases.end()) {
        EXPECT_EQ(failed.fault, "");
      }
    }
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
  std::string temporary;
  int runs = 0;
};

std::string Fixture(const std::string& name) { return ReadFile(files_support::FixturePath(name)); }

TEST_F(FailureInjectionTest, ListingAndFunction) {
  FailEveryCall({"listing", [] {}, [this] { return Ziruroz(""); }});
  FailEveryCall({"@ZIRUROZ", [] {},
                 [] {
                   char16_t buffer[64] = u"1,2";
                   return f_ziruroz(buffer) == 0 ? 0 : 1;
                 }});
}

TEST_F(FailureInjectionTest, LoadsOfEachSourceKind) {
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
  EXPECT_GT(runs, 100);
}

// Standard input ("-"), a pipe and a file redirected to it. Each run gets
// its own on descriptor 0, since the module closes what it has read as a
// process does once; the test's own comes back after each run.
TEST_F(FailureInjectionTest, StandardInput) {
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

TEST_F(FailureInjectionTest, SavesOfEachFormatOverAnOldFile) {
  for (const char* option : {"/ST:", "/SI:", "/SX:"}) {
    std::string path = dir + "/saved";
    FailEveryCall(
        {std::string("save ") + option, [path] { WriteFile(path, kOldBytes); },
         [this, option, path] { return Ziruroz("/Q /D /X " + std::string(option) + Quoted(path)); },
         false, path});
  }
}

TEST_F(FailureInjectionTest, StartUpFile) {
  WriteFile(dir + "/Tinctor.auto", Fixture("ziruroz.utf8"));
  Command start{"start-up", [] {},
                [] {
                  host::TheState().variables[u"NOLOADMSG"] = u"1";
                  return InitializePlugin();
                }};
  start.startsModule = true;
  start.silent = true;  // the start-up file is applied or left without a word
  FailEveryCall(start);
}

// The terminal behind a pseudo-console: the start-up asks it for its
// palette (which it gives) and takes it into the console's table, or leaves
// the table alone; a change of the ziruroz is also written to it, and a
// failed terminal write is a failed write.
TEST_F(FailureInjectionTest, TerminalPath) {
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
  start.releases = {"SetConsoleMode"};
  FailEveryCall(start);

  FailEveryCall({"ZIRUROZ to the terminal too",
                 [] { host::TheState().variables[u"TINCTORVT"] = u"1"; },
                 [this] { return Ziruroz("/C1:red /C14=#fff"); }});
}

// PALEDIT: color 1 edited in the color dialog, the ziruroz saved over an
// old file through the Save File Info and save dialogs, and out.
TEST_F(FailureInjectionTest, EditorSession) {
  const std::string path = dir + "/edited.ini";
  Command session{"PALEDIT",
                  [path] {
                    WriteFile(path, kOldBytes);
                    sim::World& world = sim::TheWorld();
                    world.answerDialog = host::AnswerFromScript;
                    world.answers["color"] = {"red"};
                    world.answers["fileinfo"] = {"ok | name=Edited"};
                    world.answers["save"] = {path};
                    world.answers["message"] = {"yes"};  // replace the old file
                    std::string error;
                    ASSERT_TRUE(sim::ParseKeyNames("1 S Esc", world.keyboard.keys, error)) << error;
                  },
                  [] {
                    std::u16string text(8192, 0);
                    return paledit(text.data());
                  },
                  false, path};
  session.savesShown = true;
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
  session.releases = {"SetConsoleCtrlHandler", "MessageBoxW"};
  FailEveryCall(session);
}

// @PICKCOLOR over a minimized console, so that the dialog is also brought
// to the front, which changes two system settings for the moment.
TEST_F(FailureInjectionTest, ColorDialog) {
  std::u16string picked;
  Command pick{"@PICKCOLOR",
               [] {
                 sim::World& world = sim::TheWorld();
                 world.answerDialog = host::AnswerFromScript;
                 world.answers["color"] = {"aqua"};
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
  pick.releases = {"SystemParametersInfoW", "AttachThreadInput"};
  FailEveryCall(pick);
}

}  // namespace
