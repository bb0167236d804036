// Whole journeys of the ZIRUROZ command, as a user makes them: a web
// address, the clipboard, a pipe, the console, and saves that fail.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/test_support.h"

namespace {

using namespace testing_support;

// The built-in defaults as INI, exactly as the writer lays them out.
const char kDefaultsIni[] =
    "[Table]\r\nDARK_BLACK     = 0,0,0\r\nDARK_BLUE      = 0,0,153\r\nDARK_GREEN     = 0,153,0\r\n"
    "DARK_CYAN      = 0,153,153\r\nDARK_RED       = 153,0,0\r\nDARK_MAGENTA   = 153,0,153\r\n"
    "DARK_YELLOW    = 153,102,0\r\nDARK_WHITE     = 204,204,204\r\n"
    "BRIGHT_BLACK   = 102,102,102\r\nBRIGHT_BLUE    = 51,51,255\r\n"
    "BRIGHT_GREEN   = 0,255,0\r\nBRIGHT_CYAN    = 0,255,255\r\nBRIGHT_RED     = 255,0,0\r\n"
    "BRIGHT_MAGENTA = 255,0,255\r\nBRIGHT_YELLOW  = 255,255,0\r\nBRIGHT_WHITE   = 255,255,255\r\n"
    "\r\n";

// The defaults as a property list of the kind other programs write: an alpha
// component after blue, single-precision components, a background entry.
std::string DefaultsPlist() {
  const int ansiOrder[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  const unsigned rgb[16] = {0x000000, 0x000099, 0x009900, 0x009999, 0x990000, 0x990099,
                            0x996600, 0xcccccc, 0x666666, 0x3333ff, 0x00ff00, 0x00ffff,
                            0xff0000, 0xff00ff, 0xffff00, 0xffffff};
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
      "\t<key>Background Color</key>\n\t<dict><key>Red Component</key><real>0.5</real>"
      "<key>Green Component</key><real>0.5</real><key>Blue Component</key><real>0.5</real>"
      "</dict>\n";
  for (int i = 0; i < 16; ++i) {
    text += "\t<key>Ansi " + std::to_string(ansiOrder[i]) + " Color</key>\n\t<dict>\n";
    const char* names[3] = {"Red", "Green", "Blue"};
    for (int c = 0; c < 3; ++c) {
      float value = static_cast<float>((rgb[i] >> (16 - 8 * c)) & 0xFF) / 255.0f;
      char number[32];
      std::snprintf(number, sizeof number, "%.9g", static_cast<double>(value));
      text += std::string("\t\t<key>") + names[c] + " Component</key>\n\t\t<real>" + number +
              "</real>\n";
    }
    text += "\t\t<key>Alpha Component</key>\n\t\t<real>1</real>\n\t</dict>\n";
  }
  return text + "</dict>\n</plist>\n";
}

// Linux paths begin with "/", which would start a new switch: quote them.
std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

std::string TextZiruroz(const std::string& first) {
  std::string text = "; written by hand\r\n";
  for (int i = 0; i < 16; ++i)
    text += "color " + std::to_string(i) + " = " + (i == 0 ? first : "#203040") + "\r\n";
  return text;
}

class JourneyTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = MakeTempDir(); }
  void TearDown() override { RemoveTree(dir); }
  std::string dir;
};

TEST_F(JourneyTest, PropertyListFromAWebServerSavedAsIni) {
  WriteFile(dir + "/x.itermcolors", DefaultsPlist());
  TestServers servers;
  ASSERT_TRUE(StartTestServers(dir, servers));
  std::string url = "http://127.0.0.1:" + std::to_string(servers.http) + "/files/x.itermcolors";
  std::string out = dir + "/out.ini";
  auto result = RunVantor({"-c", "ziruroz /R:" + url + " /S:" + Quoted(out)});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "Loaded 16 colors from \"x.itermcolors\".\r\nSaved 16 colors to \"" + out +
                            "\" as INI.\r\n");
  EXPECT_EQ(ReadFile(out), kDefaultsIni);

  // A missing file on the server: the loader's message, result 2, no file saved.
  result = RunVantor({"-c", "ziruroz /R:" + url + ".gone /S:" + Quoted(dir + "/none.ini")});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "Tinctor plugin: Error fetching \"" + url +
                            ".gone\" :\r\n   HTTP error 404:  Not found\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir + "/none.ini"));
  StopTestServers(servers);
}

TEST_F(JourneyTest, ConvertsBetweenTheThreeFormats) {
  // defaults -> property list -> text -> INI: the colors survive every step.
  auto result = RunVantor({"-c", "ziruroz /Q /D /SX:" + Quoted(dir + "/a.xml")});
  ASSERT_EQ(result.status, 0) << result.err;
  result = RunVantor(
      {"-c", "ziruroz /Q /R:" + Quoted(dir + "/a.xml") + " /ST:" + Quoted(dir + "/b.ini")});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadFile(dir + "/b.ini").rfind("Color 0  :  #000000\r\nColor 1  :  #000099\r\n", 0),
            0u);
  result = RunVantor({"-c", "ziruroz /Q /R:" + Quoted(dir + "/b.ini") + " /SI:-"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, kDefaultsIni);
}

