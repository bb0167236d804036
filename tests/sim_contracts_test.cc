// Simulated calls answer as the system's calls do where the module relies
// on it: the environment is the world's own, a short buffer gets the size
// it needs, and the device name NUL is the null device.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "platform/sim/handles.h"
#include "platform/sim/world.h"
#include "platform/system.h"
#include "platform/utf.h"
#include "platform/window.h"
#include "tests/test_support.h"

namespace {

using testing_support::RunVantor;

class SimContractsTest : public testing_support::DirTest {};

TEST_F(SimContractsTest, TheEnvironmentIsTheWorldsOwn) {
  setenv("TINCTOR_REAL_VARIABLE", "real", 1);
  char16_t value[16] = u"untouched";
  EXPECT_EQ(win::GetEnvironmentVariable(u"TINCTOR_REAL_VARIABLE", value, 16), 0u);
  EXPECT_EQ(win::GetLastError(), 203u);
  unsetenv("TINCTOR_REAL_VARIABLE");

  sim::TheWorld().environment[u"GREETING"] = u"hello";
  EXPECT_EQ(win::GetEnvironmentVariable(u"GREETING", value, 16), 5u);
  EXPECT_EQ(std::u16string(value), u"hello");
  EXPECT_EQ(win::GetEnvironmentVariable(u"GREETING", value, 5), 6u);  // the size it needs
  // Names in any case, as on the system: one variable, whatever case it is
  // given or asked in.
  EXPECT_EQ(win::GetEnvironmentVariable(u"Greeting", value, 16), 5u);
  EXPECT_EQ(std::u16string(value), u"hello");
  sim::TheWorld().environment[u"greeting"] = u"hi";
  EXPECT_EQ(sim::TheWorld().environment.size(), 1u);
  EXPECT_EQ(win::GetEnvironmentVariable(u"GREETING", value, 16), 2u);
  EXPECT_EQ(std::u16string(value), u"hi");
  EXPECT_EQ(win::GetEnvironmentVariable(u"GREETINGS", value, 16), 0u);
  EXPECT_EQ(win::GetEnvironmentVariable(u"GREET", value, 16), 0u);
}

TEST_F(SimContractsTest, TheShellSeesOnlyTheVariablesItWasGiven) {
  setenv("WT_SESSION", "from-the-real-terminal", 1);
  testing_support::RunResult pseudo = RunVantor(
      {"--no-transient", "--pseudo-console", "--set", "tinctorvt=0", "-c", "echo %WT_SESSION%."});
  EXPECT_EQ(pseudo.err, "Pseudoconsoles are not supported!\r\nTinctor plugin not loaded.\r\n");
  EXPECT_EQ(pseudo.out, ".\r\n");
  unsetenv("WT_SESSION");

  testing_support::RunResult terminal =
      RunVantor({"--no-transient", "--pseudo-console", "--set", "tinctorvt=0", "--env",
                 "WT_SESSION=1", "-c", "echo %WT_SESSION%."});
  EXPECT_EQ(terminal.err, "Windows Terminal is not supported!\r\nTinctor plugin not loaded.\r\n");
  EXPECT_EQ(terminal.out, "1.\r\n");

  testing_support::RunResult given = RunVantor({"--env", "A=x=y", "-c", "echo %A%"});
  EXPECT_EQ(given.out, "x=y\r\n");
}

TEST_F(SimContractsTest, FullPathNameAnswersAShortBufferWithTheSizeItNeeds) {
  std::u16string full = utf::FromUtf8(dir + "/name.txt");
  auto length = static_cast<win::Dword>(full.size());
  char16_t buffer[4096];
  EXPECT_EQ(win::GetFullPathName(full.c_str(), nullptr, 0), length + 1);
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  EXPECT_EQ(win::GetFullPathName(full.c_str(), buffer, length), length + 1);
  EXPECT_EQ(buffer[0], u'#');  // left alone
  EXPECT_EQ(win::GetFullPathName(full.c_str(), buffer, length + 1), length);
  EXPECT_EQ(std::u16string(buffer), full);
  EXPECT_EQ(win::GetFullPathName(u"", buffer, 4096), 0u);
  EXPECT_EQ(win::GetLastError(), static_cast<win::Dword>(win::kErrorInvalidName));
}

// Names of ASCII and names beyond it take different ways to the same rules.
TEST_F(SimContractsTest, FullPathNameDropsDotsAndDoubledSeparatorsInEveryName) {
  const struct {
    const char16_t* name;
    const char16_t* full;
  } cases[] = {
      {u"/a/b/c.txt", u"/a/b/c.txt"},
      {u"/a//b/./c.txt", u"/a/b/c.txt"},
      {u"\\a\\b\\..\\c.txt", u"/a/c.txt"},
      {u"/a/b/../../../c", u"/c"},
      {u"/a/b/", u"/a/b/"},
      {u"/a/b/.", u"/a/b"},
      {u"/a/./", u"/a/"},
      {u"/.x/..y/.../z..", u"/.x/..y/.../z.."},
      {u"/", u"/"},
      {u"//", u"/"},
      {u"/..", u"/"},
      {u"/a/..", u"/"},
      {u"/a/../", u"/"},
      {u"/.", u"/"},
      {u"/a/b/..", u"/a"},
      {u"/a/.b/..c/", u"/a/.b/..c/"},
      {u"/a\\b", u"/a/b"},
      {u"/a/\u00e9/../b/.", u"/a/b"},
      {u"/\u00e9t\u00e9//x/../y", u"/\u00e9t\u00e9/y"},
      {u"\\\u00e9t\u00e9\\.\\y\\", u"/\u00e9t\u00e9/y/"},
  };
  for (const auto& c : cases) {
    char16_t buffer[4096];
    const win::Dword length = win::GetFullPathName(c.name, buffer, 4096);
    EXPECT_EQ(std::u16string(buffer, length), c.full) << utf::ToUtf8(c.name);
    // A buffer with room for the full name only, less than the name given.
    const auto full = static_cast<win::Dword>(std::u16string_view(c.full).size());
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(win::GetFullPathName(c.name, buffer, full + 1), full) << utf::ToUtf8(c.name);
    EXPECT_EQ(std::u16string(buffer), c.full) << utf::ToUtf8(c.name);
    EXPECT_EQ(win::GetFullPathName(c.name, buffer, full), full + 1) << utf::ToUtf8(c.name);
  }
}

// A relative name goes on from the working directory, whose names may hold
// a "\\" of their own on Linux: it separates in the name given only.
TEST_F(SimContractsTest, FullPathNameOfARelativeName) {
  std::string inside = dir + "/back\\slash";
  ASSERT_EQ(mkdir(inside.c_str(), 0755), 0);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(inside.c_str()), 0);
  char16_t buffer[4096];
  const win::Dword length = win::GetFullPathName(u"a\\..\\b\\c.txt", buffer, 4096);
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(utf::ToUtf8(std::u16string(buffer, length)), inside + "/b/c.txt");
}

