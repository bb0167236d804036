/*
 * Tests the color-table writer byte for byte in its text, INI, property-list and JSON forms, and
 * checks that what it writes loads back through LoadZiruroz unchanged in every encoding. Each save
 * goes through SaveZiruroz; the Saved helper reads the bytes back, and sim::TheWorld() counts
 * calls and injects failures. Error cases check the return code, the messages in Out() and Err(),
 * and that an old target file and its directory are left as they were. Standard output is
 * redirected with StdoutTo, and a real full file system with FullDisk, to cover saving to "-" and
 * running out of space.
 */
#include "files/ziruroz_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "color/color_value.h"
#include "files/ziruroz_loader.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/utf.h"
#include "tests/test_support.h"
#include "tests/ziruroz_files_support.h"

namespace {

using files_support::ColorsText;

// Standard output of this process goes to `fd` (taken over) while the object
// lives.
class StdoutTo {
 public:
  // Flushes stdio first so text already buffered goes to the old standard output. It keeps a
  // duplicate of descriptor 1 to restore later, then closes `fd`, because descriptor 1 now holds
  // it.
  explicit StdoutTo(int fd) {
    std::fflush(stdout);
    saved_ = dup(1);
    dup2(fd, 1);
    close(fd);
  }
  explicit StdoutTo(const std::string& path)
      : StdoutTo(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {}
  // Flushes again before restoring, so everything written while redirected ends up in the
  // redirected file rather than after the restore.
  ~StdoutTo() {
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
  }

 private:
  int saved_ = -1;
};

// All fields are zero: no name, author, URL or license, and attributes 0.
const ZirurozInfo kNoInfo{};

// Each test gets its own directory in `dir` from testing_support::DirTest, and Out()/Err() give
// the messages printed so far.
class ZirurozWriterTest : public testing_support::DirTest {
 protected:
  // The bytes that saving `colors` in `format` writes.
  std::string Saved(ZirurozFormat format, const ZirurozColors& colors, const ZirurozInfo& info) {
    std::string path = dir + "/saved";
    // The file is removed first because, without kOverwrite, SaveZiruroz refuses an existing path
    // and returns 80 (see ResultsAndMessages).
    std::filesystem::remove(path);
    EXPECT_EQ(SaveZiruroz(format, &colors, utf::FromUtf8(path).c_str(),
                          ZirurozFlags::kNoSuccessMessage, &info),
              0);
    return testing_support::ReadFile(path);
  }

  // Lists only the names directly in `where`, without recursing. The tests use it to prove that a
  // save leaves no extra files behind.
  std::set<std::string> Entries(const std::string& where) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(where))
      names.insert(entry.path().filename().string());
    return names;
  }
};

// `end` follows every line, the last one included, so an empty element adds a blank line; for
// example {"a", ""} with "\r\n" gives "a\r\n\r\n".
std::string Lines(std::initializer_list<const char*> lines, const char* end) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + end;
  return text;
}

const char* const kDefaultTextLines[] = {
    "Color 0  :  #000000", "Color 1  :  #000099", "Color 2  :  #009900", "Color 3  :  #009999",
    "Color 4  :  #990000", "Color 5  :  #990099", "Color 6  :  #996600", "Color 7  :  #cccccc",
    "Color 8  :  #666666", "Color 9  :  #3333ff", "Color 10 :  #00ff00", "Color 11 :  #00ffff",
    "Color 12 :  #ff0000", "Color 13 :  #ff00ff", "Color 14 :  #ffff00", "Color 15 :  #ffffff"};

// The text form of DefaultZiruroz: sixteen CRLF-ended lines in table order, with the index padded
// to two columns and the color as lower-case #rrggbb.
std::string DefaultTextLines() {
  std::string text;
  for (const char* line : kDefaultTextLines) text += std::string(line) + "\r\n";
  return text;
}

// Components are written in decimal in the same table order, and the section ends with an empty
// CRLF line.
const char kDefaultIni[] =
    "[Table]\r\n"
    "DARK_BLACK     = 0,0,0\r\n"
    "DARK_BLUE      = 0,0,153\r\n"
    "DARK_GREEN     = 0,153,0\r\n"
    "DARK_CYAN      = 0,153,153\r\n"
    "DARK_RED       = 153,0,0\r\n"
    "DARK_MAGENTA   = 153,0,153\r\n"
    "DARK_YELLOW    = 153,102,0\r\n"
    "DARK_WHITE     = 204,204,204\r\n"
    "BRIGHT_BLACK   = 102,102,102\r\n"
    "BRIGHT_BLUE    = 51,51,255\r\n"
    "BRIGHT_GREEN   = 0,255,0\r\n"
    "BRIGHT_CYAN    = 0,255,255\r\n"
    "BRIGHT_RED     = 255,0,0\r\n"
    "BRIGHT_MAGENTA = 255,0,255\r\n"
    "BRIGHT_YELLOW  = 255,255,0\r\n"
    "BRIGHT_WHITE   = 255,255,255\r\n"
    "\r\n";

