#include "input/input_sources.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/messages.h"
#include "base/paths.h"
#include "host/terminal/desktop.h"
#include "input/text_decoding.h"
#include "platform/files.h"
#include "platform/sim/world.h"
#include "platform/utf.h"
#include "tests/input_sources_support.h"
#include "tests/test_support.h"

namespace {

using namespace source_tests;
using testing_support::MakeTempDir;
using testing_support::ReadFile;
using testing_support::RemoveTree;
using testing_support::WriteFile;

// ---- Helpers of the reader ----

TEST(SourceNamesTest, CountWildcards) {
  struct Case {
    const char16_t* name;
    int expected;
  } cases[] = {
      {u"http://host/a?b*c", 0},
      {u"HTTPS://host/[x]", 0},
      {u"ftp://host/a?b", 1},
      {u"a*b?c", 2},
      {u"[ab]", 1},
      {u"[a[b]", 1},
      {u"[ab", 0},
      {u"a]b", 0},
      {u"x[*]", 2},
      {u"[a][b]", 2},
      {u"plain.ini", 0},
      {u")+>@Z\\^\u012A\u013F\uFF1F\uFF3B\uFF3D", 0},  // the neighbours and look-alikes
      {u"\u012A*\u015B[\u015D]", 2},
      {u"", 0},
      {nullptr, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CountWildcards(c.name), c.expected) << Text(c.name);
}

TEST(SourceNamesTest, AppendPathPart) {
  struct Case {
    const char16_t* directory;
    const char16_t* part;
    const char16_t* expected;
  } cases[] = {
      {u"C:\\temp", u"x.tmp", u"C:\\temp\\x.tmp"},
      {u"C:\\temp\\", u"x.tmp", u"C:\\temp\\x.tmp"},
      {u"/tmp/", u"x.tmp", u"/tmp/x.tmp"},
      {u"C:", u"x.tmp", u"C:x.tmp"},
      {u"", u"x.tmp", u"x.tmp"},
      {u"dir", u"\\x", u"dir\\x"},
      {u"dir", u"/x", u"dir/x"},
      {u"dir", u"", u"dir\\"},
  };
  for (const Case& c : cases) {
    std::vector<char16_t> buffer(kPathCapacity);
    std::char_traits<char16_t>::copy(buffer.data(), c.directory,
                                     std::char_traits<char16_t>::length(c.directory) + 1);
    EXPECT_EQ(AppendPathPart(buffer.data(), c.part), 0);
    EXPECT_EQ(std::u16string(buffer.data()), c.expected) << Text(c.directory) << Text(c.part);
  }
  std::vector<char16_t> buffer(kPathCapacity);
  EXPECT_EQ(AppendPathPart(nullptr, u"x"), -1);
  EXPECT_EQ(AppendPathPart(buffer.data(), nullptr), -1);

  // A full buffer cuts the part and stays terminated.
  std::u16string longDirectory(kPathCapacity - 3, u'd');
  longDirectory.copy(buffer.data(), longDirectory.size());
  buffer[longDirectory.size()] = 0;
  EXPECT_EQ(AppendPathPart(buffer.data(), u"part"), 0);
  EXPECT_EQ(std::u16string(buffer.data()), longDirectory + u"\\p");
}

TEST(SourceNamesTest, PrefixDevicePath) {
  std::vector<char16_t> buffer(kPathCapacity);
  std::u16string volume = u"Volume{4c1b02c1-d990-11dc-99ae-806e6f6e6963}\\x.ini";
  volume.copy(buffer.data(), volume.size());
  EXPECT_EQ(PrefixDevicePath(buffer.data()), 0);
  EXPECT_EQ(std::u16string(buffer.data()), u"\\\\.\\" + volume);
  EXPECT_EQ(PrefixDevicePath(nullptr), -1);

  std::u16string full(kPathCapacity - 1, u'v');
  full.copy(buffer.data(), full.size());
  buffer[full.size()] = 0;
  EXPECT_EQ(PrefixDevicePath(buffer.data()), 0);
  EXPECT_EQ(std::u16string(buffer.data()), u"\\\\.\\" + full.substr(4));
}

TEST(SourceNamesTest, DescribeSourceError) {
  struct Case {
    int32_t code;
    const char* expected;
  } cases[] = {
      {-1, "Unknown error"},
      {-100, "The file is empty."},
      {-2, "Error -2"},
      {-3, "No text on the clipboard"},
      {-400, "HTTP error 400:  Bad request"},
      {-404, "HTTP error 404:  Not found"},
      {-408, "HTTP error 408:  Request timeout"},
      {-503, "HTTP error 503:  Service unavailable"},
      {-418, "HTTP error 418"},
      {-599, "HTTP error 599"},
      {-600, "Error -600"},
      {-399, "Error -399"},
      {2, "The system cannot find the file specified."},
      {223, "The file size exceeds the limit allowed and cannot be saved."},
      {12029, "A connection with the server could not be established"},
      {12007, "The server name or address could not be resolved"},
      {12199, "Error 12199"},
      {99999, "Error 99999"},
  };
  char16_t buffer[kMessageCapacity];
  for (const Case& c : cases) {
    ASSERT_EQ(DescribeSourceError(buffer, c.code), 0);
    EXPECT_EQ(utf::ToUtf8(buffer), c.expected) << c.code;
  }
  EXPECT_EQ(DescribeSourceError(nullptr, 2), -1);
}

TEST_F(SourcesTest, ConsoleHandles) {
  EXPECT_FALSE(IsConsoleHandle(nullptr));
  win::Handle console =
      win::CreateFile(u"conout$", win::kGenericRead | win::kGenericWrite, 0, win::kOpenExisting, 0);
  EXPECT_TRUE(IsConsoleHandle(console));
  WriteFile(PathOf("plain.txt"), "x");
  win::Handle file = win::CreateFile(utf::FromUtf8(PathOf("plain.txt")).c_str(), win::kGenericRead,
                                     0, win::kOpenExisting, 0);
  EXPECT_FALSE(IsConsoleHandle(file));
  win::CloseHandle(file);
}

// ---- Opening and closing ----

TEST_F(SourcesTest, NullArgumentsLeaveTheRecordAlone) {
  SourceText untouched{};
  untouched.error = 77;
  untouched.size = 5;
  text = untouched;
  EXPECT_EQ(OpenSourceText(ReportErrors, &text, nullptr), -1);
  EXPECT_EQ(OpenSourceText(ReportErrors, &text, u""), -1);
  EXPECT_EQ(std::memcmp(&text, &untouched, sizeof text), 0);
  EXPECT_EQ(OpenSourceText(ReportErrors, nullptr, u"x"), -1);
  EXPECT_EQ(CloseSourceText(nullptr), -1);
  EXPECT_EQ(Err(), "");
}

TEST_F(SourcesTest, NamedFileIsMappedUnderItsFullPath) {
  WriteFile(PathOf("dark.txt"), "black #000000\r\n");
  std::string relative = std::filesystem::relative(PathOf("dark.txt")).string();
  ASSERT_EQ(Open(relative), 0);
  EXPECT_EQ(Text(text.name), PathOf("dark.txt"));
  EXPECT_EQ(Bytes(text), "black #000000\r\n");
  EXPECT_EQ(text.tempPath, nullptr);
  EXPECT_NE(text.file, nullptr);
  EXPECT_NE(text.mapping, nullptr);
  EXPECT_EQ(text.replacement, 0xFFFD);
  EXPECT_EQ(text.options, static_cast<uint32_t>(ReportErrors));
  EXPECT_EQ(text.ansiCodePage, 1252u);
  text.error = 9;
  EXPECT_EQ(CloseSourceText(&text), 0);
  ExpectEmpty(text, 9);
  EXPECT_EQ(CloseSourceText(&text), 0);  // twice is harmless
  EXPECT_TRUE(Exists(PathOf("dark.txt")));
  EXPECT_EQ(Err(), "");
}

TEST_F(SourcesTest, OpenedTextIsReadyToReadAfterItsMark) {
  struct Case {
    std::string bytes;
    int32_t encoding;
    uint32_t position;
  } cases[] = {
      {"black\r\n", Ansi, 0},
      {"\xEF\xBB\xBF"
       "black",
       Utf8, 3},
      {std::string("\xFF\xFEh\0i\0", 6), Utf16Le, 2},
      {"caf\xC3\xA9", Utf8, 0},
  };
  for (const Case& c : cases) {
    WriteFile(PathOf("text.txt"), c.bytes);
    ASSERT_EQ(Open(PathOf("text.txt")), 0);
    EXPECT_EQ(text.encoding, c.encoding) << c.bytes;
    EXPECT_EQ(text.position, c.position) << c.bytes;
    EXPECT_EQ(CloseSourceText(&text), 0);
  }
}

TEST_F(SourcesTest, NamedFileFailures) {
  WriteFile(PathOf("empty.txt"), "");
  WriteFile(PathOf("dark.txt"), "black #000000\r\n");
  std::filesystem::create_directory(PathOf("folder"));
  std::string dark = PathOf("dark.txt");
  std::string noMemory = "Tinctor plugin: Error opening \"" + dark +
                         "\" :\r\n   Not enough memory resources are available to process this "
                         "command.\r\n";
  struct Case {
    std::string name;
    std::optional<sim::Call> failingCall;  // with its error code 5
    int skip;
    int expected;
    std::string message;
  } cases[] = {
      {PathOf("empty.txt"), std::nullopt, 0, -100, ""},  // the caller reports an empty source
      {PathOf("missing.txt"), std::nullopt, 0, 2,
       "Tinctor plugin: Error opening \"" + PathOf("missing.txt") +
           "\" :\r\n   The system cannot find the file specified.\r\n"},
      {PathOf("folder"), std::nullopt, 0, 5,
       "Tinctor plugin: Error opening \"" + PathOf("folder") + "\" :\r\n   Access is denied.\r\n"},
      {dark, sim::Call::CreateFileMappingW, 0, 5,
       "Tinctor plugin: Error mapping file: Access is denied.\r\n"},
      {dark, sim::Call::MapViewOfFile, 0, 5,
       "Tinctor plugin: Error mapping view of file: Access is denied.\r\n"},
      // The copies of the name and of the full path: said, not a silent failure.
      {dark, sim::Call::HeapAlloc, 0, 8, noMemory},
      {dark, sim::Call::HeapAlloc, 1, 8, noMemory},
  };
  for (const Case& c : cases) {
    sim::TheWorld().failures.clear();
    if (c.failingCall) sim::TheWorld().failures[*c.failingCall] = {c.skip, 1, 5};
    ClearOutput();
    EXPECT_EQ(Open(c.name), c.expected)
        << c.name << " " << (c.failingCall ? sim::CallName(*c.failingCall) : "");
    ExpectEmpty(text, c.expected);
    EXPECT_EQ(Err(), c.message);
    // Without ReportErrors the same failure is silent.
    sim::TheWorld().failures.clear();
    if (c.failingCall) sim::TheWorld().failures[*c.failingCall] = {c.skip, 1, 5};
    ClearOutput();
    EXPECT_EQ(Open(c.name, 0), c.expected);
    EXPECT_EQ(Err(), "");
  }
  EXPECT_EQ(TempFiles().size(), 3u);  // no copy left behind
}

TEST_F(SourcesTest, NameWithWildcardsIsNeverAUrl) {
  // The host takes it for a URL, but a wildcard makes it a file name.
  EXPECT_EQ(Open("ftp://127.0.0.1/a?b"), 3);  // its directories do not exist
  EXPECT_NE(Err().find("Error opening \"" + std::filesystem::current_path().string() +
                       "/ftp:/127.0.0.1/a?b\" :\r\n"),
            std::string::npos)
      << Err();
}

// A file is refused by its size, before a byte of it is read or mapped:
// a sparse file of gigabytes takes neither the memory nor the time to scan.
TEST_F(SourcesTest, FilesBeyondTheLargestSourceAreRefusedBySize) {
  // Sparse: they take no room on disk.
  auto makeSparse = [&](const std::string& name, off_t size) {
    int fd = open(PathOf(name).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, size), 0);
    ASSERT_EQ(pwrite(fd, "z", 1, size - 1), 1);
    close(fd);
  };
  constexpr off_t kLargest = 16 * 1024 * 1024;
  EXPECT_EQ(win::LargestSourceSize(), uint64_t{kLargest});
  makeSparse("three.bin", off_t{3} << 30);
  makeSparse("over.bin", kLargest + 1);
  makeSparse("largest.bin", kLargest);

  for (const char* name : {"three.bin", "over.bin"}) {
    ClearOutput();
    sim::TheWorld().calls.clear();
    EXPECT_EQ(Open(PathOf(name)), 223) << name;
    ExpectEmpty(text, 223);
    EXPECT_EQ(Err(), "Tinctor plugin: File is way too big!\r\n") << name;
    const auto& calls = sim::TheWorld().calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), sim::Call::CreateFileMappingW), 0) << name;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), sim::Call::ReadFile), 0) << name;
  }

  ClearOutput();
  ASSERT_EQ(Open(PathOf("largest.bin")), 0);
  EXPECT_EQ(text.size, uint64_t{kLargest});
  EXPECT_EQ(text.data[0], 0);
  EXPECT_EQ(text.data[text.size - 1], 'z');
  EXPECT_EQ(CloseSourceText(&text), 0);
  EXPECT_EQ(Err(), "");
  EXPECT_EQ(TempFiles().size(), 3u);
}