// Where a writer may change a file while a handle of it is open, its size
// is asked anew; where none may (read only, no FILE_SHARE_WRITE), it is what
// the open found, as it must still be.
TEST_F(SimContractsTest, FileSizeAsItIsWhenAsked) {
  const std::string path = dir + "/grows.txt";
  const std::u16string name = utf::FromUtf8(path);
  testing_support::WriteFile(path, "abc");
  auto sizeOf = [](win::Handle file) {
    win::FileInformation information{};
    EXPECT_TRUE(win::GetFileInformationByHandle(file, &information));
    EXPECT_NE(
        information.ftLastWriteTime.dwLowDateTime | information.ftLastWriteTime.dwHighDateTime, 0u);
    return uint64_t{information.nFileSizeHigh} << 32 | information.nFileSizeLow;
  };
  // The whole file mapped, as its bytes are now: `size` of them.
  auto mapped = [](win::Handle file, size_t size) {
    win::Handle mapping = win::CreateFileMapping(file, win::kPageReadOnly, 0, 0);
    EXPECT_NE(mapping, nullptr);
    if (mapping == nullptr) return std::string();
    const void* view = win::MapViewOfFile(mapping, win::kFileMapRead, 0, 0, size);
    win::CloseHandle(mapping);
    EXPECT_NE(view, nullptr);
    if (view == nullptr) return std::string();
    std::string bytes(static_cast<const char*>(view), size);
    win::UnmapViewOfFile(view);
    return bytes;
  };

  win::Handle alone =
      win::CreateFile(name.c_str(), win::kGenericRead, win::kFileShareRead, win::kOpenExisting, 0);
  ASSERT_TRUE(win::IsUsableHandle(alone));
  EXPECT_EQ(sizeOf(alone), 3u);
  EXPECT_EQ(mapped(alone, 3), "abc");
  win::CloseHandle(alone);

  win::Handle shared =
      win::CreateFile(name.c_str(), win::kGenericRead, win::kFileShareRead | win::kFileShareWrite,
                      win::kOpenExisting, 0);
  ASSERT_TRUE(win::IsUsableHandle(shared));
  EXPECT_EQ(sizeOf(shared), 3u);
  testing_support::WriteFile(path, "abcdefg");  // another program writes
  EXPECT_EQ(sizeOf(shared), 7u);
  EXPECT_EQ(mapped(shared, 7), "abcdefg");
  win::CloseHandle(shared);

  win::Handle writer = win::CreateFile(name.c_str(), win::kGenericRead | win::kGenericWrite,
                                       win::kFileShareRead, win::kOpenExisting, 0);
  ASSERT_TRUE(win::IsUsableHandle(writer));
  EXPECT_EQ(win::SetFilePointer(writer, 0, nullptr, win::kFileEnd), 7u);
  win::Dword written = 0;
  EXPECT_TRUE(win::WriteFile(writer, "hi", 2, &written));
  EXPECT_EQ(sizeOf(writer), 9u);
  EXPECT_EQ(mapped(writer, 9), "abcdefghi");
  win::CloseHandle(writer);

  // A writer opened beside a handle that reads only (which the system would
  // refuse), and a handle that reads only opened beside a writer: both ask.
  win::Handle reader =
      win::CreateFile(name.c_str(), win::kGenericRead, win::kFileShareRead, win::kOpenExisting, 0);
  EXPECT_EQ(sizeOf(reader), 9u);
  win::Handle appender =
      win::CreateFile(name.c_str(), win::kGenericRead | win::kGenericWrite,
                      win::kFileShareRead | win::kFileShareWrite, win::kOpenExisting, 0);
  ASSERT_TRUE(win::IsUsableHandle(appender));
  EXPECT_EQ(win::SetFilePointer(appender, 0, nullptr, win::kFileEnd), 9u);
  EXPECT_TRUE(win::WriteFile(appender, "j", 1, &written));
  EXPECT_EQ(sizeOf(reader), 10u);
  EXPECT_EQ(mapped(reader, 10), "abcdefghij");
  win::Handle late =
      win::CreateFile(name.c_str(), win::kGenericRead, win::kFileShareRead, win::kOpenExisting, 0);
  EXPECT_TRUE(win::WriteFile(appender, "k", 1, &written));
  EXPECT_EQ(sizeOf(late), 11u);
  for (win::Handle handle : {reader, appender, late}) win::CloseHandle(handle);
}