// One property-list entry as it must appear, from literal component texts.
std::string PlistEntry(const std::string& key, uint32_t rgb) {
  // Covers only the component bytes that DefaultZiruroz uses; each is the byte over 255 to ten
  // decimals, so 153 gives 0.6000000000. Any other byte gives "?", which no real output matches.
  auto real = [](uint32_t byte) -> std::string {
    switch (byte) {
      case 0: return "0.0000000000";
      case 51: return "0.2000000000";
      case 102: return "0.4000000000";
      case 153: return "0.6000000000";
      case 204: return "0.8000000000";
      case 255: return "1.0000000000";
    }
    return "?";
  };
  // Here `rgb` is laid out as 0xRRGGBB, so red is the top byte; entries use tab indentation and LF
  // line ends only.
  return "\t<key>" + key + "</key>\n\t<dict>\n" +
         "\t\t<key>Color Space</key>\n\t\t<string>sRGB</string>\n" +
         "\t\t<key>Red Component</key>\n\t\t<real>" + real(rgb >> 16) + "</real>\n" +
         "\t\t<key>Green Component</key>\n\t\t<real>" + real((rgb >> 8) & 0xFF) + "</real>\n" +
         "\t\t<key>Blue Component</key>\n\t\t<real>" + real(rgb & 0xFF) + "</real>\n" +
         "\t</dict>\n";
}

// The first line is 39 characters long including its newline, which InformationTexts uses to find
// where the DOCTYPE line begins.
const char kPlistHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n<dict>\n";

TEST_F(ZirurozWriterTest, DefaultZirurozWithoutInformationByteForByte) {
  EXPECT_EQ(Saved(ZirurozFormat::kText, DefaultZiruroz, kNoInfo), DefaultTextLines());
  EXPECT_EQ(Saved(ZirurozFormat::kIni, DefaultZiruroz, kNoInfo), kDefaultIni);

  // Table index i is written under the ANSI number with bits 0 and 2 swapped: index 1 becomes Ansi
  // 4, index 3 Ansi 6 and index 9 Ansi 12, while 0, 2, 5 and 7 keep their numbers.
  const char* keys[16] = {"Ansi 0 Color", "Ansi 4 Color",  "Ansi 2 Color",  "Ansi 6 Color",
                          "Ansi 1 Color", "Ansi 5 Color",  "Ansi 3 Color",  "Ansi 7 Color",
                          "Ansi 8 Color", "Ansi 12 Color", "Ansi 10 Color", "Ansi 14 Color",
                          "Ansi 9 Color", "Ansi 13 Color", "Ansi 11 Color", "Ansi 15 Color"};
  const uint32_t rgb[16] = {0x000000, 0x000099, 0x009900, 0x009999, 0x990000, 0x990099,
                            0x996600, 0xcccccc, 0x666666, 0x3333ff, 0x00ff00, 0x00ffff,
                            0xff0000, 0xff00ff, 0xffff00, 0xffffff};
  std::string plist = kPlistHead;
  for (int i = 0; i < 16; ++i) plist += PlistEntry(keys[i], rgb[i]);
  // With Attributes 0x1E, the low nibble 0xE picks index 14 as foreground and the next nibble 1
  // picks index 1 as background, so #000099 is the background and #ffff00 the foreground.
  plist += PlistEntry("Background Color", rgb[1]) + PlistEntry("Foreground Color", rgb[14]);
  plist += "</dict>\n</plist>\n";
  ZirurozInfo info{};
  // Only the property-list save is given these attributes; the text and INI saves above use
  // kNoInfo and still must match exactly.
  info.Attributes = 0x1E;
  EXPECT_EQ(Saved(ZirurozFormat::kPlist, DefaultZiruroz, info), plist);
}

