/*
 * Tests LoadZiruroz and DetectZirurozFileFormat against files on disk and sources held in memory.
 * Loads go through the DirTest fixture: Write puts bytes in the temporary folder and returns the
 * UTF-16 path the loader takes, and ClearOutput, Out and Err capture what each load prints. Load
 * cases check the result (0 for success, 1 for failure, -1 for a null argument), the exact success
 * or error text, and which of the 16 entries hold a real color afterwards. Detection cases feed
 * MemorySource text in every encoding and check both the format chosen and that the read position
 * ends where it started.
 */
#include "files/ziruroz_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "color/color_value.h"
#include "platform/utf.h"
#include "tests/test_support.h"
#include "tests/ziruroz_files_support.h"

namespace {

using files_support::ColorsText;
using files_support::MemorySource;

// Each test gets its own folder, so every case can reuse one file name such as "x.txt".
class ZirurozLoaderTest : public testing_support::DirTest {
 protected:
  // Returns the full path as UTF-16 because LoadZiruroz takes a char16_t string. The error text
  // compares against this path, while the success text shows only the name.
  std::u16string Write(const std::string& name, const std::string& bytes) {
    testing_support::WriteFile(dir + "/" + name, bytes);
    return utf::FromUtf8(dir + "/" + name);
  }
};

// Filling every entry with AbsentColor lets a test tell an entry the loader set from one it never
// touched.
ZirurozColors AllAbsent() {
  ZirurozColors colors;
  for (int i = 0; i < 16; ++i) colors[i] = AbsentColor;
  return colors;
}

// Four formats in each encoding must all decode to the same FixtureColors. A full load with kNone
// prints one success line that names the file, not its folder.
TEST_F(ZirurozLoaderTest, FixturesInEveryFormatAndEncoding) {
  const char* stems[] = {"ziruroz", "ziruroz_ini", "ziruroz_plist", "ziruroz_json"};
  const std::string expected = ColorsText(files_support::FixtureColors());
  for (const char* stem : stems) {
    for (files_support::Encoding encoding : files_support::kAllEncodings) {
      std::string name = std::string(stem) + "." + files_support::EncodingName(encoding);
      SCOPED_TRACE(name);
      // Output builds up across calls, so it is cleared before each load to compare only that
      // load's messages.
      ClearOutput();
      ZirurozColors colors = AllAbsent();
      std::u16string path = utf::FromUtf8(files_support::FixturePath(name));
      EXPECT_EQ(LoadZiruroz(path.c_str(), &colors, ZirurozFlags::kNone), 0);
      EXPECT_EQ(ColorsText(colors), expected);
      EXPECT_EQ(Out(), "Loaded 16 colors from \"" + name + "\".\r\n");
      EXPECT_EQ(Err(), "");
    }
  }
}

// Each row pairs flags with the result and messages they produce. The colors start zero-filled,
// yet every row expects entries outside `defined` to be AbsentColor, so even a failed load leaves
// no stale zeros. For example, 0x8 has only bit 3 set, meaning only color 3 was read. The JSON
// rows show that "red" fills entry 4 (0x10), a non-string value such as 5 is not counted, only
// objects in "schemes" count as schemes, and an empty "schemes" list hides a top-level color.
TEST_F(ZirurozLoaderTest, ResultsAndMessages) {
  std::string sixteenTwice;
  for (int i = 0; i < 16; ++i) sixteenTwice += "color " + std::to_string(i) + " : #000000\n";
  for (int i = 0; i < 16; ++i) sixteenTwice += "color " + std::to_string(i) + " : #0000ff\n";
  struct Case {
    const char* what;
    std::string bytes;  // the file's contents; no file for "missing"
    ZirurozFlags flags;
    int result;
    const char* out;   // %s: the file name
    const char* err;   // %s: the path as passed
    FoundSet defined;  // entries that are not AbsentColor afterwards
  } cases[] = {
      {"one color, incomplete allowed", "Color 3 : #123456\n", ZirurozFlags::kAllowIncomplete, 0,
       "Loaded 1 color from \"%s\".\r\n", "", 0x8},
      {"one color", "Color 3 : #123456\n", ZirurozFlags::kNone, 1, "",
       "Tinctor plugin: Not all colors were found in \"%s\"\r\n", 0},
      {"one color, quiet", "Color 3 : #123456\n", ZirurozFlags::kNoErrorMessages, 1, "", "", 0},
      {"two colors, no success message", "color 1 : red\ncolor 2 : lime\n",
       ZirurozFlags::kAllowIncomplete | ZirurozFlags::kNoSuccessMessage, 0, "", "", 0x6},
      {"sixteen, each twice", sixteenTwice, ZirurozFlags::kNone, 0,
       "Loaded 16 colors from \"%s\".\r\n", "", 0xFFFF},
      {"empty", "", ZirurozFlags::kNone, 1, "", "Tinctor plugin: File is empty: \"%s\"\r\n", 0},
      {"empty, quiet", "", ZirurozFlags::kNoErrorMessages, 1, "", "", 0},
      {"blank lines", "\r\n  \r\n\t\n", ZirurozFlags::kNone, 1, "",
       "Tinctor plugin: Unknown file type: \"%s\"\r\n", 0},
      {"blank lines, quiet", "\n\n",
       ZirurozFlags::kNoErrorMessages | ZirurozFlags::kAllowIncomplete, 1, "", "", 0},
      {"no color found", "color 1 : #nothex\n", ZirurozFlags::kAllowIncomplete, 1, "",
       "Tinctor plugin: No colors found in \"%s\"\r\n", 0},
      {"no color found, quiet", "color 1 : #nothex\n", ZirurozFlags::kNoErrorMessages, 1, "", "",
       0},
      {"JSON, one color, incomplete allowed", "{\"red\": \"#f00\", \"green\": 5}",
       ZirurozFlags::kAllowIncomplete, 0, "Loaded 1 color from \"%s\".\r\n", "", 0x10},
      {"JSON, one color", "{\"red\": \"#f00\"}", ZirurozFlags::kNone, 1, "",
       "Tinctor plugin: Not all colors were found in \"%s\"\r\n", 0},
      {"JSON, a comma before the brace", "{\n  \"black\": \"#000\",\n}", ZirurozFlags::kNone, 1, "",
       "Tinctor plugin: Not valid JSON in \"%s\", line 3: expected a name in double quotes\r\n", 0},
      {"JSON, invalid, quiet", "{\"black\": #000}", ZirurozFlags::kNoErrorMessages, 1, "", "", 0},
      {"JSON, two schemes", "{\"schemes\": [{\"red\": \"#f00\"}, 1, {}]}",
       ZirurozFlags::kAllowIncomplete, 1, "",
       "Tinctor plugin: Found 2 schemes in \"%s\"; one scheme per file is read\r\n", 0},
      {"JSON, no scheme in the list", "{\"schemes\": [], \"red\": \"#f00\"}",
       ZirurozFlags::kAllowIncomplete, 1, "", "Tinctor plugin: No colors found in \"%s\"\r\n", 0},
  };
  // The file is rewritten for every row so that no earlier row's contents can leak into the next
  // one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearOutput();
    std::u16string path = Write("x.txt", c.bytes);
    ZirurozColors colors{};
    EXPECT_EQ(LoadZiruroz(path.c_str(), &colors, c.flags), c.result);
    // Replaces only the first "%s", which is all any row's message contains.
    auto fill = [](const char* format, const std::string& value) {
      std::string text = format;
      size_t at = text.find("%s");
      if (at != std::string::npos) text.replace(at, 2, value);
      return text;
    };
    EXPECT_EQ(Out(), fill(c.out, "x.txt"));
    // The error line repeats the path exactly as it was passed, converted back to UTF-8 for the
    // comparison.
    EXPECT_EQ(Err(), fill(c.err, utf::ToUtf8(path)));
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(IsRealColor(colors[i]), ((c.defined >> i) & 1) != 0) << i;
  }
  // The file defines each entry twice, black and then #0000ff. A clean load of it checks which
  // definition is kept.
  std::u16string path = Write("x.txt", sixteenTwice);
  ZirurozColors colors{};
  ASSERT_EQ(LoadZiruroz(path.c_str(), &colors, ZirurozFlags::kNoSuccessMessage), 0);
  // #0000ff as a ColorRef puts blue in the third byte: 0x00FF0000.
  EXPECT_EQ(colors[7], 0x00FF0000u);  // the last definition wins
}

