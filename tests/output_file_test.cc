/*
 * Tests the buffered output file: UTF-16 text is gathered in a buffer of kOutputTextCapacity units
 * and written out as UTF-8. Writes go to a work file next to the target, named after the target,
 * the process id in hex and a counter, and the target is replaced only by a close that succeeds.
 * The order is Open, Write, an optional Flush, then Close. The tests cover long texts, write
 * failures, failed opens, pipes, symbolic and hard links, kept modes and owners, failures while
 * placing the file, and work-file names already taken; failures are injected through the simulated
 * world's failure table.
 */
#include "files/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/system.h"
#include "platform/utf.h"
#include "tests/test_support.h"

namespace {

class OutputFileTest : public testing_support::DirTest {
 protected:
  // Counting the directory's entries shows whether a work file was left behind.
  size_t EntryCount() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++count;
    return count;
  }
  // Saves `text` as `name` in one go: opened, written whole, closed.
  void SaveWhole(const std::string& name, const char16_t* text) {
    OutputFile* out = OpenOutputFile(utf::FromUtf8(name).c_str());
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(WriteOutputText(out, text), 0);
    EXPECT_EQ(CloseOutputFile(out), 0);
  }
};

TEST_F(OutputFileTest, LongTextsGoOutInSlicesThatKeepPairsWhole) {
  // One code point written as a surrogate pair of two UTF-16 units.
  const std::u16string kPair = u"\U0001F3A8";
  // Puts `lead` single units, then whole pairs until `length` is reached, so the size may pass
  // `length` by one unit: pairsAfter(1, 8200) has 8201 units, and one pair sits in units 8191 and
  // 8192.
  auto pairsAfter = [&](size_t lead, size_t length) {
    std::u16string text(lead, u'a');
    while (text.size() < length) text += kPair;
    return text;
  };
  // The cases place text around 8192 units, the edge their names refer to; pairsAfter(0, 8200)
  // ends a pair at unit 8191, just before that edge.
  struct Case {
    const char* what;
    std::u16string buffered;  // written before
    std::u16string text;
  } cases[] = {
      {"just below the buffer", u"", std::u16string(8191, u'b')},
      {"fills the buffer", std::u16string(100, u'a'), std::u16string(8092, u'b')},
      {"one slice", u"", std::u16string(8192, u'b')},
      {"pair on the slice edge", u"", pairsAfter(1, 8200)},
      {"pair before the slice edge", u"", pairsAfter(0, 8200)},
      {"many slices, pairs on every edge", u"x", pairsAfter(1, 40001)},
      {"pair on the buffer edge", std::u16string(8190, u'a'), kPair},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = dir + "/out.txt";
    OutputFile* out = OpenOutputFile(utf::FromUtf8(path).c_str());
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(WriteOutputText(out, c.buffered.c_str()), 0);
    EXPECT_EQ(WriteOutputText(out, c.text.c_str()), 0);
    // After any write, the buffer holds less than its capacity: a full buffer goes out to the file
    // and is not kept.
    EXPECT_LT(out->count, kOutputTextCapacity);
    EXPECT_EQ(CloseOutputFile(out), 0);
    // The file matches the UTF-8 of the whole text only if no pair was split between two slices.
    EXPECT_EQ(testing_support::ReadFile(path), utf::ToUtf8(c.buffered + c.text));
  }
}