// JSON lists colors in ANSI order (red is table index 4, #990000) and adds background and
// foreground from Attributes 0x1E, as in the property-list case.
TEST_F(ZirurozWriterTest, JsonSchemeByteForByte) {
  ZirurozInfo info{};
  info.Attributes = 0x1E;
  const std::string colors =
      "  \"black\": \"#000000\",\n  \"red\": \"#990000\",\n  \"green\": \"#009900\",\n"
      "  \"yellow\": \"#996600\",\n  \"blue\": \"#000099\",\n  \"purple\": \"#990099\",\n"
      "  \"cyan\": \"#009999\",\n  \"white\": \"#cccccc\",\n  \"brightBlack\": \"#666666\",\n"
      "  \"brightRed\": \"#ff0000\",\n  \"brightGreen\": \"#00ff00\",\n"
      "  \"brightYellow\": \"#ffff00\",\n  \"brightBlue\": \"#3333ff\",\n"
      "  \"brightPurple\": \"#ff00ff\",\n  \"brightCyan\": \"#00ffff\",\n"
      "  \"brightWhite\": \"#ffffff\",\n  \"background\": \"#000099\",\n"
      "  \"foreground\": \"#ffff00\"\n}\n";
  // The name: the file's name without its extension, or the one given,
  // with JSON's escapes.
  EXPECT_EQ(Saved(ZirurozFormat::kJson, DefaultZiruroz, info),
            "{\n  \"name\": \"saved\",\n" + colors);
  // A name with spaces and several dots: only the last extension is dropped, and an upper-case
  // .JSON still counts.
  std::string path = dir + "/Dusk at sea.v2.JSON";
  ASSERT_EQ(SaveZiruroz(ZirurozFormat::kJson, &DefaultZiruroz, utf::FromUtf8(path).c_str(),
                        ZirurozFlags::kNoSuccessMessage, &info),
            0);
  EXPECT_EQ(testing_support::ReadFile(path), "{\n  \"name\": \"Dusk at sea.v2\",\n" + colors);
  info.Name = u"Caf\u00e9 \"\u2019\\\t";
  EXPECT_EQ(Saved(ZirurozFormat::kJson, DefaultZiruroz, info),
            "{\n  \"name\": \"Caf\u00e9 \\\"\u2019\\\\\\u0009\",\n" + colors);
}

// The name comes from Info.Name when set; otherwise it is the last path part, split at either
// slash or backslash, without its last extension. Dots in a directory name don't count, and "-"
// gives "Untitled".
TEST(JsonSchemeNameTest, FromTheNameOrTheFile) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"C:\\schemes\\Dusk.json", u"Dusk"},
      {u"/tmp/dir.v1/Dusk", u"Dusk"},
      {u"/tmp/Dusk.at.sea.JSON", u"Dusk.at.sea"},
      {u"-", u"Untitled"},
  };
  char16_t buffer[kMessageCapacity];
  for (const auto& [path, name] : cases)
    EXPECT_EQ(std::u16string(JsonSchemeName(kNoInfo, path, buffer)), name) << utf::ToUtf8(path);
  // Info.Name wins even for standard output, where no file name exists.
  const ZirurozInfo named{u"Night", nullptr, nullptr, nullptr, 0};
  EXPECT_EQ(std::u16string(JsonSchemeName(named, u"-", buffer)), u"Night");
}

// Info is passed again on every save, so the name and attributes in the output come from `info`
// and not from what was loaded.
TEST_F(ZirurozWriterTest, JsonRoundTripsExactly) {
  // JSON -> JSON and JSON -> INI -> JSON give the same bytes.
  ZirurozInfo info{u"Harbour", nullptr, nullptr, nullptr, 0x70};
  const ZirurozColors colors = files_support::FixtureColors();
  const std::string first = Saved(ZirurozFormat::kJson, colors, info);
  // `path` is written over on each pass, so the second pass starts again from `first` and not from
  // the INI bytes.
  for (ZirurozFormat via : {ZirurozFormat::kJson, ZirurozFormat::kIni}) {
    std::string path = dir + "/first";
    testing_support::WriteFile(path, first);
    ZirurozColors loaded{};
    ASSERT_EQ(LoadZiruroz(utf::FromUtf8(path).c_str(), &loaded, ZirurozFlags::kNoSuccessMessage),
              0);
    const std::string middle = Saved(via, loaded, info);
    testing_support::WriteFile(path, middle);
    ASSERT_EQ(LoadZiruroz(utf::FromUtf8(path).c_str(), &loaded, ZirurozFlags::kNoSuccessMessage),
              0);
    // Streaming the format value as an integer tells the two passes apart in a failure message.
    EXPECT_EQ(Saved(ZirurozFormat::kJson, loaded, info), first) << static_cast<uint32_t>(via);
  }
}

