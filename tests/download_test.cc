/*
 * Tests downloading a URL into a temporary file as the first step of opening a source. A
 * suite-wide fixture starts local HTTP and FTP test servers over a temporary FTP root. Each test
 * fetches through the source open and compares either the bytes or the result code with its
 * messages. Failures are injected through the simulated world's failure table, and its call log
 * shows which calls ran. After every case, no temporary file may remain.
 */
#include "input/download.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/paths.h"
#include "input/input_sources.h"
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
using testing_support::StartTestServers;
using testing_support::TestServers;
using testing_support::WriteFile;

class DownloadTest : public SourcesTest {
 protected:
  // The servers start once per suite. big.txt holds 24577 bytes, one more than the 3 * 8192 limit
  // set in BodyStopsAtTheLargestSourceOrTheFirstFailedWrite, so its FTP size alone is over the
  // limit.
  static void SetUpTestSuite() {
    ftpRoot = new std::string(MakeTempDir());
    WriteFile(*ftpRoot + "/colors.txt", "blue #0000ff\r\n");
    WriteFile(*ftpRoot + "/empty.txt", "");
    WriteFile(*ftpRoot + "/big.txt", std::string(24577, 'x'));
    TestServers servers;
    ASSERT_TRUE(StartTestServers(*ftpRoot, servers));
    serverPid = servers.pid;
    httpPort = servers.http;
    ftpPort = servers.ftp;
  }

  static void TearDownTestSuite() {
    // serverPid stays -1 when setup stopped before the servers ran; otherwise the server is killed
    // and reaped so no child outlives the suite.
    if (serverPid > 0) {
      kill(serverPid, SIGTERM);
      Reap(serverPid);
    }
    RemoveTree(*ftpRoot);
    delete ftpRoot;
  }

  void SetUp() override {
    SourcesTest::SetUp();
    // Keeps the local servers reached directly even when the environment names a proxy; only
    // ProxyComesFromTheEnvironment sets one, for a host outside this list.
    setenv("no_proxy", "127.0.0.1,localhost", 1);
  }

  static std::string Http(const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(httpPort) + path;
  }
  static std::string Ftp(const std::string& path) {
    return "ftp://127.0.0.1:" + std::to_string(ftpPort) + path;
  }

  // The download's bytes, or its result code and messages.
  std::string Fetch(const std::string& url) {
    ClearOutput();
    int result = Open(url);
    // A failed open gives "code messages", for example "-404 Tinctor plugin: Error fetching ...";
    // an empty body gives "-100 " with no message at all.
    if (result != 0) return std::to_string(result) + " " + Err();
    std::string outcome = Bytes(text);
    EXPECT_EQ(Text(text.name), url);
    std::string temporary = Text(text.tempPath);
    // A successful open must leave a temporary file under the MMF path, and closing the text must
    // delete it.
    EXPECT_EQ(temporary.rfind(PathOf("MMF"), 0), 0u) << temporary;
    EXPECT_TRUE(Exists(temporary));
    CloseSourceText(&text);
    EXPECT_FALSE(Exists(temporary));
    return outcome;
  }

  static inline std::string* ftpRoot = nullptr;
  static inline pid_t serverPid = -1;
  static inline int httpPort = 0;
  static inline int ftpPort = 0;
};

TEST_F(DownloadTest, AnswersAndFailures) {
  auto fetching = [](const std::string& url, const std::string& text) {
    return "Tinctor plugin: Error fetching \"" + url + "\" :\r\n   " + text + "\r\n";
  };
  std::string refused = "http://127.0.0.1:1/colors.txt";
  struct Case {
    std::string url;
    std::string expected;
  } cases[] = {
      {Http("/colors.txt"), "black #000000\r\nwhite #ffffff\r\n"},
      {Http("/colors.txt?dark=1"), "black #000000\r\nwhite #ffffff\r\n"},
      {Http("/redirect"), "black #000000\r\nwhite #ffffff\r\n"},
      {Http("/agent"), "Tinctor v0.87.4"},
      {Ftp("/colors.txt"), "blue #0000ff\r\n"},
      {Http("/status/404"), "-404 " + fetching(Http("/status/404"), "HTTP error 404:  Not found")},
      {Http("/status/500"),
       "-500 " + fetching(Http("/status/500"), "HTTP error 500:  Internal error")},
      {Http("/status/418"), "-418 " + fetching(Http("/status/418"), "HTTP error 418")},
      {Http("/empty"), "-100 "},
      {Ftp("/empty.txt"), "-100 "},
      {refused,
       "12029 " + fetching(refused, "A connection with the server could not be established")},
      {Ftp("/missing.txt"),
       "12003 " + fetching(Ftp("/missing.txt"),
                           "An extended error was returned from the server. This is typically a "
                           "string or buffer containing a verbose error message. Call "
                           "InternetGetLastResponseInfo to retrieve the error text.")},
      {Http("/cut"),
       "12030 " +
           fetching(Http("/cut"), "The connection with the server was terminated abnormally")},
      {"http://[::1/x", "12005 " + fetching("http://[::1/x", "The URL is invalid.")},
      {"gopher://127.0.0.1/x", "-2 " + fetching("gopher://127.0.0.1/x", "Error -2")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Fetch(c.url), c.expected) << c.url;
    // After any failure, the text record must also be left empty, carrying that error.
    if (text.error != 0) ExpectEmpty(text, text.error);
    EXPECT_TRUE(TempFiles().empty()) << c.url;
  }
}

