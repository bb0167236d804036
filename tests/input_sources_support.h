// What the tests of the input sources share: helpers that look at an opened
// text and the files around it, and the fixture that opens sources in a
// temporary directory of its own.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "input/input_sources.h"
#include "platform/sim/world.h"
#include "platform/utf.h"
#include "tests/test_support.h"

namespace source_tests {

inline std::string Bytes(const SourceText& text) {
  return std::string(reinterpret_cast<const char*>(text.data), text.size);
}

inline std::string Text(const char16_t* text) {
  return text == nullptr ? "(null)" : utf::ToUtf8(text);
}

inline bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

inline void Reap(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
}

// Everything but `error` is cleared: nothing of a failed open survives.
inline void ExpectEmpty(const SourceText& text, int32_t error) {
  SourceText expected{};
  expected.error = error;
  EXPECT_EQ(std::memcmp(&text, &expected, sizeof text), 0) << "record not cleared";
  EXPECT_EQ(text.error, error);
}

// A row of a failure table: the call that fails after `skip` calls that
// succeed, the open's result and the message said.
struct FailedStep {
  sim::Call failingCall;
  int skip;
  int expected;
  std::string message;
};

class SourcesTest : public testing_support::DirTest {
 protected:
  void SetUp() override {
    DirTest::SetUp();
    sim::TheWorld().environment[u"TMPDIR"] = utf::FromUtf8(dir);
    // The copy names below are spelled with this process number; each test
    // has a temporary directory of its own, so they cannot collide.
    sim::TheWorld().processId = 0x1f3c;
  }

  std::string PathOf(const std::string& name) const { return dir + "/" + name; }

  // The files in the temporary directory.
  std::vector<std::string> TempFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      names.push_back(entry.path().filename().string());
    return names;
  }

  int Open(const std::string& name, uint32_t options = ReportErrors) {
    return OpenSourceText(options, &text, utf::FromUtf8(name).c_str());
  }

  SourceText text{};
};

}  // namespace source_tests
