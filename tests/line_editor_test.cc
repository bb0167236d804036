// The prompt's line editor: editing keys, the history, file name completion.
#include "host/line_editor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "platform/utf.h"
#include "tests/test_support.h"

namespace {

using host::EditKey;
using host::EditResult;
using host::LineEditor;

// Types `keys` into `editor`: characters as themselves, keys as <NAME>.
// Returns the result of the last key.
EditResult Type(LineEditor& editor, const std::string& keys) {
  // A bracketed name missing from this table is typed as plain characters, '<' included.
  static const std::map<std::string, EditKey> names = {
      {"Left", EditKey::kLeft},       {"Right", EditKey::kRight},   {"Home", EditKey::kHome},
      {"End", EditKey::kEnd},         {"Del", EditKey::kDelete},    {"BS", EditKey::kBackspace},
      {"Up", EditKey::kUp},           {"Down", EditKey::kDown},     {"C-k", EditKey::kKillToEnd},
      {"C-u", EditKey::kKillToStart}, {"C-w", EditKey::kKillWord},  {"Enter", EditKey::kEnter},
      {"C-c", EditKey::kInterrupt},   {"C-d", EditKey::kEndOfFile}, {"Tab", EditKey::kTab},
  };
  EditResult result = EditResult::kEditing;
  // UTF-16 makes é and ☺ one unit each, so each arrives as a single character key.
  std::u16string text = utf::FromUtf8(keys);
  for (size_t i = 0; i < text.size(); ++i) {
    size_t close = text.find(u'>', i);
    // A '<' with no later '>' falls through to be typed as itself.
    if (text[i] == u'<' && close != std::u16string::npos) {
      auto it = names.find(utf::ToUtf8(text.substr(i + 1, close - i - 1)));
      if (it != names.end()) {
        result = editor.Press(it->second);
        i = close;
        continue;
      }
    }
    result = editor.Press(EditKey::kCharacter, text[i]);
  }
  // Only the final key's result is returned, and earlier ones are dropped.
  return result;
}

// The line as "text|" with "|" at the cursor.
std::string Shown(const LineEditor& editor) {
  std::u16string text = editor.Text();
  // Cursor() indexes UTF-16 units of Text(), so the bar lands between characters.
  text.insert(editor.Cursor(), 1, u'|');
  return utf::ToUtf8(text);
}

// Ctrl-D on a non-empty line deletes the character under the cursor: in "ab" with the cursor
// before b, it leaves "a|". Ctrl-W also removes the blanks before the word it kills.
TEST(LineEditorTest, EditingKeys) {
  const struct {
    const char* keys;
    const char* line;
  } cases[] = {
      {"echo hi", "echo hi|"},
      {"ech hi<Left><Left><Left>o", "echo| hi"},
      {"echo hi<Home>x<End>y", "xecho hiy|"},
      {"echo hi<Home><Del><Del>", "|ho hi"},
      {"echo hi<Left><BS>", "echo |i"},
      {"<BS><Del><Left><Right>", "|"},
      {"echo hi<Home><Right><Right><C-k>", "ec|"},
      {"echo hi<Left><Left><C-u>", "|hi"},
      {"echo héllo ☺", "echo héllo ☺|"},
      {"ab<Left><C-d>", "a|"},
      {"echo one two  <C-w>", "echo one |"},
      {"echo one two<Left><Left><C-w>", "echo one |wo"},
      {"echo\t\x01x", "echox|"},  // control characters are not typed in
  };
  for (const auto& test : cases) {
    LineEditor editor;
    editor.Start();
    EXPECT_EQ(Type(editor, test.keys), EditResult::kEditing) << test.keys;
    EXPECT_EQ(Shown(editor), test.line) << test.keys;
  }
}

TEST(LineEditorTest, HistoryUpAndDownKeepsTheLineBeingTyped) {
  LineEditor editor;
  // Start comes before each line, and each Enter must accept it.
  for (const char* line : {"one", "two", "two", "", "three"}) {
    editor.Start();
    ASSERT_EQ(Type(editor, std::string(line) + "<Enter>"), EditResult::kAccepted);
  }
  // Empty lines and a line typed twice in a row are kept once.
  EXPECT_EQ(editor.History(), (std::vector<std::u16string>{u"one", u"two", u"three"}));
  const struct {
    const char* keys;
    const char* line;
  } cases[] = {
      {"<Up>", "three|"},
      {"<Up><Up><Up><Up>", "one|"},
      {"new<Up><Up><Down>", "three|"},
      {"new<Up><Down>", "new|"},
      {"<Down>", "|"},
      {"<Up><Up>x<Enter>", "twox|"},
  };
  for (const auto& test : cases) {
    editor.Start();
    Type(editor, test.keys);
    EXPECT_EQ(Shown(editor), test.line) << test.keys;
  }
  // An edited recalled line is added to the end, and the original "two" remains.
  EXPECT_EQ(editor.History().back(), u"twox");
}

TEST(LineEditorTest, CtrlCDropsTheLineAndCtrlDEndsOnlyAnEmptyOne) {
  LineEditor editor;
  editor.Start();
  // Ctrl-C drops the line and stores nothing in the history.
  EXPECT_EQ(Type(editor, "echo hi<C-c>"), EditResult::kDropped);
  EXPECT_TRUE(editor.History().empty());
  editor.Start();
  EXPECT_EQ(Shown(editor), "|");
  EXPECT_EQ(Type(editor, "x<C-d>"), EditResult::kEditing);
  // Ctrl-D ends input only once Backspace has emptied the line.
  EXPECT_EQ(Type(editor, "<BS><C-d>"), EditResult::kEnded);
}

// Builds a small tree in a temporary directory and moves into it, because completion reads names
// relative to the current directory. TearDown moves back before removing the tree.
class CompletionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::MakeTempDir();
    mkdir((dir_ + "/b").c_str(), 0755);
    for (const char* name : {"alpha.ini", "alphabet.txt", "my scheme.txt", ".hidden", "b/c.ini"})
      testing_support::WriteFile(dir_ + "/" + name, "");
    mkdir((dir_ + "/b/dd").c_str(), 0755);
    // getcwd returns the buffer it filled, or null on failure.
    ASSERT_EQ(getcwd(before_, sizeof before_), before_);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(before_), 0);
    testing_support::RemoveTree(dir_);
  }
  std::string dir_;
  char before_[4096];
};

