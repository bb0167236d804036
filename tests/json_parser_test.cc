/*
 * Checks the reader of color-scheme JSON by feeding it texts through an in-memory source and
 * comparing the outcome, the found bitmask and the sixteen colors it leaves. Each test goes
 * through Parse, which sets every color to AbsentColor first. Parse requires ParseJsonZiruroz to
 * return 0 and to consume the whole source, so even invalid JSON is reported only through the
 * outcome. The tests cover how keys map to console indexes, which values count as colors, the
 * "schemes" list, errors with their line numbers, agreement with Python's json on fixture files,
 * and agreement between UTF-8 and UTF-16 reads of the same text.
 */
#include "files/json_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "files/ziruroz_loader.h"
#include "platform/utf.h"
#include "tests/test_support.h"
#include "tests/ziruroz_files_support.h"

namespace {

using files_support::ColorsText;
using files_support::MemorySource;

// One call's results. Bit i of found is set when console color i was stored, as red's 0x10 goes
// with colors[4].
struct Parsed {
  JsonOutcome outcome;
  ZirurozColors colors;
  FoundSet found;
};

Parsed Parse(const std::string& text) {
  // The outcome starts with kNone and zero counts, so a call that never touches it reads as a
  // clean parse with no schemes.
  Parsed parsed{{JsonError::kNone, 0, 0}, {}, 0};
  // Black is a real value (0), so untouched entries need a marker that no "#rrggbb" can produce.
  for (auto& entry : parsed.colors.entry) entry = AbsentColor;
  MemorySource source(text);
  // The call returns 0 even for invalid JSON, as the error cases below show, and the fault comes
  // back only through outcome.
  EXPECT_EQ(ParseJsonZiruroz(&source.text, &parsed.colors, &parsed.found, &parsed.outcome), 0);
  // The source is read to its end whether the text parses or not.
  EXPECT_EQ(source.text.position, source.text.size);
  return parsed;
}

class JsonParserTest : public testing_support::WorldTest {};

TEST_F(JsonParserTest, KeysInTheTerminalsOrderGoToTheConsolesOrder) {
  std::string text = "{";
  for (int key = 0; key < 16; ++key) {
    char value[16];
    // With red in the low byte, key 5 writes "#060000", which reads back as 0x000006, so each
    // stored value equals its key number plus one.
    std::snprintf(value, sizeof value, "#%02x0000", key + 1);  // the key's number in red
    text += std::string(key ? "," : "") + "\"" + utf::ToUtf8(JsonColorKeys[key]) + "\":\"" + value +
            "\"";
  }
  const Parsed parsed = Parse(text + "}");
  ASSERT_EQ(parsed.outcome.error, JsonError::kNone);
  // All sixteen bits are set, one for each key.
  EXPECT_EQ(parsed.found, 0xFFFFu);
  // Console index 1 takes key 4 and index 4 takes key 1. Within each half, bits 0 and 2 of the
  // index trade places (3 = 011 gives key 6 = 110), and indexes 8 to 15 repeat the pattern.
  const int keyOfIndex[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int index = 0; index < 16; ++index)
    EXPECT_EQ(parsed.colors[index], static_cast<uint32_t>(keyOfIndex[index] + 1)) << index;
}

TEST_F(JsonParserTest, WhatCountsAsAColorAndAsTheScheme) {
  struct Case {
    const char* what;
    std::string text;
    FoundSet found;
    win::ColorRef red;  // console color 4
    // Counts only the objects in the top-level "schemes" list. Numbers, strings, arrays and null
    // in it are skipped, as "other values in the list" shows.
    uint32_t schemes;
  } cases[] = {
      {"six digits", R"({"red": "#c50F1f"})", 0x10, 0x1F0FC5, 0},
      {"three digits", R"({"red": "#f80"})", 0x10, 0x0088FF, 0},
      {"escaped key and value", R"({"r\u0065d": "\u0023f80"})", 0x10, 0x0088FF, 0},
      {"later key wins", R"({"red": "#000", "red": "#f00"})", 0x10, 0x0000FF, 0},
      {"later bad value clears", R"({"red": "#f00", "red": "#f0"})", 0, AbsentColor, 0},
      {"not a string", R"({"red": 16711680})", 0, AbsentColor, 0},
      {"an object", R"({"red": {"red": "#f00"}})", 0, AbsentColor, 0},
      {"a blank inside", R"({"red": "#f00 "})", 0, AbsentColor, 0},
      {"no hash", R"({"red": "ff0000"})", 0, AbsentColor, 0},
      {"four digits", R"({"red": "#ff00"})", 0, AbsentColor, 0},
      {"a name", R"({"red": "red"})", 0, AbsentColor, 0},
      {"keys matched exactly", R"({"Red": "#f00", "red ": "#f00", "brightred": "#f00"})", 0,
       AbsentColor, 0},
      {"a long key", R"({"redredredredredredred": "#f00"})", 0, AbsentColor, 0},
      {"nested keys ignored", R"({"x": {"red": "#f00"}, "y": [{"red": "#f00"}]})", 0, AbsentColor,
       0},
      {"one scheme in the list", R"({"red": "#00f", "schemes": [{"red": "#f00"}]})", 0x10, 0x0000FF,
       1},
      {"other values in the list", R"({"schemes": [1, "x", [], {"red": "#f00"}, null]})", 0x10,
       0x0000FF, 1},
      {"a key deeper in the scheme", R"({"schemes": [{"x": {"red": "#f00"}}]})", 0, AbsentColor, 1},
      {"two schemes", R"({"schemes": [{"red": "#f00"}, {"red": "#0f0"}]})", 0, AbsentColor, 2},
      {"the last list counts", R"({"schemes": [{}, {}], "schemes": [{"red": "#f00"}]})", 0x10,
       0x0000FF, 1},
      {"no list after all", R"({"schemes": [{}, {}], "schemes": 0, "red": "#f00"})", 0x10, 0x0000FF,
       0},
      {"a list deeper down", R"({"x": {"schemes": [{}, {}]}, "red": "#f00"})", 0x10, 0x0000FF, 0},
  };
  // Colors come out with red in the low byte: "#c50F1f" gives 0x1F0FC5, and "#f80" doubles each
  // digit into ff, 88, 00, giving 0x0088FF. Exactly one scheme overrides top-level keys. Two
  // schemes store none, and a later non-list "schemes" resets the count to 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Parsed parsed = Parse(c.text);
    EXPECT_EQ(parsed.outcome.error, JsonError::kNone);
    EXPECT_EQ(parsed.found, c.found);
    EXPECT_EQ(parsed.colors[4], c.red);
    EXPECT_EQ(parsed.outcome.schemes, c.schemes);
  }
}

// Every near miss of every key: one letter's case changed, the last cut off,
// one more, the letter that tells the keys apart replaced by another.
TEST_F(JsonParserTest, OnlyAKeySpeltExactlyNamesAColor) {
  for (int key = 0; key < 16; ++key) {
    const std::string name = utf::ToUtf8(JsonColorKeys[key]);
    // The first miss cuts the last letter. The others add an "s", add a two-byte UTF-8 letter, or
    // replace the first letter with "x".
    std::vector<std::string> misses = {name.substr(0, name.size() - 1), name + "s", name + "\u00e9",
                                       "x" + name.substr(1)};
    for (size_t i = 0; i < name.size(); ++i) {
      std::string changed = name;
      // The cast to unsigned char keeps isupper defined for bytes above 127.
      changed[i] = static_cast<char>(std::isupper(static_cast<unsigned char>(changed[i]))
                                         ? std::tolower(changed[i])
                                         : std::toupper(changed[i]));
      misses.push_back(changed);
    }
    // Keys 8 to 15 share a six-letter prefix, so the letter that sets them apart sits at index 6
    // rather than 0.
    const size_t deciding = key < 8 ? 0 : 6;
    for (char letter : std::string("brgypcwBRGYPCW"))
      if (letter != name[deciding]) {
        std::string other = name;
        other[deciding] = letter;
        misses.push_back(other);
      }
    for (const std::string& miss : misses) {
      const Parsed parsed = Parse("{\"" + miss + "\": \"#f00\"}");
      EXPECT_EQ(parsed.found, 0u) << miss;
    }
    // The exact spelling does set a bit, so the zero results above cannot come from a setup that
    // stores nothing.
    EXPECT_NE(Parse("{\"" + name + "\": \"#f00\"}").found, 0u) << name;
  }
}

// Each bad digit sits just outside a hex range: '/' and ':' flank '0'-'9', '@' and 'G' flank
// 'A'-'F', and '`' and 'g' flank 'a'-'f'. Arabic-Indic and fullwidth zeros are digits in Unicode,
// yet are still refused.
TEST_F(JsonParserTest, EveryDigitMustBeHex) {
  const struct {
    const char* value;
    win::ColorRef red;
  } cases[] = {
      {"#09afAF", 0xAFAF09},
      {"#9aF", 0xFFAA99},
      {"#g00", AbsentColor},
      {"#0g0", AbsentColor},
      {"#00g", AbsentColor},
      {"#ff00fg", AbsentColor},
      {"#/00", AbsentColor},
      {"#:00", AbsentColor},
      {"#@00", AbsentColor},
      {"#G00", AbsentColor},
      {"#`00", AbsentColor},
      {"#\u0660\u0660\u0660", AbsentColor},
      {"#\uff10\uff10\uff10", AbsentColor},
  };
  for (const auto& c : cases) {
    const Parsed parsed = Parse(std::string("{\"red\": \"") + c.value + "\"}");
    EXPECT_EQ(parsed.colors[4], c.red) << c.value;
  }
}

TEST_F(JsonParserTest, InvalidJsonNamesItsLineAndStoresNothing) {
  struct Case {
    std::string text;
    JsonError error;
    uint32_t line;
  } cases[] = {
      {"", JsonError::kNotAnObject, 1},
      {"[]", JsonError::kNotAnObject, 1},
      {"{", JsonError::kExpectedKey, 1},
      {"{\"red\": \"#f00\"", JsonError::kExpectedCommaOrBrace, 1},
      {"{\"red\": \"#f00\",}", JsonError::kExpectedKey, 1},
      {"{\"a\": [1,]}", JsonError::kExpectedValue, 1},
      {"{\"a\": [1 2]}", JsonError::kExpectedCommaOrBracket, 1},
      {"{\"a\" 1}", JsonError::kExpectedColon, 1},
      {"{'a': 1}", JsonError::kExpectedKey, 1},
      {"{\"a\": 01}", JsonError::kExpectedCommaOrBrace, 1},
      {"{\"a\": -}", JsonError::kBadNumber, 1},
      {"{\"a\": 1.}", JsonError::kBadNumber, 1},
      {"{\"a\": 1e+}", JsonError::kBadNumber, 1},
      {"{\"a\": +1}", JsonError::kExpectedValue, 1},
      {"{\"a\": tru}", JsonError::kExpectedValue, 1},
      {"{\"a\": NaN}", JsonError::kExpectedValue, 1},
      {"{\"a\": \"\\x\"}", JsonError::kBadEscape, 1},
      {"{\"a\": \"\\u12g4\"}", JsonError::kBadEscape, 1},
      {"{\"a\": \"tab\there\"}", JsonError::kControlCharacter, 1},
      {"{\"a\": \"open", JsonError::kUnterminatedString, 1},
      // An overlong UTF-8 form of the quote does not end the string.
      {"{\"a\": \"x\xC0\xA2}", JsonError::kUnterminatedString, 1},
      {"{} {}", JsonError::kTextAfterEnd, 1},
      {"{}\n// comment", JsonError::kTextAfterEnd, 2},
      {"{\n\n  \"a\": x}", JsonError::kExpectedValue, 3},
      {"{\r\n\r\n  \"a\": x}", JsonError::kExpectedValue, 3},
      {"{\r\r\"a\": x}", JsonError::kExpectedValue, 3},
      {"{\"a\":" + std::string(kJsonDepthCapacity, '[') + std::string(kJsonDepthCapacity, ']') +
           "}",
       JsonError::kTooDeep, 1},
  };
  // Whatever the error, no found bit may survive.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    const Parsed alone = Parse(c.text);
    // On failure, the error's text is printed beside the mismatch.
    EXPECT_EQ(alone.outcome.error, c.error) << utf::ToUtf8(JsonErrorText(alone.outcome.error));
    EXPECT_EQ(alone.outcome.line, c.line);
    EXPECT_EQ(alone.found, 0u);
  }
  // A color before the fault is not stored either.
  EXPECT_EQ(Parse("{\"red\": \"#f00\", \"x\": }").found, 0u);
  // As deep as the cap allows is fine.
  const std::string deepest = "{\"a\":" + std::string(kJsonDepthCapacity - 1, '[') +
                              std::string(kJsonDepthCapacity - 1, ']') + ", \"red\": \"#f00\"}";
  // The enclosing object takes one level, so kJsonDepthCapacity - 1 nested arrays fill the cap
  // exactly, while one more array gives kTooDeep.
  EXPECT_EQ(Parse(deepest).outcome.error, JsonError::kNone);
  // After the deepest arrays close, the red key that follows is still stored.
  EXPECT_EQ(Parse(deepest).found, 0x10u);
}

// Every fixture in Windows Terminal's form, and the settings fixture in the
// encodings Python's json reads, give what Python's json gives.
TEST_F(JsonParserTest, SameColorsAsPythonsJson) {
  // The terminal fixtures are sorted first, then the six encodings of one settings file are added,
  // and the script receives the paths in this same order.
  const std::string fixtures = testing_support::SourceDir() + "/tests/fixtures";
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(fixtures + "/windowsterminal"))
    paths.push_back(entry.path().string());
  std::sort(paths.begin(), paths.end());
  for (const char* encoding : {"utf8", "utf8bom", "utf16le", "utf16be", "utf32le", "utf32be"})
    paths.push_back(fixtures + "/ziruroz_json." + encoding);
  // The script must print one line per path, in the order given, in the same form that this test
  // builds in ours.
  std::string command =
      std::string(PYTHON3) + " " + testing_support::SourceDir() + "/tests/json_reference.py";
  // Each path is single-quoted so the shell passes it as one argument.
  for (const std::string& path : paths) command += " '" + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string reference;
  char chunk[4096];
  // Reads the script's whole output before pclose, so the pipe cannot be closed while output is
  // still waiting.
  for (size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) reference.append(chunk, n);
  // A non-zero status means the script failed, so its output would be no reference.
  ASSERT_EQ(pclose(pipe), 0);

  std::string ours;
  for (const std::string& path : paths) {
    ZirurozColors colors{};
    const int result =
        LoadZiruroz(utf::FromUtf8(path).c_str(), &colors,
                    ZirurozFlags::kAllowIncomplete | ZirurozFlags::kNoSuccessMessage);
    // A failed load becomes the literal line "not loaded", which the script's output has to match.
    ours += (result == 0 ? ColorsText(colors) : "not loaded") + "\n";
  }
  EXPECT_EQ(ours, reference);
  // Even with success messages turned off, the loads must report nothing through Err().
  EXPECT_EQ(Err(), "");
}

// A scheme file in a byte encoding is read by quick passes, one for flat
// objects of plain strings and one for any valid text of plain ASCII, that
// leave the rest to the general reading, which UTF-16 always takes: all
// give the same outcome and colors.
TEST(JsonParser, QuickReadingAgreesWithTheGeneralOne) {
  const std::vector<std::string> texts = {
      "{\n  \"name\": \"Dusk\",\n  \"black\": \"#000000\",\r\n\t\"brightBlue\": \"#12aBcD\"\n}\n",
      "\r\n\r\r\n\n{\"red\":\"#f00\",\"red\":\"#0f0\",\"blue\":\"#00f\",\"blue\":\"x\"}\r\n\n",
      "{}",
      " { } \n",
      "{\"black\": \"#0000000\", \"white\": \"#fff\", \"cyan\": \"#ggg\", \"purple\": \"\"}",
      "{\"a long name that is no color at all\": \"#123456\", \"yellow\": \"#123456\"}",
      "{\"brightblack\": \"#123456\", \"Black\": \"#123456\", \"brightBlack\": \"#123\"}",
      "{\"black\": \"#1\\u0032\\u0033\", \"red\": \"#123456\"}",
      "{\"black\": 5, \"red\": \"#123456\"}",
      "{\"black\": \"#123456\", \"schemes\": [{\"red\": \"#123456\"}]}",
      "{\"schemes\": 1, \"red\": \"#654321\"}",
      "{\"black\": \"#123456\",}",
      "{\"black\": \"#123456\"} x",
      "{\"black\": \"#123456\"\n\n\"red\": \"#123456\"}",
      "{\"black\" \"#123456\"}",
      "{\"black\": \"#12\t3456\"}",
      "{\"black\": \"#123456",
      "{\"bl\xC3\xA4"
      "ck\": \"#123456\", \"red\": \"#123456\"}",
      "[{\"black\": \"#123456\"}]",
      "\n\n{\"black\": \"#123456\"\n,\n\"red\": \"#123456\"\n}\n\n\n",
      // Settings files, nested and with values of every kind.
      "{\r\n  \"copyOnSelect\": false, \"x\": null, \"n\": -1.5e+3,\r\n  \"profiles\": "
      "{\"list\": [{\"name\": \"a\", \"hidden\": true}, [], {}]},\r\n  \"schemes\": "
      "[\r\n    {\"name\": \"One\", \"red\": \"#102030\", \"brightWhite\": \"#abc\"}\r\n  "
      "],\r\n  \"actions\": [{\"keys\": \"ctrl+c\"}]\r\n}\r\n",
      "{\"schemes\": [{\"red\": \"#102030\"}, {\"red\": \"#302010\"}], \"black\": \"#000\"}",
      "{\"schemes\": [], \"black\": \"#000\"}",
      "{\"a\": [1, 2, {\"b\": [true]}], \"schemes\": [{\"blue\": \"#00f\"}]}",
      // Texts the second quick pass gives up on, or finds wrong, in a file
      // that nests.
      "{\"a\": [1], \"schemes\": [{\"red\": \"#12\\u00334\", \"blue\": \"#00f\"}]}",
      "{\"a\": [1], \"name\": \"D\xC3\xBCsk\", \"schemes\": [{\"red\": \"#123\"}]}",
      "{\"a\": [1], \"name\": \"tab\there\", \"red\": \"#123\"}",
      "{\"a\": [1,], \"red\": \"#123\"}",
      "{\"a\": [1]\n\n, \"red\": \"#123\"\n} \xC3\xBC",
      "{\"a\": [1], \"red\": \"#123\"}\n\n\xC3\xBC",
      "{\"a\": [01], \"red\": \"#123\"}",
      "{\"a\": [-], \"red\": \"#123\"}",
      "{\"a\": [tru], \"red\": \"#123\"}",
      "{\"a\": {\"b\": [1\n",
  };
  for (const std::string& text : texts) {
    // The same text is encoded as UTF-8, which may take the quick passes, and as UTF-16LE with a
    // BOM, which takes the general reading, and the two results are compared field by field.
    Parsed parsed[2];
    const files_support::Encoding encodings[2] = {files_support::Encoding::Utf8,
                                                  files_support::Encoding::Utf16LeBom};
    for (int i = 0; i < 2; ++i) {
      parsed[i] = Parsed{{JsonError::kNone, 0, 0}, {}, 0};
      for (auto& entry : parsed[i].colors.entry) entry = AbsentColor;
      MemorySource source(files_support::Encode(text, encodings[i]));
      ASSERT_EQ(
          ParseJsonZiruroz(&source.text, &parsed[i].colors, &parsed[i].found, &parsed[i].outcome),
          0);
      EXPECT_EQ(source.text.position, source.text.size);
    }
    EXPECT_EQ(parsed[0].outcome.error, parsed[1].outcome.error) << text;
    EXPECT_EQ(parsed[0].outcome.line, parsed[1].outcome.line) << text;
    EXPECT_EQ(parsed[0].outcome.schemes, parsed[1].outcome.schemes) << text;
    EXPECT_EQ(parsed[0].found, parsed[1].found) << text;
    EXPECT_EQ(ColorsText(parsed[0].colors), ColorsText(parsed[1].colors)) << text;
  }
  // The first text as the quick pass reads it.
  const Parsed dusk = Parse(texts[0]);
  EXPECT_EQ(dusk.outcome.line, 6u);
  // Black is console index 0 and brightBlue is index 9, the bright half's blue.
  EXPECT_EQ(dusk.found, 1u << 0 | 1u << 9);
  // "#12aBcD" mixes cases and still reads as 0xCDAB12.
  EXPECT_EQ(dusk.colors[9], 0xCDAB12u);
}

}  // namespace
