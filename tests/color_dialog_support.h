// The fixture of the tests that show @PICKCOLOR's color dialog in process,
// on the simulated windows: the function's, and those of the dialogs'
// owner, place and activation.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/pickcolor_function.h"
#include "host/dialog_user.h"
#include "host/host.h"
#include "platform/sim/world.h"
#include "platform/utf.h"
#include "tests/test_support.h"

namespace testing_support {

// The UI log's line that begins with `prefix`, or "" when there is none.
inline std::string LogLine(const std::vector<std::string>& log, const std::string& prefix) {
  for (const std::string& line : log)
    if (line.rfind(prefix, 0) == 0) return line;
  return "";
}

class ColorDialogTest : public testing_support::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ASSERT_EQ(InitializeModule(), 0);
    sim::TheWorld().answerDialog = host::AnswerFromScript;
    sim::TheWorld().answers[answers::Kind::kColor] = {"aqua"};
  }

  std::string Pick(const char16_t* argument) {
    std::u16string buffer = argument;
    buffer.resize(8192, 0);
    EXPECT_EQ(f_pickcolor(buffer.data()), 0);
    buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
    return utf::ToUtf8(buffer);
  }

  // The GUI's main window, answered to "HWND".
  uint64_t AddGui(bool visible) {
    host::State& state = host::TheState();
    state.gui = true;
    state.guiWindow = sim::AddWindow(u"Vantor GUI", u"VantorMainWindow", 0, visible);
    return state.guiWindow;
  }

  const std::vector<std::string>& Log() { return sim::TheWorld().uiLog; }
};

}  // namespace testing_support
