/*
 * Shared test support. Fixtures reset the simulated world and the host state and capture the
 * plugin's output. Helpers run the vantor binary with redirected standard streams, drive a private
 * tmux server, start the local test servers, and read and write files. WorldTest's SetUp routes
 * host output into the fixture's strings, and its TearDown shuts down a plugin left loaded;
 * DirTest and TerminalTest add a temporary directory on top. The unanswered-dialog hook is one
 * field of the simulated world: the global environment sets it to fail the test, and
 * UnansweredNotes swaps it out for as long as it lives.
 */
#include "tests/test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/module_state.h"
#include "frame/plugin.h"
#include "platform/sim/failure_switches.h"
#include "platform/utf.h"

extern char** environ;

namespace testing_support {

namespace {

// Every test answers the dialogs and key reads it causes: one that finds no
// answer left fails, naming the dialog's title or "key", instead of passing
// on the Cancel or Esc that follows. A Reset() keeps this.
class StrictAnswers : public ::testing::Environment {
 public:
  // Installed once, before any test runs.
  void SetUp() override {
    sim::TheWorld().unanswered = [](const std::string& what) {
      ADD_FAILURE() << "no scripted answer left for " << what;
    };
  }
};

// Registering during static initialization hands the environment to gtest, which owns and runs it;
// the pointer itself is never read.
[[maybe_unused]] ::testing::Environment* const kStrictAnswers =
    ::testing::AddGlobalTestEnvironment(new StrictAnswers);

}  // namespace

// Saves the current hook and records each asker in what instead. The lambda holds this, and the
// destructor puts the saved hook back, so nested notes must end in reverse order.
UnansweredNotes::UnansweredNotes() : saved_(sim::TheWorld().unanswered) {
  sim::TheWorld().unanswered = [this](const std::string& asker) { what.push_back(asker); };
}

UnansweredNotes::~UnansweredNotes() { sim::TheWorld().unanswered = saved_; }

// Resets the world and the host before each test and sends host output into this fixture's out and
// err, which Out() and Err() turn into UTF-8.
void WorldTest::SetUp() {
  sim::Reset();
  host::ResetState();
  host::TheState().out = [this](std::u16string_view text) { out += text; };
  host::TheState().err = [this](std::u16string_view text) { err += text; };
  PluginState = PluginStateRecord{};
}

void WorldTest::TearDown() {
  // A test that ends with the plugin still loaded has it shut down here, so the next test does not
  // inherit it.
  if (PluginState.ConsoleOutput != nullptr) ShutdownPlugin(0);
  host::ResetState();
}

std::string WorldTest::Out() const { return utf::ToUtf8(out); }
std::string WorldTest::Err() const { return utf::ToUtf8(err); }

bool WorldTest::Logged(const std::string& line) const {
  const std::vector<std::string>& log = sim::TheWorld().uiLog;
  return std::find(log.begin(), log.end(), line) != log.end();
}

int WorldTest::CountLogged(const std::string& prefix) const {
  int count = 0;
  // rfind from position 0 matches only at the start, so this counts the entries that begin with
  // prefix.
  for (const std::string& entry : sim::TheWorld().uiLog) count += entry.rfind(prefix, 0) == 0;
  return count;
}

void WorldTest::ClearOutput() {
  out.clear();
  err.clear();
}

int WorldTest::InitializeModule() {
  // NOLOADMSG is set only for this call and then erased, even if it was set before.
  host::TheState().variables[u"NOLOADMSG"] = u"1";
  int result = InitializePlugin();
  host::TheState().variables.erase(u"NOLOADMSG");
  return result;
}

void DirTest::SetUp() {
  WorldTest::SetUp();
  dir = MakeTempDir();
  ASSERT_FALSE(dir.empty());
}

void DirTest::TearDown() {
  RemoveTree(dir);
  WorldTest::TearDown();
}

namespace {

// Reads until end of file or an error and returns what was read.
std::string Drain(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  return text;
}

}  // namespace

RunResult RunVantor(const std::vector<std::string>& arguments, const std::string& input,
                    bool inputFromNull, const std::string& programPath) {
  // Ignoring SIGPIPE makes a write to a child that has exited fail with an error, which ends the
  // input loop, instead of killing the test process.
  signal(SIGPIPE, SIG_IGN);  // a child that exits early must not kill the tests
  std::string program = programPath.empty() ? BinaryDir() + "/vantor" : programPath;
  std::vector<char*> argv;
  argv.push_back(program.data());
  // posix_spawn takes char* arguments, so they point into copies that live until the spawn.
  std::vector<std::string> copies = arguments;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);