TEST_F(JourneyTest, WindowsTerminalSchemes) {
  // /SJ: whatever the name; /S: by the extension in any case; the scheme's
  // name from /N: or from the file's name.
  auto result = RunVantor({"-c", "ziruroz /Q /D /SJ:" + Quoted(dir + "/Harbour")});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadFile(dir + "/Harbour")
                .rfind("{\n  \"name\": \"Harbour\",\n  \"black\": \"#000000\",\n", 0),
            0u);
  result = RunVantor(
      {"-c", "ziruroz /R:" + Quoted(dir + "/Harbour") + " /N:Night /S:" + Quoted(dir + "/b.Json")});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "Loaded 16 colors from \"Harbour\".\r\nSaved 16 colors to \"" + dir +
                            "/b.Json\" as JSON.\r\n");
  EXPECT_EQ(ReadFile(dir + "/b.Json").rfind("{\n  \"name\": \"Night\",\n", 0), 0u);
  result = RunVantor({"-c", "ziruroz /Q /R:" + Quoted(dir + "/b.Json") + " /SI:-"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, kDefaultsIni);

  // Several schemes, or a fault: the console keeps its colors, result 2.
  WriteFile(dir + "/two.json", "{\"schemes\": [{}, {}]}");
  WriteFile(dir + "/bad.json", "{\n  \"black\": \"#000000\"\n  \"red\": \"#ff0000\"\n}\n");
  result = RunVantor({"-c", "ziruroz /R:" + Quoted(dir + "/two.json")});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "Tinctor plugin: Found 2 schemes in \"" + dir +
                            "/two.json\"; one scheme per file is read\r\n");
  result = RunVantor({"-c", "ziruroz /R:" + Quoted(dir + "/bad.json")});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "Tinctor plugin: Not valid JSON in \"" + dir +
                            "/bad.json\", line 3: expected \",\" or \"}\"\r\n");
}

TEST_F(JourneyTest, FromTheClipboardAndFromAPipe) {
  auto result =
      RunVantor({"--clipboard", TextZiruroz("#102030"), "-c", "ziruroz /R:CLIP: /V /F:4"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out.rfind("Loaded 16 colors from \"CLIP:\".\r\nColor 0  :  16,32,48\r\n", 0),
            0u);

  result = RunVantor({"-c", "ziruroz /R:- /V"}, TextZiruroz("#abcdef"), false);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out.rfind("Loaded 16 colors from \"-\".\r\nColor 0  :  #abcdef\r\n", 0), 0u);

  result = RunVantor({"-c", "ziruroz /R:-"}, "", false);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "Tinctor plugin: File is empty: \"-\"\r\n");

  result = RunVantor({"--clipboard", "", "-c", "ziruroz /R:clip:"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "Tinctor plugin: No text on the clipboard\r\n");

  // More than the largest source, as from an endless "yes |": refused, the
  // console unchanged.
  std::string many;
  while (many.size() <= 65536) many += TextZiruroz("#abcdef");
  result = RunVantor({"--largest-source", "65536", "-c", "ziruroz /R:- /V"}, many, false);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "Tinctor plugin: File is way too big!\r\n");
  EXPECT_EQ(result.out, "");
}

// Sources with no end or no beginning: an endless device, a sparse file of
// gigabytes, a named pipe nobody writes to. Each is refused soon, with its
// message, the console unchanged and nothing left in the temporary folder.
TEST_F(JourneyTest, RunawaySourcesAreRefusedAndLeaveNothing) {
  std::string temp = dir + "/temp";
  std::filesystem::create_directory(temp);
  {
    int fd = open((dir + "/sparse.txt").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t{3} << 30), 0);
    close(fd);
  }
  std::string fifo = dir + "/nobody.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string source;
    std::string err;
  } cases[] = {
      {"/dev/zero", "Tinctor plugin: File is way too big!\r\n"},
      {dir + "/sparse.txt", "Tinctor plugin: File is way too big!\r\n"},
      {fifo, "Tinctor plugin: Error opening \"" + fifo +
                 "\" :\r\n   No process is on the other end of the pipe.\r\n"},
  };
  for (const Case& c : cases) {
    auto result = RunVantor({"--env", "TMPDIR=" + temp, "--source-deadline", "300", "-c",
                             "ziruroz /R:" + Quoted(c.source) + " /V"});
    EXPECT_EQ(result.status, 2) << c.source;
    EXPECT_EQ(result.err, c.err) << c.source;
    EXPECT_EQ(result.out, "") << c.source;
    EXPECT_TRUE(std::filesystem::is_empty(temp)) << c.source;
  }
}

// Saving over a private file keeps it private, and a hard link to it keeps
// seeing the saved colors.
TEST_F(JourneyTest, ASaveKeepsTheModeAndTheLinksOfTheFileItReplaces) {
  std::string path = dir + "/p.ini";
  WriteFile(path, "old");
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  ASSERT_EQ(link(path.c_str(), (dir + "/linked.ini").c_str()), 0);
  auto result = RunVantor({"-c", "ziruroz /D /X /S:" + Quoted(path)});
  ASSERT_EQ(result.status, 0) << result.err;
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_nlink, 2u);
  EXPECT_EQ(ReadFile(dir + "/linked.ini"), kDefaultsIni);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2);
}