// The system never lets a mapped file be cut short; the simulated world
// must not fault where the system would not. The bytes read are those the
// file had when it was opened.
TEST_F(SourcesTest, FileCutShortWhileItIsReadKeepsItsBytes) {
  std::string bytes;
  for (int i = 0; bytes.size() < 300000; ++i)
    bytes += "color " + std::to_string(i % 16) + " #123456\r\n";
  WriteFile(PathOf("shrinks.txt"), bytes);
  ASSERT_EQ(Open(PathOf("shrinks.txt")), 0);
  ASSERT_EQ(truncate(PathOf("shrinks.txt").c_str(), 100), 0);
  EXPECT_TRUE(Bytes(text) == bytes);  // every byte is read: no fault
  EXPECT_EQ(CloseSourceText(&text), 0);
}

TEST_F(SourcesTest, Clipboard) {
  sim::Clipboard& clipboard = sim::TheWorld().clipboard;
  clipboard.hasText = true;
  clipboard.text = u"black #000000\r\nw\u00e9";
  for (const char* name : {"clip:", "CLIP:", "Clip:"}) {
    ASSERT_EQ(Open(name), 0) << name;
    EXPECT_EQ(Text(text.name), name);
    EXPECT_EQ(text.size, clipboard.text.size() * 2);  // bytes, without the NUL
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text.data)), clipboard.text);
    EXPECT_EQ(text.encoding, Utf16Le);
    EXPECT_EQ(text.position, 0u);
    EXPECT_EQ(text.bomLength, 0u);
    EXPECT_EQ(text.file, nullptr);
    EXPECT_EQ(text.mapping, nullptr);
    EXPECT_EQ(text.tempPath, nullptr);
    EXPECT_FALSE(clipboard.open);
    EXPECT_EQ(clipboard.locks, 0);
    EXPECT_EQ(CloseSourceText(&text), 0);
  }
  EXPECT_EQ(Err(), "");
}