// The loaded value is stored with red in the lowest byte. So #123456 becomes 0x00563412: 0x12 red,
// 0x34 green, 0x56 blue.
TEST_F(ZirurozLoaderTest, OneColorLoadedIsStoredAsColorRef) {
  std::u16string path = Write("one.txt", "Color 3 : #123456\n");
  ZirurozColors colors{};
  ASSERT_EQ(LoadZiruroz(path.c_str(), &colors,
                        ZirurozFlags::kAllowIncomplete | ZirurozFlags::kNoSuccessMessage),
            0);
  ZirurozColors expected = AllAbsent();
  // Every other entry must stay AbsentColor, because kAllowIncomplete accepts a single color.
  expected[3] = 0x00563412;
  EXPECT_EQ(ColorsText(colors), ColorsText(expected));
}

// The name "<defaults>" is matched in any letter case and yields DefaultZiruroz. The message
// reports it as "defaults", without the angle brackets.
TEST_F(ZirurozLoaderTest, Defaults) {
  const char16_t* names[] = {u"<defaults>", u"<DEFAULTS>", u"<Defaults>"};
  for (const char16_t* name : names) {
    ClearOutput();
    ZirurozColors colors = AllAbsent();
    EXPECT_EQ(LoadZiruroz(name, &colors, ZirurozFlags::kNone), 0);
    EXPECT_EQ(ColorsText(colors), ColorsText(DefaultZiruroz));
    EXPECT_EQ(Out(), "Loaded 16 colors from \"defaults\".\r\n");
  }
  ClearOutput();
  ZirurozColors colors{};
  // With both message flags, a load of the defaults still succeeds and prints nothing.
  EXPECT_EQ(LoadZiruroz(u"<defaults>", &colors,
                        ZirurozFlags::kNoSuccessMessage | ZirurozFlags::kNoErrorMessages),
            0);
  EXPECT_EQ(Out() + Err(), "");
  // Any extra character makes the name an ordinary path, and loading that path fails.
  EXPECT_EQ(LoadZiruroz(u"<defaults>x", &colors, ZirurozFlags::kNoErrorMessages), 1);
}