// A view outlives its mapping and its file's handle, as on the system; the
// files mapped after it, of fewer, as many or more bytes, never show
// through it, and each view shows its own file.
TEST_F(SimContractsTest, AViewKeepsItsBytesWhileOtherFilesAreMapped) {
  auto mapWhole = [this](const std::string& leaf, const std::string& bytes) {
    const std::string path = dir + "/" + leaf;
    testing_support::WriteFile(path, bytes);
    const std::u16string name = utf::FromUtf8(path);
    win::Handle file = win::CreateFile(name.c_str(), win::kGenericRead, win::kFileShareRead,
                                       win::kOpenExisting, 0);
    EXPECT_TRUE(win::IsUsableHandle(file));
    win::Handle mapping = win::CreateFileMapping(file, win::kPageReadOnly, 0, 0);
    EXPECT_NE(mapping, nullptr);
    const void* view = win::MapViewOfFile(mapping, win::kFileMapRead, 0, 0, 0);
    EXPECT_NE(view, nullptr);
    win::CloseHandle(mapping);
    win::CloseHandle(file);
    return static_cast<const char*>(view);
  };
  const size_t handlesBefore = sim::OpenHandleCount();
  const size_t viewsBefore = sim::OpenViewCount();
  const char* first = mapWhole("first.txt", "first file");
  const char* second = mapWhole("second.txt", "2nd");
  EXPECT_EQ(std::string(first, 10), "first file");
  EXPECT_EQ(std::string(second, 3), "2nd");
  win::UnmapViewOfFile(second);
  const char* third = mapWhole("third.txt", "the third, longer");
  const char* fourth = mapWhole("fourth.txt", "4th");
  EXPECT_EQ(std::string(first, 10), "first file");
  EXPECT_EQ(std::string(third, 17), "the third, longer");
  EXPECT_EQ(std::string(fourth, 3), "4th");
  for (const char* view : {first, third, fourth}) EXPECT_TRUE(win::UnmapViewOfFile(view));
  const char* fifth = mapWhole("fifth.txt", "fifth");
  EXPECT_EQ(std::string(fifth, 5), "fifth");
  EXPECT_TRUE(win::UnmapViewOfFile(fifth));
  EXPECT_EQ(sim::OpenHandleCount(), handlesBefore);
  EXPECT_EQ(sim::OpenViewCount(), viewsBefore);
}