TEST_F(OutputFileTest, TheTargetAppearsOnlyWhenClosed) {
  std::string path = dir + "/out.txt";
  testing_support::WriteFile(path, "old");
  OutputFile* out = OpenOutputFile(utf::FromUtf8(path).c_str());
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(WriteOutputText(out, u"new"), 0);
  // A flush writes to the work file only; the target keeps its old text until the close.
  ASSERT_EQ(FlushOutputFile(out), 0);
  EXPECT_EQ(testing_support::ReadFile(path), "old");
  EXPECT_EQ(CloseOutputFile(out), 0);
  EXPECT_EQ(testing_support::ReadFile(path), "new");
  // A single entry shows that the work file became the target.
  EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(OutputFileTest, AFailedWriteDiscardsTheNewFile) {
  // Even when the retry at closing succeeds, a file with a hole in it must
  // not replace the old one.
  std::string path = dir + "/out.txt";
  testing_support::WriteFile(path, "old");
  OutputFile* out = OpenOutputFile(utf::FromUtf8(path).c_str());
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(WriteOutputText(out, u"first"), 0);
  // The simulated write fails with 112, the code that Flush and later Close are expected to
  // return.
  sim::TheWorld().failures[sim::Call::WriteFile] = sim::Failure{0, 1, 112};
  EXPECT_EQ(FlushOutputFile(out), 112);
  // The text that failed to go out stays counted in the buffer.
  EXPECT_EQ(out->count, 5u);  // the text stays
  EXPECT_EQ(CloseOutputFile(out), 112);
  EXPECT_EQ(testing_support::ReadFile(path), "old");
  // The target keeps its old text, and the work file is gone.
  EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(OutputFileTest, OpeningFailures) {
  // Null and empty paths set last error 13, a directory sets 5, and a missing parent directory
  // sets 3.
  EXPECT_EQ(OpenOutputFile(nullptr), nullptr);
  EXPECT_EQ(win::GetLastError(), 13u);
  EXPECT_EQ(OpenOutputFile(u""), nullptr);
  EXPECT_EQ(win::GetLastError(), 13u);
  EXPECT_EQ(OpenOutputFile(utf::FromUtf8(dir).c_str()), nullptr);
  EXPECT_EQ(win::GetLastError(), 5u);
  EXPECT_EQ(OpenOutputFile(utf::FromUtf8(dir + "/no/such").c_str()), nullptr);
  EXPECT_EQ(win::GetLastError(), 3u);
  // No failed open leaves a file behind.
  EXPECT_EQ(EntryCount(), 0u);

  // Each call gives -1 for a null handle.
  EXPECT_EQ(WriteOutputText(nullptr, u"x"), -1);
  EXPECT_EQ(FlushOutputFile(nullptr), -1);
  EXPECT_EQ(CloseOutputFile(nullptr), -1);
}

TEST_F(OutputFileTest, APipeIsWrittenWhereItStands) {
  // A pipe (like a device) cannot be replaced by a file: its reader gets the
  // text and the pipe stays.
  std::string path = dir + "/pipe";
  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
  // Opening a FIFO for reading without O_NONBLOCK would wait for a writer; the later fcntl makes
  // the reads block again, so read returns 0 only once the writer has closed.
  int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  fcntl(reader, F_SETFL, 0);
  ASSERT_NO_FATAL_FAILURE(SaveWhole(path, u"through the pipe"));
  std::string received;
  char buffer[256];
  for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;)
    received.append(buffer, static_cast<size_t>(n));
  close(reader);
  EXPECT_EQ(received, "through the pipe");
  EXPECT_TRUE(std::filesystem::is_fifo(path));
  // The FIFO is still the only entry: it was written through, not replaced, and no work file
  // remains.
  EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(OutputFileTest, ALinkKeepsLeadingToTheSavedFile) {
  std::filesystem::create_directory(dir + "/real");
  testing_support::WriteFile(dir + "/real/theme.ini", "old");
  // The link's target is relative to the link's own directory.
  std::filesystem::create_symlink("real/theme.ini", dir + "/link.ini");
  ASSERT_NO_FATAL_FAILURE(SaveWhole(dir + "/link.ini", u"new"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "/link.ini"));
  EXPECT_EQ(testing_support::ReadFile(dir + "/real/theme.ini"), "new");
  // Neither directory holds a leftover work file, and the link still leads to real/theme.ini.
  EXPECT_EQ(EntryCount(), 2u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir + "/real"), {}), 1);
}