  // Standard output and error go to temporary files rather than pipes, so the child never blocks
  // on a full pipe while the parent is still writing its input. The files are read back after the
  // child exits.
  char outPath[] = "/tmp/vantor-out-XXXXXX";
  char errPath[] = "/tmp/vantor-err-XXXXXX";
  int outFd = mkstemp(outPath);
  int errFd = mkstemp(errPath);
  int inPipe[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input is /dev/null only when asked and there is no input. Otherwise the child reads a
  // pipe whose write end it closes, so closing the parent's end gives the child end of file.
  if (inputFromNull && input.empty()) {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  } else {
    // If the pipe cannot be made, an empty RunResult is returned without running anything.
    if (pipe(inPipe) != 0) return {};
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    posix_spawn_file_actions_addclose(&actions, inPipe[1]);
  }
  posix_spawn_file_actions_adddup2(&actions, outFd, 1);
  posix_spawn_file_actions_adddup2(&actions, errFd, 2);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  RunResult result;
  // The parent drops its read end and writes all of input, stopping at the first failed write.
  if (inPipe[0] >= 0) {
    close(inPipe[0]);
    size_t done = 0;
    while (done < input.size()) {
      ssize_t n = write(inPipe[1], input.data() + done, input.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(inPipe[1]);
  }
  if (spawned == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A normal exit gives its code; death by a signal gives 128 plus the signal number, so SIGKILL
    // (9) gives 137. If the spawn failed, status keeps RunResult's default.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // The child's writes moved the file offset it shares with these descriptors, so the offset is
  // rewound before reading.
  lseek(outFd, 0, SEEK_SET);
  lseek(errFd, 0, SEEK_SET);
  result.out = Drain(outFd);
  result.err = Drain(errFd);
  close(outFd);
  close(errFd);
  unlink(outPath);
  unlink(errPath);
  return result;
}

std::string MakeTempDir() {
  std::string pattern = BinaryDir() + "/test-tmp-XXXXXX";
  // mkdtemp replaces the XXXXXX in place; an empty string means it failed.
  char* made = mkdtemp(pattern.data());
  return made == nullptr ? std::string() : std::string(made);
}

void RemoveTree(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream buffer;
  buffer << file.rdbuf();
  return buffer.str();
}

std::string ReadFileWhenWritten(const std::string& path) {
  std::string text;
  // Polls until the file reads non-empty and returns the last read, which is empty if the wait ran
  // out.
  Eventually([&] { return !(text = ReadFile(path)).empty(); });
  return text;
}

bool Eventually(const std::function<bool()>& ready, int seconds) {
  // Checks twenty times a second: 5 seconds gives 100 checks about 50 ms apart, with no check
  // after the last sleep.
  for (int i = 0; i < seconds * 20; ++i) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool Tmux::Available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

Tmux::Tmux(const std::string& name) {
  // The socket name joins name, the process id and a per-process count, so each instance talks to
  // its own tmux server. The trailing space lets subcommands be appended.
  static int count = 0;
  tmux_ = "tmux -L " + name + "-" + std::to_string(getpid()) + "-" + std::to_string(++count) + " ";
}

bool Tmux::Start(const std::string& script, int columns, int rows) const {
  // The script in single quotes, each of its own closed, escaped and reopened.
  std::string quoted = "'";
  // For example, it's becomes 'it'\''s'.
  for (char c : script) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  const std::string command = tmux_ + "new-session -d -x " + std::to_string(columns) + " -y " +
                              std::to_string(rows) + " " + quoted;
  return std::system(command.c_str()) == 0;
}

void Tmux::Stop() const { std::system((tmux_ + "kill-server >/dev/null 2>&1").c_str()); }

void Tmux::Keys(const std::string& keys) const {
  // keys reach the shell unquoted, so callers quote any that need it.
  std::system((tmux_ + "send-keys " + keys).c_str());
}

std::string Tmux::Screen(bool colors) const {
  // -e keeps the escape sequences for colors and attributes in the capture.
  return CommandOutput(tmux_ + "capture-pane -p" + (colors ? " -e" : ""));
}

bool Tmux::WaitFor(const std::string& text, bool colors, int seconds) const {
  return Eventually([&] { return Screen(colors).find(text) != std::string::npos; }, seconds);
}

bool Tmux::WaitForCursorAfter(const std::string& text, int seconds) const {
  return Eventually(
      [&] {
        // display prints the cursor as x and y separated by a space; y is parsed from just after
        // the space.
        std::string at = CommandOutput(tmux_ + "display -p '#{cursor_x} #{cursor_y}'");
        int x = std::atoi(at.c_str());
        int y = std::atoi(at.c_str() + at.find(' ') + 1);
        std::string line = CommandOutput(tmux_ + "capture-pane -p -S " + std::to_string(y) +
                                         " -E " + std::to_string(y));
        while (!line.empty() && line.back() == '\n') line.pop_back();
        // The line is cut at the cursor column, then padded with blanks up to it, so text must end
        // exactly where the cursor stands. With the cursor at column 5 and ab on the line, the
        // compared text is ab and three blanks.
        line.resize(std::min(line.size(), static_cast<size_t>(x)));
        // capture-pane drops the blanks at a line's end; the cursor stands after them.
        line.resize(static_cast<size_t>(x), ' ');
        return line.ends_with(text);
      },
      seconds);
}

int Tmux::PanePid() const {
  // atoi stops at the first newline, so the first pane's process id is returned.
  return std::atoi(CommandOutput(tmux_ + "list-panes -F '#{pane_pid}'").c_str());
}

bool StartTestServers(const std::string& root, TestServers& servers) {
  int out[2];
  if (pipe(out) != 0) return false;
  // The child's standard output becomes the pipe. The parent reads only the first line and takes
  // both ports from it.
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    std::string script = SourceDir() + "/tests/servers/http_ftp_server.py";
    execl(PYTHON3, PYTHON3, script.c_str(), root.c_str(), static_cast<char*>(nullptr));
    // _exit keeps a child whose exec failed from running the parent's exit handlers; the parent
    // then reads end of file and returns false.
    _exit(127);
  }
  close(out[1]);
  std::string line;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  // The pid is kept even when the line does not parse, so StopTestServers can still end the
  // process.
  servers.pid = pid;
  return std::sscanf(line.c_str(), "http %d ftp %d", &servers.http, &servers.ftp) == 2;
}

void StopTestServers(TestServers& servers) {
  // Setting pid to -1 afterward turns a second call into a no-op.
  if (servers.pid <= 0) return;
  kill(servers.pid, SIGTERM);
  int status = 0;
  waitpid(servers.pid, &status, 0);
  servers.pid = -1;
}

// Both come from macros set at build time.
std::string BinaryDir() { return TINCTOR_BINARY_DIR; }
std::string SourceDir() { return TINCTOR_SOURCE_DIR; }

std::string CommandOutput(const std::string& command) {
  std::string text;
  // An empty string comes back if the command cannot be started.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    pclose(pipe);
  }
  return text;
}

std::string ConsoleText(const sim::Console& console, int y, int x, int length) {
  // A negative length means up to the end of row y; cells are stored row by row, width cells per
  // row.
  if (length < 0) length = console.width - x;
  std::u16string row;
  for (int i = 0; i < length; ++i) row += console.cells[y * console.width + x + i].ch;
  return utf::ToUtf8(row);
}

void TerminalTest::SetUp() {
  // Without tmux the test is skipped and dir_ stays empty, which TearDown takes to mean there is
  // nothing to stop or remove.
  if (!Available()) GTEST_SKIP() << "no tmux";
  dir_ = MakeTempDir();
}

void TerminalTest::TearDown() {
  if (dir_.empty()) return;
  Stop();
  RemoveTree(dir_);
}

std::string TerminalTest::WhenWritten(const std::string& name) const {
  return ReadFileWhenWritten(dir_ + "/" + name);
}

}  // namespace testing_support