// Each case checks the information block in front of the colors (text, XML) or behind them (INI),
// and that the rest of the file is unchanged.
TEST_F(ZirurozWriterTest, InformationTexts) {
  ZirurozInfo all{u"Dark ‘Café’", u"Zoë", u"https://example.invalid/z", u"MIT", 0x07};
  // The empty author string is left out just like the null name and URL, so only the license line
  // appears.
  ZirurozInfo licenseOnly{nullptr, u"", nullptr, u"CC0", 0x07};
  struct Case {
    const char* what;
    ZirurozFormat format;
    const ZirurozInfo& info;
    std::string head;  // what comes before the colors
    std::string tail;  // what comes after them
  } cases[] = {
      {"text, all", ZirurozFormat::kText, all,
       Lines({"; Name:     Dark ‘Café’", "; Author:   Zoë", "; URL:      https://example.invalid/z",
              "; License:  MIT", ""},
             "\r\n"),
       ""},
      {"text, license", ZirurozFormat::kText, licenseOnly, "; License:  CC0\r\n\r\n", ""},
      {"INI, all", ZirurozFormat::kIni, all, "",
       Lines({"[Info]", "Name    = Dark ‘Café’", "Author  = Zoë",
              "URL     = https://example.invalid/z", "License = MIT", ""},
             "\r\n")},
      {"INI, license", ZirurozFormat::kIni, licenseOnly, "", "[Info]\r\nLicense = CC0\r\n\r\n"},
      {"XML, all", ZirurozFormat::kPlist, all,
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!--\n\tName:\t\tDark ‘Café’\n"
       "\tAuthor:\t\tZoë\n\tURL:\t\thttps://example.invalid/z\n\tLicense:\tMIT\n-->\n",
       ""},
      {"XML, license", ZirurozFormat::kPlist, licenseOnly,
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!--\n\tLicense:\tCC0\n-->\n", ""},
  };
  // Every case saves DefaultZiruroz, so the color part can be compared with the byte-for-byte
  // expectations above.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = Saved(c.format, DefaultZiruroz, c.info);
    EXPECT_EQ(bytes.substr(0, c.head.size()), c.head);
    // No form starts with a UTF-8 byte order mark, even when the texts hold non-ASCII characters.
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");
    if (c.format == ZirurozFormat::kText) {
      EXPECT_EQ(bytes.substr(c.head.size()), DefaultTextLines());
    } else if (c.format == ZirurozFormat::kIni) {
      EXPECT_EQ(bytes, kDefaultIni + c.tail);
    } else {
      // 39 skips kPlistHead's XML declaration, so this checks that the DOCTYPE follows the
      // information comment at once; the declaration is not written twice.
      EXPECT_EQ(bytes.substr(c.head.size(), 30), std::string(kPlistHead).substr(39, 30));
      EXPECT_EQ(bytes.find('\r'), std::string::npos);
    }
  }
}

TEST_F(ZirurozWriterTest, PlistComponentValues) {
  struct Case {
    uint32_t byte;
    const char* text;
  } cases[] = {{0, "0.0000000000"},   {1, "0.0039215686"},   {128, "0.5019607843"},
               {153, "0.6000000000"}, {254, "0.9960784314"}, {255, "1.0000000000"}};
  // colors[0] is zero apart from its low byte, and that byte comes out as the red component, e.g.
  // 1 gives 1/255 = 0.0039215686 and 128 gives 0.5019607843.
  for (const Case& c : cases) {
    ZirurozColors colors{};
    colors[0] = c.byte;
    std::string bytes = Saved(ZirurozFormat::kPlist, colors, kNoInfo);
    std::string red = std::string("<key>Red Component</key>\n\t\t<real>") + c.text + "</real>";
    EXPECT_NE(bytes.find(red), std::string::npos) << c.byte;
  }
}

// With short information texts, every format goes to disk in exactly one WriteFile call.
TEST_F(ZirurozWriterTest, AnOrdinaryFileReachesTheDiskInOneWrite) {
  ZirurozInfo info{u"Name", u"Author", u"URL", u"License", 0x07};
  for (ZirurozFormat format :
       {ZirurozFormat::kText, ZirurozFormat::kIni, ZirurozFormat::kPlist, ZirurozFormat::kJson}) {
    sim::TheWorld().calls.clear();
    Saved(format, DefaultZiruroz, info);
    int writes = 0;
    // Each call is a sim::Call, and the bool from the comparison adds 1 for every WriteFile.
    for (sim::Call call : sim::TheWorld().calls) writes += call == sim::Call::WriteFile;
    EXPECT_EQ(writes, 1) << static_cast<uint32_t>(format);
  }
}

// The UTF-8 output is re-encoded into each encoding the loader accepts, so this tests the loader's
// decoding as well as the writer.
TEST_F(ZirurozWriterTest, RoundTripsInEveryFormatAndEncoding) {
  ZirurozInfo info{u"Café", u"Zoë", nullptr, u"Free", 0x70};
  const ZirurozColors colors = files_support::FixtureColors();
  for (ZirurozFormat format :
       {ZirurozFormat::kText, ZirurozFormat::kIni, ZirurozFormat::kPlist, ZirurozFormat::kJson}) {
    std::string utf8 = Saved(format, colors, info);
    for (files_support::Encoding encoding : files_support::kAllEncodings) {
      SCOPED_TRACE(std::to_string(static_cast<uint32_t>(format)) + " " +
                   files_support::EncodingName(encoding));
      std::string path = dir + "/round";
      // The same path is rewritten for each encoding; the writer isn't called here, so no
      // kOverwrite is needed.
      testing_support::WriteFile(path, files_support::Encode(utf8, encoding));
      ZirurozColors loaded{};
      EXPECT_EQ(LoadZiruroz(utf::FromUtf8(path).c_str(), &loaded, ZirurozFlags::kNoSuccessMessage),
                0);
      EXPECT_EQ(ColorsText(loaded), ColorsText(colors));
    }
  }
  EXPECT_EQ(Err(), "");
}

