// The simulated world as one object: a fresh one forgets everything a test
// set up, keeps what the process still holds open, and a dialog or key read
// that finds no answer left is reported.
#include "platform/sim/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/registry.h"
#include "platform/sim/handles.h"
#include "platform/utf.h"
#include "platform/window.h"
#include "tests/test_support.h"

namespace {

using testing_support::UnansweredNotes;

class SimWorldTest : public testing_support::DirTest {};

constexpr char16_t kKey[] = u"Software\\OrlenPlugins\\Tinctor";

TEST_F(SimWorldTest, AFreshWorldForgetsWhatATestSetUp) {
  const win::DialogTemplate* dialog = win::kModuleDialogs[0];
  int anything = 0;
  win::Module module = &anything;  // a module is known by an address inside it
  sim::AddModuleDialogs(module, &dialog, 1);
  sim::SetRegistryValue(kKey, u"SFI dialog", win::kRegDword, std::string(4, '\0'));
  win::Handle key = nullptr;
  ASSERT_EQ(win::RegOpenKeyEx(win::CurrentUserKey(), kKey, 0, win::kKeyRead, &key), 0);
  const std::string log = dir + "/ui.log";
  sim::SetLogFile(log);
  sim::LogUi("before");
  sim::TheWorld().answers[answers::Kind::kColor] = {"red"};

  sim::Reset();
  sim::LogUi("after");
  EXPECT_EQ(sim::FindModuleDialog(module, dialog->resourceId), nullptr);
  win::Handle reopened = nullptr;
  EXPECT_EQ(win::RegOpenKeyEx(win::CurrentUserKey(), kKey, 0, win::kKeyRead, &reopened), 2);
  // The key of the former world is no handle of this one.
  EXPECT_EQ(win::RegCloseKey(key), 6);
  EXPECT_EQ(testing_support::ReadFile(log), "before\n");
  EXPECT_TRUE(sim::TheWorld().answers.empty());
  EXPECT_EQ(sim::TheWorld().uiLog, std::vector<std::string>{"after"});
}

TEST_F(SimWorldTest, HandlesStillOpenOutliveTheWorldAndNumbersAreNeverReused) {
  const std::u16string path = utf::FromUtf8(dir + "/open.txt");
  win::Handle file = win::CreateFile(path.c_str(), win::kGenericWrite, 0, win::kCreateAlways, 0);
  ASSERT_NE(file, win::InvalidHandle());
  const size_t open = sim::OpenHandleCount();
  sim::Reset();
  EXPECT_EQ(sim::OpenHandleCount(), open);
  EXPECT_NE(sim::FindHandle(sim::ConsoleHandle()), nullptr);
  win::Handle next = win::CreateFile(path.c_str(), win::kGenericRead, 0, win::kOpenExisting, 0);
  ASSERT_NE(next, win::InvalidHandle());
  EXPECT_NE(next, file);
  EXPECT_EQ(win::CloseHandle(file), 1);
  EXPECT_EQ(win::CloseHandle(next), 1);
  EXPECT_EQ(sim::OpenHandleCount(), open - 1);
}

TEST_F(SimWorldTest, WhatGoesUnansweredIsNamed) {
  UnansweredNotes unanswered;
  // Nobody in front of the box, no answer in the queue, no key left.
  EXPECT_EQ(win::MessageBox(nullptr, u"text", u"Nobody", win::kMbYesNo), win::kIdCancel);
  std::string answer;
  EXPECT_FALSE(sim::TakeAnswer(answers::Kind::kOpen, answer, "\"Open\""));
  EXPECT_EQ(win::ReadKey(), 27);
  EXPECT_EQ(unanswered.what, (std::vector<std::string>{"\"Nobody\"", "\"Open\"", "key"}));
  // Answers given are taken without a note.
  sim::TheWorld().answers[answers::Kind::kOpen] = {"x.ini"};
  EXPECT_TRUE(sim::TakeAnswer(answers::Kind::kOpen, answer, "\"Open\""));
  EXPECT_EQ(answer, "x.ini");
  EXPECT_EQ(unanswered.what.size(), 3u);
}

TEST_F(SimWorldTest, TheTestsStayStrictAcrossAFreshWorld) {
  ASSERT_TRUE(sim::TheWorld().unanswered);
  sim::Reset();
  EXPECT_TRUE(sim::TheWorld().unanswered);
}

}  // namespace
