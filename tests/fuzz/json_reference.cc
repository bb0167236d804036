// Windows Terminal's scheme JSON read the plainest way: the whole text
// decoded first, parsed by recursive descent into a tree of values, and
// the scheme picked from the tree as a script would pick it from what its
// JSON library returns. The reader in files/ must say exactly this.
#include <string>
#include <vector>

#include "files/json_parser.h"
#include "input/text_decoding.h"
#include "tests/fuzz/references.h"

namespace {

// Keeps only what scheme lookup needs. Numbers, true, false and null all become kOther with no
// stored value.
struct Value {
  enum Kind { kOther, kString, kArray, kObject } kind = kOther;
  std::u16string text;
  std::vector<std::u16string> keys;  // an object's, beside its values in items
  std::vector<Value> items;
};

// Parses the decoded text by recursive descent with the cursor i_. The first failure stops the
// parse and sets error and errorAt.
class Parser {
 public:
  // Holds a reference, so the text must outlive the parser.
  explicit Parser(const std::u16string& text) : s_(text) {}

  // The document, or false with the error and where it was found.
  bool Document(Value* value) {
    Space();
    // A single U+FEFF is allowed among the leading spaces; a second one fails as kNotAnObject.
    if (Current() == 0xFEFF) {
      ++i_;
      Space();
    }
    if (Current() != '{') return Fail(JsonError::kNotAnObject);
    if (!Parse(value, 0)) return false;
    Space();
    // Current() < 0 means the end of the text; any other character left after the trailing space
    // is kTextAfterEnd.
    return Current() < 0 || Fail(JsonError::kTextAfterEnd);
  }

  JsonError error = JsonError::kNone;
  size_t errorAt = 0;

 private:
  // -1 past the end, which matches no character the parser tests for.
  int32_t Current() const { return i_ < s_.size() ? s_[i_] : -1; }
  bool Fail(JsonError e) {
    error = e;
    // errorAt is later turned into a line number.
    errorAt = i_;
    return false;
  }
  // Only the four JSON whitespace characters are skipped; any other space character is an error at
  // the point where it appears.
  void Space() {
    while (Current() == ' ' || Current() == '\t' || Current() == '\n' || Current() == '\r') ++i_;
  }
  bool Digits() {
    if (Current() < '0' || Current() > '9') return false;
    while (Current() >= '0' && Current() <= '9') ++i_;
    return true;
  }

  bool Parse(Value* value, uint32_t depth) {
    const int32_t c = Current();
    if (c == '{' || c == '[') {
      // The document's object has depth 1, so at most kJsonDepthCapacity containers can be open. A
      // deeper '{' or '[' fails before it is consumed, and errorAt points at it.
      if (depth == kJsonDepthCapacity) return Fail(JsonError::kTooDeep);
      ++i_;
      return c == '{' ? Object(value, depth + 1) : Array(value, depth + 1);
    }
    if (c == '"') {
      ++i_;
      value->kind = Value::kString;
      return String(&value->text);
    }
    // Follows the JSON number grammar, and the value is not kept. For "-01" the 0 is taken, and
    // the caller then rejects the 1.
    if (c == '-' || (c >= '0' && c <= '9')) {
      if (c == '-') ++i_;
      if (Current() == '0')
        ++i_;
      else if (!Digits())
        return Fail(JsonError::kBadNumber);
      if (Current() == '.') {
        ++i_;
        if (!Digits()) return Fail(JsonError::kBadNumber);
      }
      if (Current() == 'e' || Current() == 'E') {
        ++i_;
        if (Current() == '+' || Current() == '-') ++i_;
        if (!Digits()) return Fail(JsonError::kBadNumber);
      }
      return true;
    }
    // Matched as a prefix, so "trueX" takes true and leaves X for the caller to reject.
    for (const std::u16string word : {u"true", u"false", u"null"}) {
      if (s_.compare(i_, word.size(), word) == 0) {
        i_ += word.size();
        return true;
      }
    }
    return Fail(JsonError::kExpectedValue);
  }

  bool Object(Value* value, uint32_t depth) {
    value->kind = Value::kObject;
    Space();
    // An empty object is accepted only right after '{'. A trailing comma leads back to the loop,
    // which then demands a key.
    if (Current() == '}') {
      ++i_;
      return true;
    }
    for (;;) {
      Space();
      if (Current() != '"') return Fail(JsonError::kExpectedKey);
      ++i_;
      std::u16string key;
      if (!String(&key)) return false;
      Space();
      if (Current() != ':') return Fail(JsonError::kExpectedColon);
      ++i_;
      Space();
      // Duplicate keys are all kept in order.
      value->keys.push_back(key);
      value->items.emplace_back();
      if (!Parse(&value->items.back(), depth)) return false;
      Space();
      if (Current() == ',') {
        ++i_;
        continue;
      }
      if (Current() == '}') {
        ++i_;
        return true;
      }
      return Fail(JsonError::kExpectedCommaOrBrace);
    }
  }

  bool Array(Value* value, uint32_t depth) {
    value->kind = Value::kArray;
    Space();
    if (Current() == ']') {
      ++i_;
      return true;
    }
    for (;;) {
      Space();
      value->items.emplace_back();
      if (!Parse(&value->items.back(), depth)) return false;
      Space();
      if (Current() == ',') {
        ++i_;
        continue;
      }
      if (Current() == ']') {
        ++i_;
        return true;
      }
      return Fail(JsonError::kExpectedCommaOrBracket);
    }
  }