// Set s, color i starts at byte 48s + 3i, and its three components take three bytes in a row
// modulo 256; set 0, color 0 is 0x020100. Six sets cover 288 bytes, so all 256 values appear.
TEST_F(ZirurozWriterTest, EveryComponentValueComesBackExactly) {
  // Six zirurozs of 48 components each hold all 256 byte values.
  for (ZirurozFormat format :
       {ZirurozFormat::kText, ZirurozFormat::kIni, ZirurozFormat::kPlist, ZirurozFormat::kJson}) {
    for (int set = 0; set < 6; ++set) {
      ZirurozColors colors{};
      for (int i = 0; i < 16; ++i) {
        // The last one, set 5, color 15, starts at 285, which wraps to 29.
        uint32_t first = static_cast<uint32_t>(48 * set + 3 * i);
        colors[i] = (first % 256) | ((first + 1) % 256) << 8 | ((first + 2) % 256) << 16;
      }
      std::string path = dir + "/values";
      std::filesystem::remove(path);
      std::u16string wide = utf::FromUtf8(path);
      ASSERT_EQ(
          SaveZiruroz(format, &colors, wide.c_str(), ZirurozFlags::kNoSuccessMessage, &kNoInfo), 0);
      ZirurozColors loaded{};
      ASSERT_EQ(LoadZiruroz(wide.c_str(), &loaded, ZirurozFlags::kNoSuccessMessage), 0);
      EXPECT_EQ(ColorsText(loaded), ColorsText(colors))
          << static_cast<uint32_t>(format) << " set " << set;
    }
  }
}

// Each case must hold the whole name, the text after it, and no U+FFFD, whose UTF-8 bytes would
// mean a surrogate pair had been split.
TEST_F(ZirurozWriterTest, LongInformationTextsAreWrittenWhole) {
  // Longer than a formatted line, and longer than the output buffer with
  // surrogate pairs on every slice edge.
  std::u16string line(3000, u'n');
  // The leading "x" puts every pair at odd offsets, so any even offset after the first falls
  // between the two halves of a pair; the string ends up 30001 code units long.
  std::u16string huge = u"x";
  while (huge.size() < 30000) huge += u"\U0001F3A8";
  for (const std::u16string* name : {&line, &huge}) {
    ZirurozInfo info{name->c_str(), nullptr, nullptr, nullptr, 0x07};
    std::string name8 = utf::ToUtf8(*name);
    struct Case {
      ZirurozFormat format;
      std::string expected;
    } cases[] = {{ZirurozFormat::kText, "; Name:     " + name8 + "\r\n\r\nColor 0  :"},
                 {ZirurozFormat::kIni, "[Info]\r\nName    = " + name8 + "\r\n\r\n"},
                 {ZirurozFormat::kPlist, "<!--\n\tName:\t\t" + name8 + "\n-->\n<!DOCTYPE"}};
    for (const Case& c : cases) {
      std::string bytes = Saved(c.format, DefaultZiruroz, info);
      EXPECT_NE(bytes.find(c.expected), std::string::npos)
          << static_cast<uint32_t>(c.format) << " " << name->size();
      // EF BF BD is U+FFFD in UTF-8.
      EXPECT_EQ(bytes.find("\xEF\xBF\xBD"), std::string::npos);
      ZirurozColors loaded{};
      // Saved always writes to dir + "/saved", so this loads the file just written back.
      EXPECT_EQ(LoadZiruroz(utf::FromUtf8(dir + "/saved").c_str(), &loaded,
                            ZirurozFlags::kNoSuccessMessage),
                0);
      EXPECT_EQ(ColorsText(loaded), ColorsText(DefaultZiruroz));
    }
  }
}