TEST_F(SimContractsTest, ModuleFileNameSaysWhenItWasCut) {
  char16_t whole[4096];
  win::Dword length = win::GetModuleFileName(nullptr, whole, 4096);
  ASSERT_GT(length, 4u);
  char16_t cut[4];
  EXPECT_EQ(win::GetModuleFileName(nullptr, cut, 4), 4u);
  EXPECT_EQ(win::GetLastError(), 122u);
  EXPECT_EQ(std::u16string(cut), std::u16string(whole, 3));
}

TEST_F(SimContractsTest, AWindowIsVisibleOnlyWhenEverythingAboveItIs) {
  uint64_t main = sim::AddWindow(u"main", u"Main");
  uint64_t tab = sim::AddWindow(u"tab", u"Tab", main);
  uint64_t view = sim::AddWindow(u"view", u"View", tab);
  EXPECT_TRUE(win::IsWindowVisible(win::WindowFromNumber(view)));
  sim::TheWorld().windows[main].visible = false;
  EXPECT_FALSE(win::IsWindowVisible(win::WindowFromNumber(view)));
  EXPECT_FALSE(win::IsWindowVisible(win::WindowFromNumber(tab)));
  sim::TheWorld().windows[main].visible = true;
  sim::TheWorld().windows[main].minimized = true;
  EXPECT_TRUE(win::IsWindowVisible(win::WindowFromNumber(view)));
  sim::TheWorld().windows[view].parent = view;  // a GUI that names itself
  EXPECT_TRUE(win::IsWindowVisible(win::WindowFromNumber(view)));
}

TEST_F(SimContractsTest, AMessageLongerThanTheBufferIsNone) {
  char16_t text[64];
  EXPECT_EQ(win::FormatSystemMessage(2, text, 64, false), 44u);  // with its line end
  EXPECT_EQ(win::FormatSystemMessage(2, text, 44, false), 0u);
  EXPECT_EQ(win::GetLastError(), 122u);
  EXPECT_EQ(text[0], 0);
}

// A name opens the file it names whether it is ASCII or not, and wherever
// in it a character beyond ASCII or a "\\" (a separator) stands.
TEST_F(SimContractsTest, NamesOpenTheirFilesWhateverTheirCharacters) {
  ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0755), 0);
  const char* leaves[] = {
      "plain.txt",
      "\u00e9.txt",
      "abcdefgh\u00e9.txt",
      "abcdefghijklmn\u00e9",
      "abcdefghijklmnopq\u20ac",
      "abc\u00e9defghijklmnopqrs",
  };
  int number = 0;
  for (const char* leaf : leaves) {
    for (const char* separator : {"/", "\\"}) {
      const std::string contents = "file " + std::to_string(++number);
      testing_support::WriteFile(dir + "/sub/" + leaf, contents);
      const std::u16string name = utf::FromUtf8(dir + separator + "sub" + separator + leaf);
      win::Handle file = win::CreateFile(name.c_str(), win::kGenericRead, win::kFileShareRead,
                                         win::kOpenExisting, 0);
      ASSERT_TRUE(win::IsUsableHandle(file)) << leaf << separator;
      char bytes[64] = {};
      win::Dword read = 0;
      EXPECT_TRUE(win::ReadFile(file, bytes, sizeof bytes, &read));
      EXPECT_EQ(std::string(bytes, read), contents) << leaf << separator;
      win::CloseHandle(file);
    }
  }
}