  bool String(std::u16string* text) {
    for (;;) {
      const int32_t c = Current();
      if (c < 0) return Fail(JsonError::kUnterminatedString);
      if (c == '"') {
        ++i_;
        return true;
      }
      // Raw units below U+0020 are rejected; every unit from U+0020 up is kept as it is.
      if (c < 0x20) return Fail(JsonError::kControlCharacter);
      ++i_;
      if (c != '\\') {
        *text += static_cast<char16_t>(c);
        continue;
      }
      // The escape letter at an index in from maps to the character at the same index in to.
      const std::u16string from = u"\"\\/bfnrt", to = u"\"\\/\b\f\n\r\t";
      const size_t at = Current() < 0 ? std::u16string::npos : from.find(Current());
      if (at != std::u16string::npos) {
        ++i_;
        *text += to[at];
        continue;
      }
      // The end of the text also lands here and fails as kBadEscape.
      if (Current() != 'u') return Fail(JsonError::kBadEscape);
      ++i_;
      uint32_t unit = 0;
      for (int k = 0; k < 4; ++k, ++i_) {
        const int32_t h = Current();
        int digit = h >= '0' && h <= '9'   ? h - '0'
                    : h >= 'a' && h <= 'f' ? h - 'a' + 10
                    : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                           : -1;
        if (digit < 0) return Fail(JsonError::kBadEscape);
        unit = unit * 16 + static_cast<uint32_t>(digit);
      }
      *text += static_cast<char16_t>(unit);
    }
  }

  const std::u16string& s_;
  size_t i_ = 0;
};

// The last value of `key` in an object, or null.
const Value* Member(const Value& object, const std::u16string& key) {
  // Scans every key, so the last duplicate wins.
  const Value* found = nullptr;
  for (size_t i = 0; i < object.keys.size(); ++i)
    if (object.keys[i] == key) found = &object.items[i];
  return found;
}

// Accepts only a string of the form #RGB or #RRGGBB, with hex digits in either case. #abc widens
// to #aabbcc, and the digits are read as 0xRRGGBB before SwapRedBlue.
win::ColorRef Hex(const Value* value) {
  if (value == nullptr || value->kind != Value::kString) return AbsentColor;
  const std::u16string& t = value->text;
  if ((t.size() != 4 && t.size() != 7) || t[0] != u'#') return AbsentColor;
  std::u16string digits = t.substr(1);
  for (char16_t d : digits)
    if (!((d >= '0' && d <= '9') || (d >= 'a' && d <= 'f') || (d >= 'A' && d <= 'F')))
      return AbsentColor;
  if (digits.size() == 3)
    digits = {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
  uint32_t rgb = 0;
  for (char16_t d : digits)
    rgb = rgb * 16 + static_cast<uint32_t>(d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10);
  return SwapRedBlue(rgb);
}

}  // namespace

int ReferenceParseJsonZiruroz(SourceText* source, ZirurozColors* colors, FoundSet* found,
                              JsonOutcome* outcome) {
  // Decoded as the reader decodes: an overlong UTF-8 form of an ASCII
  // character is the replacement character.
  std::u16string text;
  const bool bytes = source->encoding == Utf8 || source->encoding == Ansi;
  while (source->position < source->size) {
    // ascii looks at the raw first byte before ReadChar consumes it. A multi-byte UTF-8 form, or
    // an Ansi byte of 0x80 or more, that decodes below 0x80 becomes U+FFFD.
    const bool ascii = source->data[source->position] < 0x80;
    int32_t c = ReadChar(source);
    if (c < 0) break;
    if (bytes && !ascii && c < 0x80) c = 0xFFFD;
    text += static_cast<char16_t>(c);
  }
  // The whole source counts as read, so a following ReadChar finds the end even if decoding
  // stopped early.
  source->position = source->size;
  Parser parser(text);
  Value document;
  *outcome = JsonOutcome{JsonError::kNone, 1, 0};
  if (!parser.Document(&document)) {
    outcome->error = parser.error;
    for (size_t i = 0; i < parser.errorAt; ++i)
      if (text[i] == u'\r' || (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')))
        ++outcome->line;
    return 0;
  }
  // On success, the line count covers the whole text.
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == u'\r' || (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r'))) ++outcome->line;
  // Without a schemes array, the document itself is the scheme. With one, elements that are not
  // objects are ignored, and unless exactly one object remains, only the count is reported and no
  // colors are stored.
  const Value* scheme = &document;
  const Value* list = Member(document, u"schemes");
  if (list != nullptr && list->kind == Value::kArray) {
    std::vector<const Value*> schemes;
    for (const Value& item : list->items)
      if (item.kind == Value::kObject) schemes.push_back(&item);
    outcome->schemes = static_cast<uint32_t>(schemes.size());
    if (schemes.size() != 1) return 0;
    scheme = schemes[0];
  }
  // A key whose value is missing or is not a valid hex string is skipped. TerminalIndex picks the
  // entry and the found bit for each key.
  for (int key = 0; key < 16; ++key) {
    const win::ColorRef color = Hex(Member(*scheme, JsonColorKeys[key]));
    if (!IsRealColor(color)) continue;
    (*colors)[TerminalIndex(key)] = color;
    *found |= 1u << TerminalIndex(key);
  }
  return 0;
}
