// Shared fixtures: a fresh simulated world and shell state with captured
// output, and a way to run the vantor shell as a user would.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform/sim/world.h"

namespace testing_support {

// Resets the world and the shell; collects what the module prints.
class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::u16string out;  // standard output
  std::u16string err;  // standard error
  std::string Out() const;
  std::string Err() const;
  void ClearOutput();

  // Whether the simulated world's UI log holds `line` exactly; how many of
  // its lines begin with `prefix`.
  bool Logged(const std::string& line) const;
  int CountLogged(const std::string& prefix) const;

  // Initialises the module's state (as the host's InitializePlugin call).
  int InitializeModule();
};

// A WorldTest with a fresh directory of its own in `dir`, removed afterwards.
class DirTest : public WorldTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string dir;
};

// While it lives, a dialog or key read that finds no answer left is noted
// in `what` instead of failing the test: for a test of that very case.
class UnansweredNotes {
 public:
  UnansweredNotes();
  ~UnansweredNotes();
  UnansweredNotes(const UnansweredNotes&) = delete;
  UnansweredNotes& operator=(const UnansweredNotes&) = delete;
  std::vector<std::string> what;

 private:
  std::function<void(const std::string&)> saved_;
};

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `vantor` with `arguments`; `input` goes to its standard input
// (through a pipe) unless `inputFromNull` is set.
// `program` names another copy of the shell (default: the one built).
RunResult RunVantor(const std::vector<std::string>& arguments, const std::string& input = "",
                    bool inputFromNull = true, const std::string& program = "");

// What `command` (run by the shell) writes to its standard output; empty when
// it cannot be started. For tmux and the other tools the terminal tests drive.
std::string CommandOutput(const std::string& command);

// The characters of the simulated console's row `y` from column `x`,
// `length` of them (all to the row's end when negative), as UTF-8.
std::string ConsoleText(const sim::Console& console, int y, int x = 0, int length = -1);

// Asks `ready` every 50 ms until it holds, for `seconds` at the most.
bool Eventually(const std::function<bool()>& ready, int seconds = 10);

// A terminal for a test to type into and read: a tmux server on a socket of
// its own, with one session; the server ends with Stop or with the object.
class Tmux {
 public:
  static bool Available();
  // `name` begins the socket's name; the process id and a count follow.
  explicit Tmux(const std::string& name);
  ~Tmux() { Stop(); }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  // Runs the shell command `script` in a terminal of `columns` x `rows`.
  bool Start(const std::string& script, int columns, int rows) const;
  void Stop() const;
  void Keys(const std::string& keys) const;  // as send-keys takes them
  // The screen's text; with `colors` also its SGR sequences.
  std::string Screen(bool colors = false) const;
  bool WaitFor(const std::string& text, bool colors = false, int seconds = 10) const;
  // Waits until the text on the cursor's line up to the cursor ends with
  // `text` (a prompt, say): a sign that the program waits there.
  bool WaitForCursorAfter(const std::string& text, int seconds = 10) const;
  int PanePid() const;  // the process the session runs

 private:
  std::string tmux_;  // "tmux -L SOCKET "
};

// A journey at a real terminal: a tmux session of its own and a fresh
// directory `dir_`, both gone afterwards; skipped where tmux is missing.
class TerminalTest : public ::testing::Test, protected Tmux {
 protected:
  explicit TerminalTest(const std::string& name) : Tmux(name) {}
  void SetUp() override;
  void TearDown() override;
  // The file `name` in `dir_` once something has been written to it.
  std::string WhenWritten(const std::string& name) const;

  std::string dir_;
};

// A fresh directory under the build tree, removed by the caller's fixture.
std::string MakeTempDir();
void RemoveTree(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
// What the file holds once it holds anything, waiting up to ten seconds;
// empty when it never does.
std::string ReadFileWhenWritten(const std::string& path);

// The http and ftp servers of tests/servers on 127.0.0.1; the ftp server and
// the http paths /files/NAME serve the directory `root`.
struct TestServers {
  int pid = -1;
  int http = 0;
  int ftp = 0;
};
bool StartTestServers(const std::string& root, TestServers& servers);
void StopTestServers(TestServers& servers);

std::string BinaryDir();
std::string SourceDir();

}  // namespace testing_support