TEST_F(SimContractsTest, TheDeviceNameNulIsTheNullDevice) {
  struct Case {
    std::u16string name;
    bool device;
  } cases[] = {
      {u"nul", true},      {u"NUL", true},   {u"Nul", true},
      {u"dir/nul", true},  {u"c:nul", true}, {u"\\\\.\\NUL", true},
      {u"nul.txt", false}, {u"null", false}, {u"anul", false},
  };
  for (const Case& c : cases) {
    char16_t buffer[4096];
    ASSERT_NE(win::GetFullPathName(c.name.c_str(), buffer, 4096), 0u);
    std::u16string full = buffer;
    EXPECT_EQ(full.rfind(u"\\\\.\\", 0) == 0, c.device) << utf::ToUtf8(c.name);
  }
  char16_t buffer[16];
  win::GetFullPathName(u"sub/NuL", buffer, 16);
  EXPECT_EQ(std::u16string(buffer), u"\\\\.\\NuL");

  win::Handle null = win::CreateFile(u"\\\\.\\nul", win::kGenericWrite, 0, win::kCreateNew, 0);
  ASSERT_TRUE(win::IsUsableHandle(null));
  win::Dword written = 0;
  EXPECT_TRUE(win::WriteFile(null, "gone", 4, &written));
  EXPECT_EQ(written, 4u);
  win::CloseHandle(null);
}

// Saving to NUL writes nothing anywhere; reading it finds an empty file.
TEST_F(SimContractsTest, SavingToNulWritesNoFile) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  testing_support::RunResult saved = RunVantor({"-c", "ziruroz /D /Q /S:nul"});
  testing_support::RunResult upper = RunVantor({"-c", "ziruroz /D /SI:NUL"});
  testing_support::RunResult read = RunVantor({"-c", "ziruroz /R:nul"});
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(saved.status, 0) << saved.err;
  EXPECT_EQ(saved.err, "");
  EXPECT_EQ(upper.status, 0) << upper.err;
  EXPECT_EQ(upper.out,
            "Loaded 16 colors from \"defaults\".\r\nSaved 16 colors to \"\\\\.\\NUL\" as INI.\r\n");
  EXPECT_EQ(read.status, 2);
  EXPECT_EQ(read.err, "Tinctor plugin: File is empty: \"nul\"\r\n");
  struct stat st {};
  EXPECT_NE(stat((dir + "/nul").c_str(), &st), 0);
  EXPECT_NE(stat((dir + "/NUL").c_str(), &st), 0);
}

}  // namespace

// Text between the Linux side and UTF-16: every length of sequence, and
// what cannot be converted becomes U+FFFD, one for each byte or unit.
TEST(Utf8ConversionTest, BothWaysAndWhatCannotBeConverted) {
  const std::u16string mixed = u"a\u00E9\u20AC\U0001F600z";
  EXPECT_EQ(utf::ToUtf8(mixed), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z");
  EXPECT_EQ(utf::FromUtf8(utf::ToUtf8(mixed)), mixed);
  EXPECT_EQ(utf::ToUtf8(std::u16string(1, u'\xD800') + u"x" + std::u16string(1, u'\xDC00')),
            "\xEF\xBF\xBDx\xEF\xBF\xBD");
  const struct {
    const char* bytes;
    std::u16string text;
  } cases[] = {
      {"\xC3", u"\uFFFD"},                                // cut short
      {"\xC0\x80", u"\uFFFD\uFFFD"},                      // overlong lead
      {"\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},            // overlong three
      {"\xED\xA0\x80!", u"\uFFFD\uFFFD\uFFFD!"},          // a surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xE2\x28\xA1", u"\uFFFD(\uFFFD"},                 // a continuation missing
  };
  for (const auto& c : cases) EXPECT_EQ(utf::FromUtf8(c.bytes), c.text) << c.bytes;
}
