// A color as a user answers a color dialog, the same in both worlds.
#include "host/color_answer.h"

#include "platform/color_names.h"

namespace host {

namespace {

bool IsBlankChar(char c) { return c == ' ' || c == '\t'; }

// A number 0 to 255 at `at`, decimal or 0x hexadecimal, blanks around it.
bool ReadPart(const std::string& text, size_t& at, unsigned& part) {
  while (at < text.size() && IsBlankChar(text[at])) ++at;
  int base = 10;
  if (text.compare(at, 2, "0x") == 0 || text.compare(at, 2, "0X") == 0) {
    base = 16;
    at += 2;
  }
  const char* digits = base == 16 ? "0123456789abcdefABCDEF" : "0123456789";
  size_t end = text.find_first_not_of(digits, at);
  if (end == std::string::npos) end = text.size();
  if (end == at || end - at > 8) return false;
  unsigned long value = std::stoul(text.substr(at, end - at), nullptr, base);
  if (value > 255) return false;
  part = static_cast<unsigned>(value);
  at = end;
  while (at < text.size() && IsBlankChar(text[at])) ++at;
  return true;
}

// "r,g,b" (or with ";") with three numbers 0 to 255, as @PICKCOLOR reads them.
bool ReadTriple(const std::string& text, uint32_t& color) {
  unsigned parts[3];
  size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    if (!ReadPart(text, at, parts[i])) return false;
    if (i < 2) {
      if (at >= text.size() || (text[at] != ',' && text[at] != ';')) return false;
      ++at;
    }
  }
  if (at != text.size()) return false;
  color = parts[0] | parts[1] << 8 | parts[2] << 16;
  return true;
}

// A W3C name, read as people write it: any case, with blanks, "-" or "_"
// inside, and grey for gray. Its RGB value, or false.
bool ReadName(const std::string& text, uint32_t& rgb) {
  std::string key;
  for (char c : text) {
    if (c == ' ' || c == '-' || c == '_' || c == '\t') continue;
    key += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  for (size_t at; (at = key.find("grey")) != std::string::npos;) key[at + 2] = 'a';
  for (const NamedColor& entry : NamedColorTable) {
    std::string name;
    for (const char16_t* p = entry.name; *p != 0; ++p)
      name += static_cast<char>(*p >= u'A' && *p <= u'Z' ? *p + 32 : *p);
    if (name == key) {
      rgb = entry.value;
      return true;
    }
  }
  return false;
}

// "#rgb" or "#rrggbb".
bool ReadHex(const std::string& text, uint32_t& rgb) {
  if (text.size() != 4 && text.size() != 7) return false;
  if (text[0] != '#' || text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
    return false;
  uint32_t value = static_cast<uint32_t>(std::stoul(text.substr(1), nullptr, 16));
  if (text.size() == 7) {
    rgb = value;
  } else {
    uint32_t r = value >> 8 & 0xF, g = value >> 4 & 0xF, b = value & 0xF;
    rgb = (r * 0x11) << 16 | (g * 0x11) << 8 | b * 0x11;
  }
  return true;
}

}  // namespace

bool ReadColorAnswer(const std::string& text, uint32_t& color) {
  if (ReadTriple(text, color)) return true;
  size_t first = text.find_first_not_of(" \t"), last = text.find_last_not_of(" \t");
  std::string trimmed = first == std::string::npos ? "" : text.substr(first, last - first + 1);
  uint32_t rgb = 0;
  if (!ReadHex(trimmed, rgb) && !ReadName(trimmed, rgb)) return false;
  color = (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
  return true;
}

}  // namespace host