// A missing file fails with 1 and resets every entry to AbsentColor. A null path or null table
// returns -1 before anything is written, so colors[0] keeps its 7 and no message appears, even
// under kNone.
TEST_F(ZirurozLoaderTest, MissingFileAndNullArguments) {
  ZirurozColors colors{};
  std::u16string missing = utf::FromUtf8(dir + "/missing.ini");
  EXPECT_EQ(LoadZiruroz(missing.c_str(), &colors, ZirurozFlags::kNone), 1);
  EXPECT_NE(Err(), "");
  EXPECT_EQ(ColorsText(colors), ColorsText(AllAbsent()));
  ClearOutput();
  EXPECT_EQ(LoadZiruroz(missing.c_str(), &colors, ZirurozFlags::kNoErrorMessages), 1);
  EXPECT_EQ(Err(), "");

  colors[0] = 7;
  EXPECT_EQ(LoadZiruroz(nullptr, &colors, ZirurozFlags::kNone), -1);
  EXPECT_EQ(LoadZiruroz(u"<defaults>", nullptr, ZirurozFlags::kNone), -1);
  EXPECT_EQ(colors[0], 7u);
  EXPECT_EQ(Out() + Err(), "");
}

// The section and key names are accepted in lower case. The success message names "dark.ini"
// alone, without its folder.
TEST_F(ZirurozLoaderTest, TheSuccessMessageShowsTheFileName) {
  std::u16string path = Write("dark.ini", "[Table]\ndark_black = 1,2,3\n");
  ZirurozColors colors{};
  ASSERT_EQ(LoadZiruroz(path.c_str(), &colors, ZirurozFlags::kAllowIncomplete), 0);
  EXPECT_EQ(Out(), "Loaded 1 color from \"dark.ini\".\r\n");
}