// Covers the return code, the success message in Out() and the error message in Err() for each
// kind of target, and that quiet flags silence only the messages.
TEST_F(ZirurozWriterTest, ResultsAndMessages) {
  std::string existing = dir + "/existing.ini";
  testing_support::WriteFile(existing, "old");
  std::string subdir = dir + "/sub";
  mkdir(subdir.c_str(), 0755);
  struct Case {
    const char* what;
    std::string path;
    ZirurozFlags flags;
    ZirurozFormat format;
    int32_t result;
    const char* out;
    const char* err;  // %s: the path
  } cases[] = {
      {"new file", dir + "/new.ini", ZirurozFlags::kNone, ZirurozFormat::kIni, 0,
       "Saved 16 colors to \"%s\" as INI.\r\n", ""},
      {"new file, no message", dir + "/new2.xml", ZirurozFlags::kNoSuccessMessage,
       ZirurozFormat::kPlist, 0, "", ""},
      {"format 9 is text", dir + "/new3", ZirurozFlags::kNone, static_cast<ZirurozFormat>(9), 0,
       "Saved 16 colors to \"%s\" as text.\r\n", ""},
      {"existing file", existing, ZirurozFlags::kNone, ZirurozFormat::kIni, 80, "",
       "Tinctor plugin: File exists: \"%s\"\r\n"},
      {"existing file, quiet", existing, ZirurozFlags::kNoErrorMessages, ZirurozFormat::kIni, 80,
       "", ""},
      {"existing directory", subdir, ZirurozFlags::kNone, ZirurozFormat::kText, 80, "",
       "Tinctor plugin: File exists: \"%s\"\r\n"},
      {"directory, overwrite", subdir, ZirurozFlags::kOverwrite, ZirurozFormat::kText, 5, "",
       "Tinctor plugin: Error opening output file: \"%s\"\r\n   Access is denied.\r\n"},
      {"missing directory", dir + "/none/x.ini", ZirurozFlags::kNone, ZirurozFormat::kIni, 3, "",
       "Tinctor plugin: Error opening output file: \"%s\"\r\n"
       "   The system cannot find the path specified.\r\n"},
      {"missing directory, quiet", dir + "/none/x.ini", ZirurozFlags::kNoErrorMessages,
       ZirurozFormat::kIni, 3, "", ""},
  };
  // The cases share files: "existing directory" and "directory, overwrite" use `sub`, and the
  // quiet cases repeat the paths of the cases before them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearOutput();
    std::u16string path = utf::FromUtf8(c.path);
    ZirurozInfo info{};
    EXPECT_EQ(SaveZiruroz(c.format, &DefaultZiruroz, path.c_str(), c.flags, &info), c.result);
    // Only the first %s is replaced, and every message holds at most one.
    auto fill = [&](const char* format) {
      std::string text = format;
      size_t at = text.find("%s");
      if (at != std::string::npos) text.replace(at, 2, c.path);
      return text;
    };
    EXPECT_EQ(Out(), fill(c.out));
    EXPECT_EQ(Err(), fill(c.err));
  }
  // Failed saves left the old file alone and created nothing extra; new3 shows that format 9 still
  // wrote a file.
  EXPECT_EQ(testing_support::ReadFile(existing), "old");
  EXPECT_EQ(Entries(dir),
            (std::set<std::string>{"existing.ini", "new.ini", "new2.xml", "new3", "sub"}));
  ClearOutput();
  ZirurozInfo info{};
  // A null path, an empty path and a null info pointer each return -1 without printing anything,
  // even though no quiet flag is set.
  EXPECT_EQ(SaveZiruroz(ZirurozFormat::kText, &DefaultZiruroz, nullptr, ZirurozFlags::kNone, &info),
            -1);
  EXPECT_EQ(SaveZiruroz(ZirurozFormat::kText, &DefaultZiruroz, u"", ZirurozFlags::kNone, &info),
            -1);
  EXPECT_EQ(SaveZiruroz(ZirurozFormat::kText, &DefaultZiruroz, u"x", ZirurozFlags::kNone, nullptr),
            -1);
  EXPECT_EQ(Out() + Err(), "");

  ASSERT_EQ(SaveZiruroz(ZirurozFormat::kText, &DefaultZiruroz, utf::FromUtf8(existing).c_str(),
                        ZirurozFlags::kOverwrite | ZirurozFlags::kNoSuccessMessage, &info),
            0);
  EXPECT_EQ(testing_support::ReadFile(existing), DefaultTextLines());
}

