#include "input/pipe_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "input/input_sources.h"
#include "platform/files.h"
#include "platform/sim/world.h"
#include "platform/utf.h"
#include "tests/input_sources_support.h"
#include "tests/test_support.h"

namespace {

using namespace source_tests;
using testing_support::ReadFile;
using testing_support::WriteFile;

// Pipes and devices, which have no file times, are read from a copy.
class PipeCopyTest : public SourcesTest {};

// Starts a process that writes `bytes` into the named pipe at `path` and ends;
// with `endless`, it writes them again and again until the reader goes.
pid_t StartFifoWriter(const std::string& path, const std::string& bytes, bool endless = false) {
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);
    int fd = open(path.c_str(), O_WRONLY);
    do {
      size_t done = 0;
      while (fd >= 0 && done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) _exit(0);
        done += static_cast<size_t>(n);
      }
    } while (endless);
    _exit(0);
  }
  return pid;
}

TEST_F(PipeCopyTest, NamedPipeIsCopiedToATemporaryFile) {
  std::string fifo = PathOf("colors.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string big(1 << 20, 'x');
  for (size_t i = 0; i < big.size(); i += 97) big[i] = static_cast<char>('a' + i % 26);
  for (const std::string& bytes : {std::string("black #000000\n"), big}) {
    pid_t writer = StartFifoWriter(fifo, bytes);
    ASSERT_EQ(Open(fifo), 0);
    Reap(writer);
    EXPECT_EQ(Bytes(text), bytes);
    EXPECT_EQ(Text(text.name), fifo);
    EXPECT_EQ(Text(text.tempPath), PathOf("Tinctor-1f3c.tmp"));
    EXPECT_EQ(ReadFile(PathOf("Tinctor-1f3c.tmp")), bytes);
    EXPECT_EQ(CloseSourceText(&text), 0);
    EXPECT_FALSE(Exists(PathOf("Tinctor-1f3c.tmp")));
  }
  // An empty pipe is an empty source, and leaves no copy.
  pid_t writer = StartFifoWriter(fifo, "");
  EXPECT_EQ(Open(fifo), -100);
  Reap(writer);
  ExpectEmpty(text, -100);
  EXPECT_EQ(Open("/dev/null"), -100);  // a device is copied too
  EXPECT_EQ(TempFiles(), std::vector<std::string>{"colors.fifo"});
  EXPECT_EQ(Err(), "");
}

// Devices without end are cut off at the largest source, at its default too,
// and their copy goes.
TEST_F(PipeCopyTest, EndlessDevicesStopAtTheLargestSource) {
  for (const char* device : {"/dev/zero", "/dev/urandom"}) {
    ClearOutput();
    EXPECT_EQ(Open(device), 223) << device;
    ExpectEmpty(text, 223);
    EXPECT_EQ(Err(), "Tinctor plugin: File is way too big!\r\n") << device;
    EXPECT_TRUE(TempFiles().empty()) << device;
  }
}

// A named pipe that no writer opens does not keep the open waiting for ever:
// after the deadline it fails with a clear message and leaves no copy.
TEST_F(PipeCopyTest, NamedPipeWithoutWriterFailsAtTheDeadline) {
  sim::TheWorld().sourceDeadlineMs = 200;
  std::string fifo = PathOf("nobody.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(Open(fifo), 233);
  ExpectEmpty(text, 233);
  EXPECT_EQ(Err(), "Tinctor plugin: Error opening \"" + fifo +
                       "\" :\r\n   No process is on the other end of the pipe.\r\n");
  EXPECT_EQ(TempFiles(), std::vector<std::string>{"nobody.fifo"});
}

// A pipe or device that sends more than the largest source is not copied
// further: the copy is deleted, and the message is that of a file too big.
// An endless one therefore ends too.
TEST_F(PipeCopyTest, CopyStopsAtTheLargestSource) {
  sim::TheWorld().largestSource = 20000;
  std::string fifo = PathOf("colors.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* what;
    std::string bytes;
    bool endless;
    int expected;
  } cases[] = {
      {"exactly the largest", std::string(20000, 'x'), false, 0},
      {"one byte more", std::string(20001, 'x'), false, 223},
      {"endless", "color 0 #000000\n", true, 223},
  };
  for (const Case& c : cases) {
    ClearOutput();
    pid_t writer = StartFifoWriter(fifo, c.bytes, c.endless);
    EXPECT_EQ(Open(fifo), c.expected) << c.what;
    if (c.expected == 0) {
      EXPECT_EQ(text.size, 20000u);
      CloseSourceText(&text);
      EXPECT_EQ(Err(), "");
    } else {
      ExpectEmpty(text, c.expected);
      EXPECT_EQ(Err(), "Tinctor plugin: File is way too big!\r\n") << c.what;
    }
    Reap(writer);
    EXPECT_EQ(TempFiles(), std::vector<std::string>{"colors.fifo"}) << c.what;
  }
  // A device without end is a source without end.
  ClearOutput();
  EXPECT_EQ(Open("/dev/zero"), 223);
  EXPECT_EQ(Err(), "Tinctor plugin: File is way too big!\r\n");
  // A named file larger than the limit is refused the same way.
  WriteFile(PathOf("large.txt"), std::string(20001, 'x'));
  ClearOutput();
  EXPECT_EQ(Open(PathOf("large.txt")), 223);
  EXPECT_EQ(Err(), "Tinctor plugin: File is way too big!\r\n");
  EXPECT_EQ(TempFiles().size(), 2u);
}

TEST_F(PipeCopyTest, CopyNeverFollowsOrTruncatesWhatHasItsName) {
  std::string fifo = PathOf("colors.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string copyName = PathOf("Tinctor-1f3c.tmp");
  std::string victim = PathOf("victim.txt");
  WriteFile(victim, "precious");
  struct Case {
    const char* what;
    std::function<void()> plant;
  } cases[] = {
      {"a file", [&] { WriteFile(copyName, "someone else's"); }},
      {"a link", [&] { ASSERT_EQ(symlink(victim.c_str(), copyName.c_str()), 0); }},
      {"a dangling link",
       [&] { ASSERT_EQ(symlink(PathOf("nothing").c_str(), copyName.c_str()), 0); }},
  };
  for (const Case& c : cases) {
    c.plant();
    pid_t writer = StartFifoWriter(fifo, "white #ffffff\n");
    ASSERT_EQ(Open(fifo), 0) << c.what;
    Reap(writer);
    EXPECT_EQ(Bytes(text), "white #ffffff\n");
    // The copy went to a fresh unique name instead.
    std::string used = Text(text.tempPath);
    EXPECT_EQ(used.rfind(PathOf("MMF"), 0), 0u) << used;
    EXPECT_EQ(CloseSourceText(&text), 0);
    EXPECT_FALSE(Exists(used));
    EXPECT_TRUE(Exists(copyName));
    EXPECT_EQ(ReadFile(victim), "precious") << c.what;
    EXPECT_FALSE(Exists(PathOf("nothing"))) << c.what;
    std::filesystem::remove(copyName);
  }
  EXPECT_EQ(Err(), "");
}

TEST_F(PipeCopyTest, CopyFailures) {
  std::string fifo = PathOf("colors.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string copyName = PathOf("Tinctor-1f3c.tmp");
  const FailedStep cases[] = {
      {sim::Call::HeapAlloc, 2, 8, "Tinctor plugin: Can\u2019t allocate buffer for copy\n"},
      {sim::Call::CreateFileW, 1, 5, "Tinctor plugin: Can\u2019t create temp file for pipe copy\n"},
      {sim::Call::GetTempPathW, 0, 5,
       "Tinctor plugin: Can\u2019t create temp file for pipe copy\n"},
      {sim::Call::WriteFile, 0, 112,
       "Tinctor plugin: Error writing temp file \"" + copyName +
           "\" :\r\n   There is not enough space on the disk.\r\n"},
  };
  for (const FailedStep& c : cases) {
    sim::TheWorld().failures.clear();
    sim::TheWorld().failures[c.failingCall] = {c.skip, 1, static_cast<win::Dword>(c.expected)};
    ClearOutput();
    pid_t writer = StartFifoWriter(fifo, "white #ffffff\n");
    EXPECT_EQ(Open(fifo), c.expected) << sim::CallName(c.failingCall);
    Reap(writer);
    ExpectEmpty(text, c.expected);
    EXPECT_EQ(Err(), c.message);
    EXPECT_EQ(TempFiles(), std::vector<std::string>{"colors.fifo"});
  }
}

}  // namespace