// Runs vantor with its standard output on `out` (its standard error read
// back) and SIGPIPE at its default, as a shell in a pipeline starts it.
RunResult RunWithOutputOn(int out, const std::string& command) {
  std::string program = BinaryDir() + "/vantor";
  std::string line = command;
  char* argv[] = {program.data(), const_cast<char*>("-c"), line.data(), nullptr};
  char errPath[] = "/tmp/vantor-err-XXXXXX";
  int errFd = mkstemp(errPath);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_adddup2(&actions, errFd, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  RunResult result;
  if (posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  result.err = ReadFile(errPath);
  close(errFd);
  unlink(errPath);
  return result;
}

// Output that cannot be written, into a full device or a pipe whose reader
// has gone, is said on standard error and fails the command; the shell is
// not killed by the pipe's signal.
TEST_F(JourneyTest, OutputThatCannotBeWrittenIsReported) {
  const std::string lost = "Tinctor plugin: Error writing to standard output:\r\n   ";
  struct Case {
    std::string command;
    int status;
    std::string err;  // before the system's text
  } cases[] = {
      {"ziruroz", 2, lost},
      {"ziruroz /?", 2, lost},
      {"ziruroz /D /S:-", 2, "Tinctor plugin: Error saving to \"-\" :\r\n   "},
      {"echo hi", 1, "vantor: can't write to standard output: "},
  };
  for (const Case& c : cases) {
    int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    RunResult result = RunWithOutputOn(full, c.command);
    close(full);
    EXPECT_EQ(result.status, c.status) << c.command;
    EXPECT_EQ(result.err.rfind(c.err + "There is not enough space on the disk.\r\n", 0), 0u)
        << c.command << ": " << result.err;

    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);  // the reader has gone
    result = RunWithOutputOn(ends[1], c.command);
    close(ends[1]);
    EXPECT_EQ(result.status, c.status) << c.command;
    EXPECT_EQ(result.err.rfind(c.err + "The pipe is being closed.\r\n", 0), 0u)
        << c.command << ": " << result.err;
  }
}

TEST_F(JourneyTest, FromTheConsoleUntilCtrlZ) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  std::string slaveName = ptsname(master);
  std::string outPath = dir + "/out", errPath = dir + "/err";
  std::string program = BinaryDir() + "/vantor";
  std::string command = "ziruroz /R:- /V";
  char* argv[] = {program.data(), const_cast<char*>("-c"), command.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, slaveName.c_str(), O_RDWR, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT, 0644);
  posix_spawn_file_actions_addclose(&actions, master);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);

  // Type only once the shell reads with the suspend key off, so that Ctrl+Z
  // reaches it as a character.
  int slave = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  bool reading = false;
  for (int i = 0; i < 500 && !reading; ++i) {
    termios mode{};
    tcgetattr(slave, &mode);
    reading = mode.c_cc[VSUSP] == _POSIX_VDISABLE;
    if (!reading) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(reading);
  std::string typed = TextZiruroz("#0a0b0c");
  for (char& c : typed)
    if (c == '\r') c = ' ';
  typed += "\x1a\n";
  ASSERT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  int status = 0;
  waitpid(pid, &status, 0);
  close(slave);
  close(master);
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile(errPath);
  EXPECT_EQ(ReadFile(outPath).rfind("Loaded 16 colors from \"-\".\r\nColor 0  :  #0a0b0c\r\n", 0),
            0u);
}

TEST_F(JourneyTest, SavesThatFail) {
  WriteFile(dir + "/old.ini", "precious\r\n");
  auto result = RunVantor({"-c", "ziruroz /D /Q /S:" + Quoted(dir + "/old.ini")});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "Tinctor plugin: File exists: \"" + dir + "/old.ini\"\r\n");
  EXPECT_EQ(ReadFile(dir + "/old.ini"), "precious\r\n");
  // The colors were changed before the save failed, as the order of work says.
  result =
      RunVantor({"--noloadmsg", "1"},
                "ziruroz /C1:red /S:" + Quoted(dir + "/old.ini") + "\necho %@ZIRUROZ[1]\n", false);
  EXPECT_NE(result.out.find("#ff0000"), std::string::npos);

  result = RunVantor({"-c", "ziruroz /S:" + Quoted(dir + "/no/such/dir/x.ini")});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err,
            "Tinctor plugin: Error opening output file: \"" + dir +
                "/no/such/dir/x.ini\"\r\n   The system cannot find the path specified.\r\n");

  result = RunVantor({"-c", "ziruroz /E /S:" + Quoted(dir + "/old.ini")});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "");

  result = RunVantor({"-c", "ziruroz /X /Q /D /S:" + Quoted(dir + "/old.ini")});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(ReadFile(dir + "/old.ini"), kDefaultsIni);
}

}  // namespace