// The target must keep its old contents and the directory must hold only it, so no partial or
// temporary file is left after any injected failure.
TEST_F(ZirurozWriterTest, AFailedSaveLeavesTheOldFileAsItWas) {
  // A name longer than the output buffer makes the file go out in several
  // writes, so a failure can strike in the middle of it.
  std::u16string name(20000, u'n');
  ZirurozInfo info{name.c_str(), nullptr, nullptr, nullptr, 0x07};
  struct Case {
    sim::Call call;
    int skip;
    win::Dword error;
    int32_t result;
    const char* message;  // %s: the path
  } cases[] = {
      {sim::Call::WriteFile, 0, 112, 112,
       "Error saving to \"%s\" :\r\n   There is not enough space on the disk.\r\n"},
      {sim::Call::WriteFile, 1, 112, 112,
       "Error saving to \"%s\" :\r\n   There is not enough space on the disk.\r\n"},
      {sim::Call::WriteFile, 2, 29, 29,
       "Error saving to \"%s\" :\r\n   The system cannot write to the specified device.\r\n"},
      {sim::Call::FlushFileBuffers, 0, 30, 30,
       "Error saving to \"%s\" :\r\n   The system cannot read from the specified device.\r\n"},
      {sim::Call::ReplaceFileW, 0, 32, 32,
       "Error saving to \"%s\" :\r\n   The process cannot access the file because it is being "
       "used by another process.\r\n"},
      {sim::Call::WideCharToMultiByte, 0, 8, 8,
       "Error saving to \"%s\" :\r\n   Not enough memory resources are available to process "
       "this command.\r\n"},
      {sim::Call::CreateFileW, 0, 32, 32,
       "Error opening output file: \"%s\"\r\n   The process cannot access the file because it "
       "is being used by another process.\r\n"},
      {sim::Call::CreateFileW, 1, 5, 5,
       "Error opening output file: \"%s\"\r\n   Access is denied.\r\n"},
      {sim::Call::CreateFileW, 1, 0, 42, "Error opening output file: \"%s\"\r\n   Error 42\r\n"},
      // Memory for the output's record, then for the new file's name.
      {sim::Call::HeapAlloc, 0, 8, 8,
       "Error opening output file: \"%s\"\r\n   Not enough memory resources are available to "
       "process this command.\r\n"},
      {sim::Call::HeapAlloc, 2, 8, 8,
       "Error opening output file: \"%s\"\r\n   Not enough memory resources are available to "
       "process this command.\r\n"},
  };
  std::string target = dir + "/dark.xml";
  std::u16string wide = utf::FromUtf8(target);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(sim::CallName(c.call)) + " after " + std::to_string(c.skip));
    testing_support::WriteFile(target, "the old ziruroz");
    ClearOutput();
    sim::TheWorld().failures.clear();
    // Failure{skip, -1, error} makes the named call fail after `skip` calls succeed. A WriteFile
    // skip of 1 or 2 fails the second or third slice of the long name.
    sim::TheWorld().failures[c.call] = sim::Failure{c.skip, -1, c.error};
    EXPECT_EQ(SaveZiruroz(ZirurozFormat::kPlist, &DefaultZiruroz, wide.c_str(),
                          ZirurozFlags::kOverwrite, &info),
              c.result);
    sim::TheWorld().failures.clear();
    std::string message = c.message;
    message.replace(message.find("%s"), 2, target);
    EXPECT_EQ(Err(), "Tinctor plugin: " + message);
    EXPECT_EQ(Out(), "");
    // Holds even when ReplaceFileW fails, so the new bytes never reach the target directly.
    EXPECT_EQ(testing_support::ReadFile(target), "the old ziruroz");
    EXPECT_EQ(Entries(dir), std::set<std::string>{"dark.xml"});
  }
}

// "-" writes to standard output, while the success message goes to Out(), not into the captured
// file.
TEST_F(ZirurozWriterTest, SavingToStandardOutput) {
  std::string captured = dir + "/stdout";
  ZirurozInfo info{};
  int32_t result;
  {
    StdoutTo redirect(captured);
    result = SaveZiruroz(ZirurozFormat::kText, &DefaultZiruroz, u"-", ZirurozFlags::kNone, &info);
    // Standard output stays open for whatever comes next.
    win::Dword written = 0;
    // This write must still land after the colors, so SaveZiruroz did not close standard output.
    win::WriteFile(win::GetStdHandle(win::kStdOutput), "after", 5, &written);
  }
  EXPECT_EQ(result, 0);
  EXPECT_EQ(testing_support::ReadFile(captured), DefaultTextLines() + "after");
  EXPECT_EQ(Out(), "Saved 16 colors to \"-\" as text.\r\n");
}