TEST_F(SourcesTest, ClipboardFailures) {
  struct Case {
    bool hasText;
    const char16_t* content;
    std::optional<sim::Call> failingCall;
    int skip;
    const char* message;
  } cases[] = {
      {false, u"", std::nullopt, 0, "No text on the clipboard"},
      {true, u"", std::nullopt, 0, "No text on the clipboard"},
      {true, u"x", sim::Call::OpenClipboard, 0, "Can\u2019t open the clipboard"},
      {true, u"x", sim::Call::GetClipboardData, 0, "No text on the clipboard"},
      {true, u"x", sim::Call::GlobalLock, 0, "Can\u2019t get clipboard text data address"},
      {true, u"x", sim::Call::HeapAlloc, 1, "Can\u2019t allocate buffer for clipboard data"},
  };
  for (const Case& c : cases) {
    sim::World& world = sim::TheWorld();
    world.failures.clear();
    if (c.failingCall) world.failures[*c.failingCall] = {c.skip, 1, 5};
    world.clipboard.hasText = c.hasText;
    world.clipboard.text = c.content;
    ClearOutput();
    EXPECT_EQ(Open("clip:"), ToInt(SourceResult::kNoClipboardText)) << c.message;
    ExpectEmpty(text, 0);  // the clipboard leaves no code
    EXPECT_EQ(Err(), std::string("Tinctor plugin: ") + c.message + "\r\n");
    EXPECT_FALSE(world.clipboard.open);
    EXPECT_EQ(world.clipboard.locks, 0);
  }
}