// The download itself succeeds; a later step of the open fails, and the
// downloaded file goes with the record.
TEST_F(DownloadTest, FailuresAfterTheDownloadLeaveNoFile) {
  std::string url = Http("/colors.txt");
  // A skip of 1 lets the download's own call through, so the failure falls on the later open.
  // Mapping failures have a skip of 0 because the download makes no such call.
  const FailedStep cases[] = {
      {sim::Call::CreateFileW, 1, 5,
       "Tinctor plugin: Error opening \"" + url + "\" :\r\n   Access is denied.\r\n"},
      // The copy of the downloaded file's path: said, not a silent failure.
      {sim::Call::HeapAlloc, 1, 8,
       "Tinctor plugin: Error opening \"" + url +
           "\" :\r\n   Not enough memory resources are available to process this command.\r\n"},
      {sim::Call::CreateFileMappingW, 0, 5,
       "Tinctor plugin: Error mapping file: Access is denied.\r\n"},
      {sim::Call::MapViewOfFile, 0, 5,
       "Tinctor plugin: Error mapping view of file: Access is denied.\r\n"},
  };
  for (const FailedStep& c : cases) {
    sim::TheWorld().failures.clear();
    // The first number is how many calls succeed first, and the last is the error code, here 5,
    // access denied.
    sim::TheWorld().failures[c.failingCall] = {c.skip, 1, 5};
    EXPECT_EQ(Fetch(url), std::to_string(c.expected) + " " + c.message)
        << sim::CallName(c.failingCall);
    ExpectEmpty(text, c.expected);
    EXPECT_TRUE(TempFiles().empty()) << sim::CallName(c.failingCall);
  }
}

TEST_F(DownloadTest, LargeBodyArrivesWhole) {
  std::string block;
  // 3 MiB made of 12288 runs of the byte values 0 to 255, so NUL, CR and LF must all arrive
  // unaltered. EXPECT_TRUE keeps a mismatch from printing both bodies.
  for (int i = 0; i < 256; ++i) block += static_cast<char>(i);
  std::string expected;
  for (int i = 0; i < 3 * 1024 * 1024 / 256; ++i) expected += block;
  EXPECT_TRUE(Fetch(Http("/big/" + std::to_string(expected.size()))) == expected);
}

// A body larger than the largest source is cut off and deleted, and an
// endless one ends; so does a download whose write fails, at once.
TEST_F(DownloadTest, BodyStopsAtTheLargestSourceOrTheFirstFailedWrite) {
  sim::World& world = sim::TheWorld();
  world.largestSource = 3 * 8192;
  // 24576 bytes is exactly the limit and passes; one byte more gives 223.
  EXPECT_EQ(Fetch(Http("/big/24576")).size(), 24576u);
  EXPECT_EQ(Fetch(Http("/big/24577")), "223 Tinctor plugin: File is way too big!\r\n");
  EXPECT_EQ(Fetch(Http("/endless")), "223 Tinctor plugin: File is way too big!\r\n");
  // An ftp server gives the file's size first: nothing of it is read.
  world.calls.clear();
  EXPECT_EQ(Fetch(Ftp("/big.txt")), "223 Tinctor plugin: File is way too big!\r\n");
  // No InternetReadFile call at all shows the FTP size was checked before the body was read.
  EXPECT_EQ(std::count(world.calls.begin(), world.calls.end(), sim::Call::InternetReadFile), 0);
  EXPECT_TRUE(TempFiles().empty());

  world.largestSource = win::kLargestSourceSize;
  // Three writes succeed and the fourth fails with 112, which DownloadToTempFile returns
  // unchanged.
  world.failures[sim::Call::WriteFile] = {3, 1, 112};
  char16_t path[kPathCapacity];
  std::u16string endless = utf::FromUtf8(Http("/endless"));
  EXPECT_EQ(DownloadToTempFile(endless.c_str(), path), 112);
  EXPECT_TRUE(TempFiles().empty());
  // The transfer ended at the failed write: no call after it read on.
  std::vector<sim::Call>& calls = world.calls;
  // The search starts from the end, so it finds the failed write; any read after it would mean the
  // transfer went on.
  auto failed = std::find(calls.rbegin(), calls.rend(), sim::Call::WriteFile);
  ASSERT_NE(failed, calls.rend());
  EXPECT_EQ(std::count(calls.rbegin(), failed, sim::Call::InternetReadFile), 0);
}