// Saving to "-" should return the write error and print it to Err(), with no success message in
// Out().
TEST_F(ZirurozWriterTest, SavingToAStreamThatTakesNothing) {
  // A full device, and a pipe whose reader has gone.
  auto fullDevice = [] { return open("/dev/full", O_WRONLY | O_CLOEXEC); };
  auto closedPipe = [] {
    int ends[2] = {-1, -1};
    if (pipe(ends) != 0) return -1;
    close(ends[0]);
    return ends[1];
  };
  struct Case {
    int (*open)();
    int32_t result;
    const char* text;
  } cases[] = {{+fullDevice, 112, "There is not enough space on the disk."},
               {+closedPipe, 232, "The pipe is being closed."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ClearOutput();
    ZirurozInfo info{};
    int32_t result;
    {
      StdoutTo redirect(c.open());
      result = SaveZiruroz(ZirurozFormat::kIni, &DefaultZiruroz, u"-", ZirurozFlags::kNone, &info);
    }
    // The full device gives 112 and the closed pipe 232, each shown with the message in its case.
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(Err(),
              std::string("Tinctor plugin: Error saving to \"-\" :\r\n   ") + c.text + "\r\n");
    EXPECT_EQ(Out(), "");
  }
}

// A small file system of its own, filled up; needs the right to mount.
class FullDisk {
 public:
  // Mounting may fail, e.g. without the right to mount; the errno text is kept for the skip
  // message.
  explicit FullDisk(const std::string& where) : where_(where) {
    mkdir(where.c_str(), 0755);
    // 64k is small enough to fill quickly.
    mounted_ = mount("tmpfs", where.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") == 0;
    if (!mounted_) error_ = std::strerror(errno);
  }
  ~FullDisk() {
    if (mounted_) umount2(where_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }

  // Fills what is left with a file of its own.
  void Fill() {
    // The 4096-byte writes fill whole blocks; the one-byte writes then take what is left, until
    // write() returns 0 or -1.
    int fd = open((where_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    char block[4096] = {0};
    while (write(fd, block, sizeof block) > 0) {
    }
    // The last few bytes must go too, or a short first write might still fit.
    while (write(fd, block, 1) > 0) {
    }
    close(fd);
  }

 private:
  std::string where_;
  bool mounted_ = false;
  std::string error_;
};

// A first save is made before the disk fills, so the later overwrite has an old file to keep and
// runs into a real shortage of space.
TEST_F(ZirurozWriterTest, SavingOverAFileOnAFullDisk) {
  FullDisk disk(dir + "/disk");
  if (!disk.mounted())
    GTEST_SKIP() << "cannot mount a small file system here (" << disk.error()
                 << "); AFailedSaveLeavesTheOldFileAsItWas covers the case with injected "
                    "write failures";
  std::string target = dir + "/disk/dark.xml";
  std::u16string wide = utf::FromUtf8(target);
  ZirurozInfo info{};
  ASSERT_EQ(SaveZiruroz(ZirurozFormat::kPlist, &DefaultZiruroz, wide.c_str(),
                        ZirurozFlags::kNoSuccessMessage, &info),
            0);
  std::string old = testing_support::ReadFile(target);
  // After this, writing the new file fails with no space, with no failure injected.
  disk.Fill();

  ZirurozColors other = files_support::FixtureColors();
  // FixtureColors differ from DefaultZiruroz, so if the target had changed, `old` would not match.
  EXPECT_EQ(
      SaveZiruroz(ZirurozFormat::kPlist, &other, wide.c_str(), ZirurozFlags::kOverwrite, &info),
      112);
  EXPECT_EQ(Err(), "Tinctor plugin: Error saving to \"" + target +
                       "\" :\r\n   There is not enough space on the disk.\r\n");
  EXPECT_EQ(testing_support::ReadFile(target), old);
  // The filler stays, and nothing beside the target is left over.
  EXPECT_EQ(Entries(dir + "/disk"), (std::set<std::string>{"dark.xml", "filler"}));
}

// The last extension decides, case-insensitively: .ini gives INI, .xml and .itermcolors the
// property list, .json JSON, and anything else text. A backslash counts as a separator, so
// "dir.ini\\name" has no extension.
TEST(FormatFromExtensionTest, IniXmlItermcolorsAndJsonElseText) {
  const std::pair<const char16_t*, ZirurozFormat> cases[] = {
      {u"a.ini", ZirurozFormat::kIni},       {u"A.INI", ZirurozFormat::kIni},
      {u"a.xml", ZirurozFormat::kPlist},     {u"dusk.ITERMcolors", ZirurozFormat::kPlist},
      {u"a.json", ZirurozFormat::kJson},     {u"Dusk.JSON", ZirurozFormat::kJson},
      {u"a.json.txt", ZirurozFormat::kText}, {u"a.txt", ZirurozFormat::kText},
      {u"a.ini.bak", ZirurozFormat::kText},  {u"dir.ini\\name", ZirurozFormat::kText},
      {u"name", ZirurozFormat::kText},       {u"-", ZirurozFormat::kText},
  };
  for (const auto& [path, format] : cases)
    EXPECT_EQ(FormatFromExtension(path), format) << utf::ToUtf8(path);
  // A null path gives text, the same as no extension.
  EXPECT_EQ(FormatFromExtension(nullptr), ZirurozFormat::kText);
}

}  // namespace