// A display of its own (Xvfb) with text on its clipboard (xclip), when both
// programs are installed.
TEST_F(SourcesTest, DesktopClipboard) {
  if (access("/usr/bin/Xvfb", X_OK) != 0 || access("/usr/bin/xclip", X_OK) != 0)
    GTEST_SKIP() << "needs Xvfb and xclip";
  int number[2];
  ASSERT_EQ(pipe(number), 0);
  pid_t server = fork();
  if (server == 0) {
    dup2(number[1], 3);
    execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", "3", "-nolisten", "tcp",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(number[1]);
  std::string display = ":";
  char c;
  while (read(number[0], &c, 1) == 1 && c != '\n') display += c;
  close(number[0]);
  std::string previous = getenv("DISPLAY") != nullptr ? getenv("DISPLAY") : "";
  setenv("DISPLAY", display.c_str(), 1);
  sim::TheWorld().clipboard.desktop = host::ReadDesktopClipboard;

  EXPECT_EQ(Open("clip:"), ToInt(SourceResult::kNoClipboardText));  // nothing copied yet
  EXPECT_EQ(Err(), "Tinctor plugin: No text on the clipboard\r\n");
  FILE* copy = popen("timeout 5 /usr/bin/xclip -selection clipboard -in", "w");
  ASSERT_NE(copy, nullptr);
  std::fputs("black #000000\nwei\u00df", copy);
  pclose(copy);
  // xclip hands the selection to a child of its own; on a busy machine that
  // child may not own it yet when the parent has ended.
  for (int tries = 0; tries < 50; ++tries) {
    if (std::system("timeout 2 /usr/bin/xclip -selection clipboard -o >/dev/null 2>&1") == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(Open("clip:"), 0);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text.data)),
            u"black #000000\nwei\u00df");
  CloseSourceText(&text);
  // The world's own clipboard comes first.
  sim::TheWorld().clipboard.hasText = true;
  sim::TheWorld().clipboard.text = u"own";
  ASSERT_EQ(Open("clip:"), 0);
  EXPECT_EQ(Bytes(text), std::string("o\0w\0n\0", 6));
  CloseSourceText(&text);

  kill(server, SIGTERM);  // xclip, serving the selection, ends with it
  Reap(server);
  if (previous.empty())
    unsetenv("DISPLAY");
  else
    setenv("DISPLAY", previous.c_str(), 1);
}

