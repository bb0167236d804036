/*
 * Builds inputs for the ziruroz file tests. MemorySource wraps in-memory bytes as a SourceText and
 * detects their encoding as for a file. Encode writes UTF-8 text in each listed encoding.
 * FixtureColors and ColorsText give the expected colors and a printable form for comparing them.
 */
#include "tests/ziruroz_files_support.h"

#include <cstdio>
#include <map>

#include "input/encoding_detection.h"
#include "input/text_decoding.h"
#include "platform/utf.h"
#include "tests/test_support.h"

namespace files_support {

// `bytes` is declared before `text`, so it is filled first and text.data can point into it. The
// deleted copy keeps that pointer from outliving the string.
MemorySource::MemorySource(std::string from) : bytes(std::move(from)) {
  text.data = reinterpret_cast<const uint8_t*>(bytes.data());
  text.size = static_cast<uint32_t>(bytes.size());
  text.ansiCodePage = 1252;
  FindCodePageTables(text.ansiCodePage, &text.ansiTable);
  text.replacement = 0xFFFD;
  // Detection runs last, once the data, size, code page table and replacement character are all
  // set.
  DetectTextEncoding(&text);
}

const char* EncodingName(Encoding encoding) {
  switch (encoding) {
    case Encoding::Utf8: return "utf8";
    case Encoding::Utf8Bom: return "utf8bom";
    case Encoding::Utf16LeBom: return "utf16le";
    case Encoding::Utf16BeBom: return "utf16be";
    case Encoding::Utf32LeBom: return "utf32le";
    case Encoding::Utf32Be: return "utf32be";
    case Encoding::Ansi1252: return "ansi1252";
  }
  return "?";
}

namespace {

// Writes the low `bytes` bytes of value. For example, 0xFEFF as two bytes comes out FE FF in
// big-endian order and FF FE in little-endian order.
void PutUnit(std::string& out, uint32_t value, int bytes, bool bigEndian) {
  for (int i = 0; i < bytes; ++i) {
    int shift = 8 * (bigEndian ? bytes - 1 - i : i);
    out += static_cast<char>((value >> shift) & 0xFF);
  }
}

char To1252(char16_t c) {
  static const std::map<char16_t, char> kPunctuation = {
      {0x20AC, '\x80'}, {0x2013, '\x96'}, {0x2014, '\x97'}, {0x2018, '\x91'},
      {0x2019, '\x92'}, {0x201C, '\x93'}, {0x201D, '\x94'}};
  // Characters below 0x80 and from 0xA0 to 0xFF keep their value as one byte. The others are
  // looked up in the table, and anything not found becomes '?'.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  auto it = kPunctuation.find(c);
  return it != kPunctuation.end() ? it->second : '?';
}

}  // namespace

std::string Encode(const std::string& utf8, Encoding encoding) {
  std::u16string wide = utf::FromUtf8(utf8);
  std::string out;
  switch (encoding) {
    case Encoding::Utf8: return utf8;
    case Encoding::Utf8Bom: return "\xEF\xBB\xBF" + utf8;
    case Encoding::Utf16LeBom:
    case Encoding::Utf16BeBom: {
      bool big = encoding == Encoding::Utf16BeBom;
      PutUnit(out, 0xFEFF, 2, big);
      for (char16_t c : wide) PutUnit(out, c, 2, big);
      return out;
    }
    case Encoding::Utf32LeBom:
      PutUnit(out, 0xFEFF, 4, false);
      for (char16_t c : wide) PutUnit(out, c, 4, false);
      return out;
    case Encoding::Utf32Be:
      for (char16_t c : wide) PutUnit(out, c, 4, true);
      return out;
    case Encoding::Ansi1252:
      for (char16_t c : wide) out += To1252(c);
      return out;
  }
  return out;
}

ZirurozColors FixtureColors() {
  static const uint32_t kRgb[16] = {0x0c0c0c, 0x0037da, 0x13a10e, 0x3a96dd, 0xc50f1f, 0x881798,
                                    0xc19c00, 0xcccccc, 0x696969, 0x3b78ff, 0x16c60c, 0x61d6d6,
                                    0xe74856, 0xb4009e, 0xf9f1a5, 0xf2f2f2};
  ZirurozColors colors{};
  // Each table entry goes through SwapRedBlue before it is stored.
  for (int i = 0; i < 16; ++i) colors[i] = SwapRedBlue(kRgb[i]);
  return colors;
}

std::string FixturePath(const std::string& name) {
  return testing_support::SourceDir() + "/tests/fixtures/" + name;
}

std::string ColorsText(const ZirurozColors& colors) {
  std::string text;
  char item[16];
  for (int i = 0; i < 16; ++i) {
    // Eight upper-case hex digits per color, separated by single spaces. The 16-byte item has room
    // for the space, the digits and the NUL.
    std::snprintf(item, sizeof item, "%s%08X", i == 0 ? "" : " ", colors[i]);
    text += item;
  }
  return text;
}

}  // namespace files_support