// The rows show how the order of lines decides. A property list is taken only from the first
// non-blank line, and a partial "<?xml" line there is passed over. Text lines count anywhere. INI
// needs [table] before its keys, and an empty "[]" keeps it. JSON needs "{" as the first mark
// after blanks and byte order marks. A line that fits no test, such as "hello", stops detection
// with kNotRecognised.
TEST(DetectZirurozFileFormat, FirstLineThatPassesATestDecides) {
  struct Case {
    const char* text;
    ZirurozFormat format;
  } cases[] = {
      {"   <?XML VERSION=\"1.0\"?>\n<plist/>", ZirurozFormat::kPlist},
      {"\n\n<?xml version=\"1.0\"?>", ZirurozFormat::kPlist},
      {"hello\n<?xml version=\"1.0\"?>", ZirurozFormat::kNotRecognised},
      {"<?xml version=\"1.0\"\ncolor 1 : red", ZirurozFormat::kText},
      {"[Table]\nDARK_BLACK=0,0,0", ZirurozFormat::kIni},
      {"[table]\nbright_white \t = x", ZirurozFormat::kIni},
      {"dark_black=1,2,3\n[table]", ZirurozFormat::kNotRecognised},
      {"[table] x\ndark_black=1,2,3", ZirurozFormat::kNotRecognised},
      {"[table]\n[]\ndark_black=1,2,3", ZirurozFormat::kIni},
      {"[table]\n[info]\ndark_black=1,2,3", ZirurozFormat::kNotRecognised},
      {"[table]\ndark_blackx = 1,2,3", ZirurozFormat::kNotRecognised},
      {"[table]\ndark_black : 1,2,3", ZirurozFormat::kNotRecognised},
      {"color 16 : #000000", ZirurozFormat::kNotRecognised},
      {"color x : red", ZirurozFormat::kNotRecognised},
      {"color 1 : (red)", ZirurozFormat::kNotRecognised},
      {"COLOR 0 red", ZirurozFormat::kText},
      {"color0=#000", ZirurozFormat::kText},
      {"color 0x0f : #000", ZirurozFormat::kText},
      {"[table]\ncolor 1 : red\ndark_black=1,2,3", ZirurozFormat::kText},
      {"; comment\n<?xml version=\"1.0\"?>\ncolor 1 : red", ZirurozFormat::kText},
      {"\n \n", ZirurozFormat::kNotRecognised},
      {"{", ZirurozFormat::kJson},
      {"\r\n  \t{\"black\": \"#000\"}", ZirurozFormat::kJson},
      {"\xEF\xBB\xBF\xEF\xBB\xBF{}", ZirurozFormat::kJson},
      {" \xEF\xBB\xBF  {}", ZirurozFormat::kJson},
      {" \xEF\xBB\xBF  \r{  }", ZirurozFormat::kJson},  // a line of marks only is no first line
      {"[{\"black\": \"#000\"}]", ZirurozFormat::kNotRecognised},
      {"color 1 : red\n{", ZirurozFormat::kText},
      {"// a comment\n{}", ZirurozFormat::kNotRecognised},
  };
  for (const Case& c : cases) {
    MemorySource source(c.text);
    // Detection reads ahead but must rewind. The position has to return to just past any byte
    // order mark, so the parser that runs next sees the whole text.
    EXPECT_EQ(DetectZirurozFileFormat(&source.text), c.format) << c.text;
    EXPECT_EQ(source.text.position, source.text.bomLength);
  }
  // One line longer than a line holds, as schemes written on one line may be.
  MemorySource oneLine("{\"name\": \"" + std::string(20000, 'x') + "\", \"black\": \"#000\"}");
  EXPECT_EQ(DetectZirurozFileFormat(&oneLine.text), ZirurozFormat::kJson);
  EXPECT_EQ(oneLine.text.position, 0u);
}

// Each encoding has its own byte order mark length, so the expected position is read before
// detection rather than taken as zero.
TEST(DetectZirurozFileFormat, KeepsThePositionBehindAByteOrderMark) {
  for (files_support::Encoding encoding : files_support::kAllEncodings) {
    MemorySource source(files_support::Encode("\n[Table]\nDARK_RED = 1,2,3\n", encoding));
    uint32_t start = source.text.position;
    EXPECT_EQ(DetectZirurozFileFormat(&source.text), ZirurozFormat::kIni)
        << files_support::EncodingName(encoding);
    EXPECT_EQ(source.text.position, start);
  }
  // A null source gives kNotRecognised rather than an error code.
  EXPECT_EQ(DetectZirurozFileFormat(nullptr), ZirurozFormat::kNotRecognised);
}