// ---- Standard input and the console ----

// Runs `body` in a child process whose standard input is `input`, and
// returns what the body returned there.
std::string InChild(int input, const std::function<std::string()>& body) {
  int report[2];
  if (pipe(report) != 0) return "no pipe";
  pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    dup2(input, 0);
    close(input);
    std::string result = body();
    (void)!write(report[1], result.data(), result.size());
    _exit(0);
  }
  close(report[1]);
  std::string result;
  char buffer[4096];
  ssize_t n;
  while ((n = read(report[0], buffer, sizeof buffer)) > 0) result.append(buffer, n);
  close(report[0]);
  Reap(pid);
  return result;
}

// Opens "-" and describes the outcome: result, bytes, where the copy was,
// whether the copy is gone and standard input still open after closing.
std::string OpenStandardInput(SourceText& text) {
  struct stat input {};
  fstat(0, &input);
  int result = OpenSourceText(ReportErrors, &text, u"-");
  std::string report = "result " + std::to_string(result) + "; bytes " + Bytes(text) + "; copy " +
                       Text(text.tempPath);
  std::string copy = text.tempPath != nullptr ? Text(text.tempPath) : "";
  CloseSourceText(&text);
  if (!copy.empty()) report += Exists(copy) ? "; copy kept" : "; copy deleted";
  struct stat after {};
  bool open = fstat(0, &after) == 0 && after.st_ino == input.st_ino && after.st_dev == input.st_dev;
  return report + "; input " + (open ? "open" : "closed");
}

std::string FirstConsoleLine() {
  const sim::Console& console = sim::TheWorld().console;
  std::u16string line;
  for (int x = 0; x < console.width; ++x) line += console.cells[x].ch;
  return utf::ToUtf8(line.substr(0, line.find_last_not_of(u' ') + 1));
}