// A declared length beyond the largest source is refused before a byte of
// the body is read, whatever the body would be.
TEST_F(DownloadTest, DeclaredLengthBeyondTheLargestSourceIsRefusedUpFront) {
  // 10737418240 does not fit in 32 bits, while 16777217 does; both must be refused from the
  // declared length alone.
  for (const char* declared : {"10737418240", "16777217"}) {
    sim::TheWorld().calls.clear();
    EXPECT_EQ(Fetch(Http(std::string("/declared/") + declared)),
              "223 Tinctor plugin: File is way too big!\r\n")
        << declared;
    const auto& calls = sim::TheWorld().calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), sim::Call::InternetReadFile), 0) << declared;
    EXPECT_TRUE(TempFiles().empty()) << declared;
  }
}

// A body that trickles in is never silent long enough for the stall
// time-out; the deadline ends it, with the same message.
TEST_F(DownloadTest, TrickleEndsAtTheDeadline) {
  // The trickle keeps the stall time-out from firing, so only this 1500 ms overall deadline can
  // end it, giving 12002.
  sim::TheWorld().sourceDeadlineMs = 1500;
  EXPECT_EQ(Fetch(Http("/trickle")), "12002 Tinctor plugin: Error fetching \"" + Http("/trickle") +
                                         "\" :\r\n   The operation timed out\r\n");
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(DownloadTest, SilentServerTimesOut) {
  // A one-second receive time-out ends a server that never answers, with the same 12002 as the
  // deadline.
  sim::TheWorld().internetReceiveTimeoutSeconds = 1;
  EXPECT_EQ(Fetch(Http("/silent")), "12002 Tinctor plugin: Error fetching \"" + Http("/silent") +
                                        "\" :\r\n   The operation timed out\r\n");
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(DownloadTest, ProxyComesFromTheEnvironment) {
  // The proxy is the local HTTP server, which answers "proxied" and the full URL it was asked for.
  // It is unset right after the fetch so later tests go direct.
  setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(httpPort)).c_str(), 1);
  std::string fetched = Fetch("http://colors.example/dark.txt");
  unsetenv("http_proxy");
  EXPECT_EQ(fetched, "proxied http://colors.example/dark.txt");
}

TEST_F(DownloadTest, FailedTransferStepsLeaveNoFile) {
  char16_t path[kPathCapacity];
  std::u16string url = utf::FromUtf8(Http("/colors.txt"));
  struct Case {
    sim::Call failingCall;
    int skip;
    // Failures during the transfer, in reading or writing, wait 50 simulated ms before deleting;
    // earlier failures delete at once.
    win::Dword clockAdvance;  // the pause before deleting after a failed transfer
  } cases[] = {
      {sim::Call::InternetOpenW, 0, 0}, {sim::Call::InternetOpenUrlW, 0, 0},
      {sim::Call::CreateFileW, 0, 0},   {sim::Call::InternetReadFile, 0, 50},
      {sim::Call::WriteFile, 0, 50},    {sim::Call::GetTempFileNameW, 0, 0},
  };
  for (const Case& c : cases) {
    sim::World& world = sim::TheWorld();
    world.failures.clear();
    world.failures[c.failingCall] = {c.skip, 1, 5};
    uint64_t before = world.clockMs;
    // Each injected failure's code, 5, is what DownloadToTempFile returns.
    EXPECT_EQ(DownloadToTempFile(url.c_str(), path), 5) << sim::CallName(c.failingCall);
    EXPECT_EQ(world.clockMs - before, c.clockAdvance) << sim::CallName(c.failingCall);
    EXPECT_TRUE(TempFiles().empty()) << sim::CallName(c.failingCall);
  }
  sim::TheWorld().failures.clear();
  // A null or empty URL, or a null path buffer, gives -1 before anything runs; a file URL gives
  // -2, like the gopher case.
  EXPECT_EQ(DownloadToTempFile(nullptr, path), -1);
  EXPECT_EQ(DownloadToTempFile(u"", path), -1);
  EXPECT_EQ(DownloadToTempFile(url.c_str(), nullptr), -1);
  EXPECT_EQ(DownloadToTempFile(u"file:///etc/passwd", path), -2);
}

}  // namespace
