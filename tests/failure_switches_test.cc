// Every failure switch of the simulated world fires: its call succeeds
// without it and fails with it, reporting the error the switch gives.
#include "platform/sim/failure_switches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/sim/world.h"
#include "platform/system.h"
#include "platform/utf.h"
#include "tests/test_support.h"

namespace {

using testing_support::RunVantor;

class FailureSwitchesTest : public testing_support::DirTest {
 protected:
  static void SetUpTestSuite() {
    root = new std::string(testing_support::MakeTempDir());
    testing_support::WriteFile(*root + "/probe.txt", "probe");
    ASSERT_TRUE(testing_support::StartTestServers(*root, servers));
  }

  static void TearDownTestSuite() {
    testing_support::StopTestServers(servers);
    testing_support::RemoveTree(*root);
    delete root;
  }

  void SetUp() override {
    DirTest::SetUp();
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    setup.directory = utf::FromUtf8(dir);
    setup.url =
        utf::FromUtf8("http://127.0.0.1:" + std::to_string(servers.http) + "/files/probe.txt");
    setup.ftpUrl = utf::FromUtf8("ftp://127.0.0.1:" + std::to_string(servers.ftp) + "/probe.txt");
  }

  sim::ProbeSetup setup;
  static inline std::string* root = nullptr;
  static inline testing_support::TestServers servers;
};

TEST_F(FailureSwitchesTest, EverySwitchFires) {
  for (const sim::FailureSwitch& entry : sim::FailureSwitches()) {
    SCOPED_TRACE(entry.name);
    sim::Reset();
    EXPECT_TRUE(sim::RunProbe(entry, setup)) << "the call fails without its switch";
    sim::Reset();
    sim::TheWorld().failures[entry.name] = sim::Failure{0, -1, 1234};
    EXPECT_FALSE(sim::RunProbe(entry, setup)) << "the call succeeds with its switch";
    EXPECT_GT(sim::TheWorld().failures[entry.name].fired, 0);
    EXPECT_EQ(win::GetLastError(), 1234u);
  }
  sim::Reset();
}

TEST_F(FailureSwitchesTest, NamesAreSortedAndUnique) {
  auto switches = sim::FailureSwitches();
  EXPECT_TRUE(std::is_sorted(switches.begin(), switches.end(), [](const auto& a, const auto& b) {
    return std::string(a.name) < b.name;
  }));
  EXPECT_EQ(std::adjacent_find(
                switches.begin(), switches.end(),
                [](const auto& a, const auto& b) { return std::string(a.name) == b.name; }),
            switches.end());
}

// A misspelt or unknown name would be a switch that never fires: refused.
TEST(FailureOptionTest, UnknownCallsAreRefusedWithTheList) {
  for (const char* name : {"CreatFileW", "GetFullPathName", "LoadLibrary", "createfilew"}) {
    testing_support::RunResult run = RunVantor({"--fail", name, "-c", "echo loaded"});
    EXPECT_EQ(run.status, 2) << name;
    EXPECT_EQ(run.out, "") << name;
    EXPECT_EQ(run.err.rfind(std::string("vantor: --fail: \"") + name +
                                "\" is no call that can be made to fail; these are:\n  " +
                                sim::FailureSwitches().front().name + ", ",
                            0),
              0u)
        << run.err;
    for (const sim::FailureSwitch& entry : sim::FailureSwitches())
      EXPECT_NE(run.err.find(std::string(" ") + entry.name +
                             (entry.name == sim::FailureSwitches().back().name ? "\n" : ",")),
                std::string::npos)
          << entry.name;
  }
  testing_support::RunResult known =
      RunVantor({"--no-transient", "--fail", "GetParent:0:1=6", "-c", "echo ok"});
  EXPECT_EQ(known.status, 0);
  EXPECT_EQ(known.out, "Tinctor v0.87.4 loaded.\r\nok\r\n");
}

}  // namespace