TEST_F(SourcesTest, StandardInputFromAPipe) {
  struct Case {
    std::string input;
    std::string expected;
  } cases[] = {
      {"black #000000\n", "result 0; bytes black #000000\n; copy " + PathOf("Tinctor-1f3c.tmp") +
                              "; copy deleted; input closed"},
      {"", "result -100; bytes ; copy (null); input closed"},
  };
  for (const Case& c : cases) {
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    pid_t writer = fork();
    if (writer == 0) {
      close(input[0]);
      (void)!write(input[1], c.input.data(), c.input.size());
      _exit(0);
    }
    close(input[1]);
    std::string report = InChild(input[0], [&] {
      std::string opened = OpenStandardInput(text);
      return opened + "; console \"" + FirstConsoleLine() + "\"";
    });
    close(input[0]);
    Reap(writer);
    EXPECT_EQ(report, c.expected + "; console \"\"");
  }
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(SourcesTest, StandardInputFromADiskFileIsMappedDirectly) {
  WriteFile(PathOf("redirected.txt"), "red #ff0000\n");
  int input = open(PathOf("redirected.txt").c_str(), O_RDONLY);
  std::string report = InChild(input, [&] { return OpenStandardInput(text); });
  close(input);
  EXPECT_EQ(report, "result 0; bytes red #ff0000\n; copy (null); input closed");
  EXPECT_EQ(TempFiles(), std::vector<std::string>{"redirected.txt"});
}

// True once `ready` holds and the terminal's suspend key is off, that is,
// once the child waits for a line; false after five seconds.
bool WaitUntilReading(int terminal, const std::function<bool()>& ready) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    termios settings{};
    if (ready() && tcgetattr(terminal, &settings) == 0 && settings.c_cc[VSUSP] == _POSIX_VDISABLE)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Types each piece of `typed` into a terminal that is the standard input of
// a child reading "-": each once the child waits for a line, and each after
// the first only when the copy at `copy` holds all typed before it.
std::string ReadFromConsole(SourceText& text, const std::vector<std::string>& typed,
                            const std::string& copy) {
  int report[2];
  if (pipe(report) != 0) return "no pipe";
  int terminal = -1;
  pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid == 0) {
    close(report[0]);
    termios before{};
    tcgetattr(0, &before);
    std::string result = OpenStandardInput(text);
    termios after{};
    tcgetattr(0, &after);
    result += "; prompt \"" + FirstConsoleLine() + "\"";
    result += after.c_cc[VSUSP] == before.c_cc[VSUSP] ? "; suspend key back" : "; suspend key off";
    (void)!write(report[1], result.data(), result.size());
    _exit(0);
  }
  close(report[1]);
  std::string result, sent;
  for (const std::string& piece : typed) {
    if (!WaitUntilReading(terminal, [&] { return sent.empty() || ReadFile(copy) == sent; })) {
      result = "the child did not wait for a line after \"" + sent + "\"";
      break;
    }
    (void)!write(terminal, piece.data(), piece.size());
    sent += piece;
  }
  pollfd reading{report[0], POLLIN, 0};
  char buffer[4096];
  ssize_t n;
  while (result.empty() && poll(&reading, 1, 20000) == 1 &&
         (n = read(report[0], buffer, sizeof buffer)) > 0)
    result.append(buffer, static_cast<size_t>(n));
  close(report[0]);
  kill(pid, SIGKILL);  // only if it still waits: the test has failed then
  Reap(pid);
  close(terminal);
  return result;
}

TEST_F(SourcesTest, ConsoleInputEndsWithCtrlZOrTheEndOfInput) {
  std::string copy = PathOf("Tinctor-1f3c.tmp");
  std::string prompt = "; prompt \"Reading text from the console: (^Z ends)\"; suspend key back";
  struct Case {
    std::vector<std::string> typed;
    std::string expected;
  } cases[] = {
      {{"black #000000\nwhite\n\x1a\nnot read\n"},
       "result 0; bytes black #000000\nwhite\n; copy " + copy + "; copy deleted"},
      // Ctrl+Z inside a line is a character like any other.
      {{std::string("a\x1a") + "b\n\x1a\n"},
       std::string("result 0; bytes a\x1a") + "b\n; copy " + copy + "; copy deleted"},
      {{"red\n\x04"}, "result 0; bytes red\n; copy " + copy + "; copy deleted"},  // Ctrl+D
      // Ctrl+C ends the input as well, keeping the lines before it, and the
      // shell goes on.
      {{"red\n", "\x03"}, "result 0; bytes red\n; copy " + copy + "; copy deleted"},
      // Nothing typed at all is an empty source.
      {{"\x1a\n"}, "result -100; bytes ; copy (null)"},
      {{"\x03"}, "result -100; bytes ; copy (null)"},
  };
  for (bool wine : {false, true}) {
    // Wine's console hands over a line of Ctrl+Z as its bytes; it ends the
    // input all the same.
    sim::TheWorld().console.ctrlZAsText = wine;
    for (const Case& c : cases) {
      EXPECT_EQ(ReadFromConsole(text, c.typed, copy), c.expected + "; input open" + prompt)
          << (wine ? "as Wine's" : "as the system's");
      EXPECT_TRUE(TempFiles().empty());
    }
  }
}

// ---- Downloads ----

// An http and an ftp server on 127.0.0.1, for all download tests.
}  // namespace