// The first Tab extends to the shared prefix "alpha". A second Tab that adds nothing lists the
// matches instead. A single file gets a trailing space, a directory gets a separator, and a name
// with a blank is quoted. Hidden names show only when the typed part starts with '.'.
TEST_F(CompletionTest, CompletesNamesAsFarAsTheyAgree) {
  const struct {
    const char* keys;
    const char* line;
    const char* matches;  // listed by a Tab that completes nothing
  } cases[] = {
      {"ziruroz /R:al<Tab>", "ziruroz /R:alpha|", ""},
      {"ziruroz /R:al<Tab><Tab>", "ziruroz /R:alpha|", "alpha.ini alphabet.txt"},
      {"ziruroz /R:alpha.<Tab>", "ziruroz /R:alpha.ini |", ""},
      {"ziruroz /S=alphab<Tab>", "ziruroz /S=alphabet.txt |", ""},
      // Outside quotes "\\" separates, which the module never reads as an
      // option; inside them "/" stays.
      {"type b<Tab>", "type b\\|", ""},
      {"type b/<Tab>", "type b/|", "c.ini dd/"},
      {"type b/c<Tab>", "type b\\c.ini |", ""},
      {"type b\\d<Tab>", "type b\\dd\\|", ""},
      {"type \"b/d<Tab>", "type \"b/dd/|", ""},
      {"type my<Tab>", "type \"my scheme.txt\"|", ""},
      {"type \"my s<Tab>", "type \"my scheme.txt\"|", ""},
      {"type \"my s\"<Left><Tab>", "type \"my scheme.txt\"|", ""},
      {"type .h<Tab>", "type .hidden |", ""},
      {"type zz<Tab>", "type zz|", ""},
      {"<Tab>", "|", "alpha.ini alphabet.txt b/ my scheme.txt"},
  };
  for (const auto& test : cases) {
    LineEditor editor;
    editor.Start();
    EditResult result = Type(editor, test.keys);
    EXPECT_EQ(Shown(editor), test.line) << test.keys;
    std::string listed;
    for (const std::u16string& name : editor.Matches())
      listed += (listed.empty() ? "" : " ") + utf::ToUtf8(name);
    EXPECT_EQ(listed, test.matches) << test.keys;
    // The result is kListed exactly when matches were listed.
    EXPECT_EQ(result, *test.matches ? EditResult::kListed : EditResult::kEditing) << test.keys;
  }
}

}  // namespace