// There are 9000 spaces on one line, or about 14000 characters of blank lines, before the first
// real text. Either way, the blanks run past the kept length of a line, and detection must still
// reach the content behind them.
TEST(DetectZirurozFileFormat, BlanksBeforeTheFirstLineBeyondALineOfThem) {
  // More blanks than a line holds, on the first line or over several
  // (mostly spaces, so that UTF-32 is still told by its content).
  std::string blanks(9000, ' '), lines;
  while (lines.size() < 14000) lines += "    \t     \r\n        \n";
  struct Case {
    std::string text;
    ZirurozFormat format;
  } cases[] = {
      {blanks + "{\"black\": \"#000\"}", ZirurozFormat::kJson},
      {lines + blanks + "{}", ZirurozFormat::kJson},
      {blanks + "<?xml version=\"1.0\"?>\n<plist/>", ZirurozFormat::kPlist},
      {blanks + "hello\n{}", ZirurozFormat::kNotRecognised},
      {blanks + "\xEF\xBB\xBF<?xml version=\"1.0\"?>", ZirurozFormat::kNotRecognised},
      {lines + "color 1 : red", ZirurozFormat::kText},
  };
  for (const Case& c : cases) {
    for (files_support::Encoding encoding : files_support::kAllEncodings) {
      MemorySource source(files_support::Encode(c.text, encoding));
      const uint32_t start = source.text.position;
      EXPECT_EQ(DetectZirurozFileFormat(&source.text), c.format)
          << c.text.substr(c.text.size() - 12) << " " << files_support::EncodingName(encoding);
      EXPECT_EQ(source.text.position, start);
    }
  }
}

// The usual first line of a property list is recognised in the bytes of
// UTF-8 and ANSI text; in UTF-16 every line is read as characters. Both
// ways decide alike, whatever the line holds around its "?>".
TEST(DetectZirurozFileFormat, XmlDeclarationInBytesAsInCharacters) {
  const std::string filler(8200, 'a');
  const std::string texts[] = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist/>",
      "<?XmL?>",
      "<?xml?",
      "<?xml>",
      "<?xml",
      "<?xml ?>",
      "<?xml a=\">\" ?>\n",
      "<?xml\t?>",
      "<?xml \x7F ?>",
      "<?xml caf\xC3\xA9 ?>",
      "<?xml \n?>",
      "<?xml \r?>",
      "<?xmlversion?>   \r\n",
      "  \r\n\t<?xml ?> trailing text\ncolor 1 : red",
      "<?xml \ncolor 1 : red",
      "<?xm ?>",
      "<!xml ?>",
      "<?xml " + filler.substr(0, 8183) + "?>",  // "?>" ends at the last unit a line keeps
      "<?xml " + filler.substr(0, 8184) + "?>",
      "<?xml " + filler.substr(0, 8185) + "?>",
      "<?xml " + filler + "?>",
  };
  // Each inserted text puts its line end or control character at byte offset `at`, from 5 to 29.
  // Every position in the first blocks is tried, and each block is checked the same way as a run
  // of single characters.
  std::vector<std::string> all(std::begin(texts), std::end(texts));
  // A line end or a control character at each place of the first blocks
  // of eight bytes that are looked at together.
  for (size_t at = 5; at < 30; ++at)
    for (const char* inside : {"\n", "\r", "\v", "\x1F"})
      all.push_back("<?xml" + std::string(at - 5, 'v') + inside + "  ?> x");
  for (const std::string& text : all) {
    MemorySource characters(files_support::Encode(text, files_support::Encoding::Utf16LeBom));
    // The UTF-16 result is taken as correct, and the byte-encoded versions below must match it.
    const ZirurozFormat expected = DetectZirurozFileFormat(&characters.text);
    for (files_support::Encoding encoding :
         {files_support::Encoding::Utf8, files_support::Encoding::Utf8Bom,
          files_support::Encoding::Ansi1252}) {
      MemorySource bytes(files_support::Encode(text, encoding));
      const uint32_t start = bytes.text.position;
      EXPECT_EQ(DetectZirurozFileFormat(&bytes.text), expected)
          << text.substr(0, 40) << " (" << text.size() << " bytes) "
          << files_support::EncodingName(encoding);
      EXPECT_EQ(bytes.text.position, start);
    }
  }
}

}  // namespace