// A save replaces a file without widening who may read it: the new file
// takes the old one's mode, owner and group.
TEST_F(OutputFileTest, ASaveKeepsTheModeAndOwnersOfTheFileItReplaces) {
  std::string path = dir + "/private.ini";
  for (mode_t mode : {0600, 0640, 0664, 0705}) {
    testing_support::WriteFile(path, "old");
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    ASSERT_NO_FATAL_FAILURE(SaveWhole(path, u"new"));
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type.
    EXPECT_EQ(after.st_mode & 07777, mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(testing_support::ReadFile(path), "new");
    EXPECT_EQ(EntryCount(), 1u);
  }
}

// A file with other hard links stays one file under all its names: the new
// text, complete beside it first, is written into it.
TEST_F(OutputFileTest, AHardLinkedFileIsWrittenInPlace) {
  std::string path = dir + "/theme.ini";
  std::string other = dir + "/other.ini";
  testing_support::WriteFile(path, "old text");
  ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  ASSERT_NO_FATAL_FAILURE(SaveWhole(path, u"new"));
  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  // The same inode and two links show that the new text was written into the existing file, not
  // renamed over it.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(after.st_mode & 07777, 0600u);
  EXPECT_EQ(testing_support::ReadFile(path), "new");
  EXPECT_EQ(testing_support::ReadFile(other), "new");
  EXPECT_EQ(EntryCount(), 2u);
}

// Failures while the new file takes its place. Until the old file is
// touched it stays as it was and the new one goes; once writing into a
// linked file has begun, the complete new text stays beside it.
TEST_F(OutputFileTest, FailuresWhilePlacingTheNewFile) {
  std::string path = dir + "/theme.ini";
  char work[64];
  // Builds the work file's name the same way the saved file's name is expected to be formed:
  // target name, process id as four hex digits, "-0", ".tmp".
  std::snprintf(work, sizeof work, "/theme.ini.%04x-0.tmp", win::GetCurrentProcessId());
  struct Case {
    sim::Call failingCall;
    bool linked;
    int32_t expected;
    std::string target;
    std::string workFile;  // "" when it must be gone
  } cases[] = {
      {sim::Call::ReplaceFileW, false, 5, "old text", ""},
      {sim::Call::CreateFileW, true, 5, "old text", ""},
      {sim::Call::WriteFile, true, 112, "", "new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(sim::CallName(c.failingCall));
    std::filesystem::remove(dir + "/other.ini");
    std::filesystem::remove(path);
    testing_support::WriteFile(path, "old text");
    if (c.linked) {
      ASSERT_EQ(link(path.c_str(), (dir + "/other.ini").c_str()), 0);
    }
    OutputFile* out = OpenOutputFile(utf::FromUtf8(path).c_str());
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(WriteOutputText(out, u"new"), 0);
    // Flushing first puts the text in the work file, so the injected failure can only hit the
    // placing step done by Close.
    ASSERT_EQ(FlushOutputFile(out), 0);
    // Clearing the table first makes only the chosen call fail.
    sim::TheWorld().failures.clear();
    sim::TheWorld().failures[c.failingCall] =
        sim::Failure{0, 1, static_cast<win::Dword>(c.expected)};
    EXPECT_EQ(CloseOutputFile(out), c.expected);
    sim::TheWorld().failures.clear();
    EXPECT_EQ(testing_support::ReadFile(path), c.target);
    if (c.workFile.empty()) {
      EXPECT_FALSE(std::filesystem::exists(dir + work));
    } else {
      EXPECT_EQ(testing_support::ReadFile(dir + work), c.workFile);
      std::filesystem::remove(dir + work);
    }
  }
}

TEST_F(OutputFileTest, WorkFileNamesInUseAreSkipped) {
  std::string path = dir + "/out.txt";
  char taken[64];
  std::snprintf(taken, sizeof taken, "/out.txt.%04x-0.tmp", win::GetCurrentProcessId());
  // The work file with counter 0 already exists, so the save must use another name and leave this
  // file alone.
  testing_support::WriteFile(dir + taken, "someone else's");
  ASSERT_NO_FATAL_FAILURE(SaveWhole(path, u"mine"));
  EXPECT_EQ(testing_support::ReadFile(path), "mine");
  EXPECT_EQ(testing_support::ReadFile(dir + taken), "someone else's");
}

}  // namespace
