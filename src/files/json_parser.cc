#include "files/json_parser.h"

#include <array>
#include <bit>
#include <cstring>
#include <string>

#include "base/text.h"
#include "input/text_decoding.h"

namespace {

// The keys, where the look-ups below can read them while compiling.
constexpr const char16_t* JsonColorKeysText[16] = {
    u"black",      u"red",          u"green",       u"yellow",     u"blue",        u"purple",
    u"cyan",       u"white",        u"brightBlack", u"brightRed",  u"brightGreen", u"brightYellow",
    u"brightBlue", u"brightPurple", u"brightCyan",  u"brightWhite"};

}  // namespace

const char16_t* const JsonColorKeys[16] = {
    JsonColorKeysText[0],  JsonColorKeysText[1],  JsonColorKeysText[2],  JsonColorKeysText[3],
    JsonColorKeysText[4],  JsonColorKeysText[5],  JsonColorKeysText[6],  JsonColorKeysText[7],
    JsonColorKeysText[8],  JsonColorKeysText[9],  JsonColorKeysText[10], JsonColorKeysText[11],
    JsonColorKeysText[12], JsonColorKeysText[13], JsonColorKeysText[14], JsonColorKeysText[15]};

const char16_t* JsonErrorText(JsonError error) {
  switch (error) {
    case JsonError::kNone: return u"no error";
    case JsonError::kExpectedValue: return u"expected a value";
    case JsonError::kExpectedKey: return u"expected a name in double quotes";
    case JsonError::kExpectedColon: return u"expected \":\" after a name";
    case JsonError::kExpectedCommaOrBrace: return u"expected \",\" or \"}\"";
    case JsonError::kExpectedCommaOrBracket: return u"expected \",\" or \"]\"";
    case JsonError::kBadNumber: return u"a number without digits";
    case JsonError::kBadEscape: return u"a backslash that starts no escape";
    case JsonError::kControlCharacter: return u"a control character in a string";
    case JsonError::kUnterminatedString: return u"a string that does not end";
    case JsonError::kTextAfterEnd: return u"text after the end";
    case JsonError::kTooDeep: return u"nested too deeply";
    case JsonError::kNotAnObject: return u"expected \"{\"";
  }
  return u"";
}

namespace {

// Strings are kept only as far as a key or a color can reach; a longer one
// matches nothing.
constexpr uint32_t kStringCapacity = 16;
// A character that no key or color holds, for those not kept as they are.
constexpr char16_t kNoMatch = 0xFFFF;

bool IsJsonSpace(int32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Passes over the blanks and line ends of bytes from `at`, counting a line
// for each LF, CR or CR LF; the first byte that is none of them.
const uint8_t* SkipSpaceBytes(const uint8_t* at, const uint8_t* end, uint32_t& line) {
  bool afterCr = false;
  for (; at != end; ++at) {
    const uint8_t b = *at;
    if (b == '\n') {
      line += afterCr ? 0 : 1;
    } else if (b == '\r') {
      ++line;
    } else if (b != ' ' && b != '\t') {
      break;
    }
    afterCr = b == '\r';
  }
  return at;
}

// The high bit of each byte of `word` that ends a run inside a string: a
// quote, a backslash or a control character. Only the lowest mark is sure
// (a borrow may mark a byte after it), and only the lowest is used.
uint64_t Stops(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
  auto equal = [word](uint8_t c) {
    const uint64_t x = word ^ (kOnes * c);
    return (x - kOnes) & ~x & kHighs;
  };
  const uint64_t below = (word - kOnes * 0x20) & ~word & kHighs;
  return equal('"') | equal('\\') | below;
}

// Passes over printable ASCII inside a string from `at`: the first byte that
// is a quote, a backslash, a control byte or 0x80 and above, or `end`.
// Eight bytes at a time where they are there.
const uint8_t* SkipPlainAscii(const uint8_t* at, const uint8_t* end) {
  if constexpr (std::endian::native == std::endian::little) {
    for (; end - at >= 8; at += 8) {
      uint64_t word;
      std::memcpy(&word, at, 8);
      const uint64_t stops = Stops(word) | (word & 0x8080808080808080u);
      if (stops != 0) return at + std::countr_zero(stops) / 8;
    }
  }
  while (at != end && *at >= 0x20 && *at < 0x80 && *at != '"' && *at != '\\') ++at;
  return at;
}

// The characters of the source, one ahead: in the byte encodings an ASCII
// byte is its own character and never part of another one, so those are
// taken straight from the bytes; everything else is decoded by ReadChar.
// Lines are counted in the white space between tokens, the only place
// where a line may end in valid JSON.
class JsonReader {
 public:
  explicit JsonReader(SourceText* source)
      : source_(source),
        bytes_(source->encoding == Utf8 || source->encoding == Ansi),
        data_(source->data),
        size_(source->size),
        position_(source->position) {
    Load();
  }
  ~JsonReader() { source_->position = size_; }

  int32_t Current() const { return current_; }
  uint32_t Line() const { return line_; }

  void Take() {
    position_ = next_;
    Load();
  }

  void SkipSpace() {
    if (bytes_ && IsJsonSpace(current_)) {
      // Blanks and line ends are single bytes here: a run of them at once.
      position_ =
          static_cast<uint32_t>(SkipSpaceBytes(data_ + position_, data_ + size_, line_) - data_);
      Load();
      return;
    }
    bool afterCr = false;
    while (IsJsonSpace(current_)) {
      if (current_ == '\r') ++line_;
      if (current_ == '\n' && !afterCr) ++line_;
      afterCr = current_ == '\r';
      Take();
    }
  }

  // Past the opening quote: reads to the closing one, keeping the first
  // kStringCapacity characters in `text` and the full length in `*length`.
  JsonError String(char16_t* text, uint32_t* length) {
    uint32_t n = 0;
    for (;;) {
      if (bytes_) {
        // A run of plain bytes at once; a byte of 0x80 or above is part of a
        // character that no key holds.
        uint32_t p = position_;
        if constexpr (std::endian::native == std::endian::little) {
          // Eight bytes at a time up to the first quote, backslash or control
          // byte; only the bytes a key or a color can use are kept.
          while (size_ - p >= 8) {
            uint64_t word;
            std::memcpy(&word, data_ + p, 8);
            const uint64_t stops = Stops(word);
            const uint32_t run =
                stops == 0 ? 8 : static_cast<uint32_t>(std::countr_zero(stops) / 8);
            for (uint32_t k = 0; k < run && n + k < kStringCapacity; ++k)
              text[n + k] = data_[p + k] < 0x80 ? data_[p + k] : kNoMatch;
            n += run;
            p += run;
            if (stops != 0) break;
          }
        }
        while (p < size_) {
          const uint8_t b = data_[p];
          if (b == '"' || b == '\\' || b < 0x20) break;
          if (n < kStringCapacity) text[n] = b < 0x80 ? b : kNoMatch;
          ++n;
          ++p;
        }
        if (p != position_) {
          position_ = next_ = p;
          Load();
        }
      }
      const int32_t c = current_;
      if (c < 0) return JsonError::kUnterminatedString;
      if (c == '"') {
        Take();
        *length = n;
        return JsonError::kNone;
      }
      if (c < 0x20) return JsonError::kControlCharacter;
      char16_t unit = static_cast<char16_t>(c);
      if (c == '\\') {
        Take();
        const JsonError error = Escape(&unit);
        if (error != JsonError::kNone) return error;
      } else {
        Take();
      }
      if (n < kStringCapacity) text[n] = unit;
      ++n;
    }
  }

  // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?; it ends at the first
  // character that cannot go on, which the caller judges.
  JsonError Number() {
    if (current_ == '-') Take();
    if (current_ == '0') {
      Take();
    } else if (!Digits()) {
      return JsonError::kBadNumber;
    }
    if (current_ == '.') {
      Take();
      if (!Digits()) return JsonError::kBadNumber;
    }
    if (current_ == 'e' || current_ == 'E') {
      Take();
      if (current_ == '+' || current_ == '-') Take();
      if (!Digits()) return JsonError::kBadNumber;
    }
    return JsonError::kNone;
  }

  // true, false or null, whose first letter is the current character.
  bool Literal() {
    const char* word = current_ == 't' ? "true" : current_ == 'f' ? "false" : "null";
    for (; *word != 0; ++word) {
      if (current_ != *word) return false;
      Take();
    }
    return true;
  }

 private:
  void Load() {
    if (position_ >= size_) {
      current_ = -1;
      next_ = position_;
      return;
    }
    if (bytes_ && data_[position_] < 0x80) {
      current_ = data_[position_];
      next_ = position_ + 1;
      return;
    }
    source_->position = position_;
    current_ = ReadChar(source_);
    next_ = source_->position;
    // An overlong UTF-8 form of an ASCII character is no quote or brace.
    if (bytes_ && current_ >= 0 && current_ < 0x80) current_ = 0xFFFD;
  }

  bool Digits() {
    if (current_ < '0' || current_ > '9') return false;
    while (current_ >= '0' && current_ <= '9') Take();
    return true;
  }

  JsonError Escape(char16_t* unit) {
    static constexpr char kFrom[] = "\"\\/bfnrt";
    static constexpr char16_t kTo[] = u"\"\\/\b\f\n\r\t";
    for (int i = 0; kFrom[i] != 0; ++i) {
      if (current_ == kFrom[i]) {
        *unit = kTo[i];
        Take();
        return JsonError::kNone;
      }
    }
    if (current_ != 'u') return JsonError::kBadEscape;
    Take();
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const int32_t c = current_;
      if (c < 0 || !IsHexDigit(static_cast<char32_t>(c))) return JsonError::kBadEscape;
      value = value * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
      Take();
    }
    *unit = static_cast<char16_t>(value);
    return JsonError::kNone;
  }

  SourceText* source_;
  bool bytes_;
  const uint8_t* data_;
  uint32_t size_;
  uint32_t position_;
  uint32_t next_ = 0;
  int32_t current_ = -1;
  uint32_t line_ = 1;
};

// A text of units, or of the bytes of printable ASCII, and a known one.
template <typename Char>
bool SameText(const Char* text, uint32_t length, const char16_t* known) {
  uint32_t i = 0;
  for (; i < length; ++i)
    if (known[i] == 0 || text[i] != known[i]) return false;
  return known[i] == 0;
}

// The key's number for the letter that tells it ("b" stands for blue here),
// -1 for a letter no key has: a look-up, where a switch on the letter cost
// a mispredicted jump for most keys of a file.
constexpr auto kKeyOfLetter = [] {
  std::array<int8_t, 128> table{};
  table.fill(-1);
  table['b'] = 4;
  table['r'] = 1;
  table['g'] = 2;
  table['y'] = 3;
  table['p'] = 5;
  table['c'] = 6;
  table['w'] = 7;
  return table;
}();

constexpr auto kColorKeyLengths = [] {
  std::array<uint32_t, 16> lengths{};
  for (size_t key = 0; key < 16; ++key)
    lengths[key] =
        static_cast<uint32_t>(std::char_traits<char16_t>::length(JsonColorKeysText[key]));
  return lengths;
}();

// The keys as bytes, for texts of bytes.
constexpr auto kColorKeyBytes = [] {
  std::array<std::array<char, 16>, 16> keys{};
  for (size_t key = 0; key < 16; ++key)
    for (size_t i = 0; JsonColorKeysText[key][i] != 0; ++i)
      keys[key][i] = static_cast<char>(JsonColorKeysText[key][i]);
  return keys;
}();

// The key's number in the terminal's order, or -1. Most keys of a file are
// color keys: one comparison after a look at the length and a letter. A
// text of bytes is printable ASCII.
template <typename Char>
int FindColorKey(const Char* text, uint32_t length) {
  if (length < 3 || length > 12) return -1;
  const bool bright = length > 6 && text[0] == u'b' && text[1] == u'r' && text[2] == u'i';
  const char16_t letter = bright ? AsciiLower(text[6]) : text[0];
  if (letter >= 128) return -1;
  int key = kKeyOfLetter[letter];
  if (key < 0) return -1;
  if (key == 4) {
    // "black" and "blue" share their first letter, "brightBlack" and
    // "brightBlue" theirs after "bright".
    if (bright ? length == 11 : length == 5 && text[1] == u'l' && text[2] == u'a') key = 0;
  }
  if (bright) key += 8;
  if (length != kColorKeyLengths[key]) return -1;
  if constexpr (sizeof(Char) == 1)
    return std::memcmp(text, kColorKeyBytes[key].data(), length) == 0 ? key : -1;
  else
    return std::memcmp(text, JsonColorKeysText[key], length * sizeof(char16_t)) == 0 ? key : -1;
}

// The value of each ASCII hex digit, -1 for any other character.
constexpr auto kHexValues = [] {
  std::array<int8_t, 128> table{};
  table.fill(-1);
  for (int c = '0'; c <= '9'; ++c) table[c] = static_cast<int8_t>(c - '0');
  for (int c = 'a'; c <= 'f'; ++c) table[c] = static_cast<int8_t>(c - 'a' + 10);
  for (int c = 'A'; c <= 'F'; ++c) table[c] = static_cast<int8_t>(c - 'A' + 10);
  return table;
}();

template <typename Char>
int HexValue(Char c) {
  return c < 128 ? kHexValues[c] : -1;
}

// "#rrggbb" or "#rgb" as a COLORREF; AbsentColor for any other text. The
// digits are all read before one test, which costs no branch a digit.
template <typename Char>
win::ColorRef HexColor(const Char* text, uint32_t length) {
  if ((length != 7 && length != 4) || text[0] != u'#') return AbsentColor;
  int digits[6];
  int any = 0;
  for (uint32_t i = 1; i < length; ++i) any |= digits[i - 1] = HexValue(text[i]);
  if (any < 0) return AbsentColor;
  const bool shortForm = length == 4;
  auto component = [&](int i) {
    return shortForm ? digits[i] * 17 : digits[2 * i] * 16 + digits[2 * i + 1];
  };
  return static_cast<win::ColorRef>(component(0) | component(1) << 8 | component(2) << 16);
}

// The colors one object defines so far.
struct SchemeColors {
  ZirurozColors colors;
  FoundSet found = 0;
  void Clear() {
    for (auto& entry : colors.entry) entry = AbsentColor;
    found = 0;
  }
  void Set(int key, win::ColorRef color) {
    const int index = TerminalIndex(key);
    colors[index] = color;
    if (IsRealColor(color))
      found |= 1u << index;
    else
      found &= ~(1u << index);
  }
};

enum class Expect { kValue, kValueOrEnd, kKey, kKeyOrEnd, kCommaOrEnd };

// Where the value after a key belongs: a color of the top object or of the
// first scheme in the list, the list itself, or nowhere.
struct Pending {
  SchemeColors* scheme = nullptr;
  int colorKey = -1;
  bool schemes = false;
};

// JsonReader over bytes of ASCII without escapes and control characters,
// as most files are: each byte its own character, a string a run of
// bytes. Anything else (a byte of 0x80 or above, a backslash or control
// byte in a string) makes it give up: Gave() is then true and what was read
// is not used.
class AsciiJsonReader {
 public:
  explicit AsciiJsonReader(SourceText* source)
      : at_(source->data + source->position), end_(source->data + source->size) {}

  bool Gave() const { return gave_; }
  uint32_t Line() const { return line_; }

  // The byte as a character; the end (-1) where the reading gives up.
  int32_t Current() const {
    if (at_ == end_) return -1;
    if (*at_ < 0x80) return *at_;
    gave_ = true;
    return -1;
  }

  void Take() {
    if (at_ != end_) ++at_;
  }

  void SkipSpace() { at_ = SkipSpaceBytes(at_, end_, line_); }

  // As JsonReader::String for a run of printable ASCII.
  JsonError String(char16_t* text, uint32_t* length) {
    const uint8_t* const start = at_;
    at_ = SkipPlainAscii(at_, end_);
    if (at_ == end_) return JsonError::kUnterminatedString;
    if (*at_ != '"') {
      gave_ = true;
      return JsonError::kUnterminatedString;
    }
    const auto n = static_cast<uint32_t>(at_ - start);
    for (uint32_t i = 0; i < n && i < kStringCapacity; ++i) text[i] = start[i];
    *length = n;
    ++at_;
    return JsonError::kNone;
  }

  // As JsonReader::Number.
  JsonError Number() {
    if (Current() == '-') Take();
    if (Current() == '0') {
      Take();
    } else if (!Digits()) {
      return JsonError::kBadNumber;
    }
    if (Current() == '.') {
      Take();
      if (!Digits()) return JsonError::kBadNumber;
    }
    if (Current() == 'e' || Current() == 'E') {
      Take();
      if (Current() == '+' || Current() == '-') Take();
      if (!Digits()) return JsonError::kBadNumber;
    }
    return JsonError::kNone;
  }

  // As JsonReader::Literal.
  bool Literal() {
    const char* word = Current() == 't' ? "true" : Current() == 'f' ? "false" : "null";
    for (; *word != 0; ++word) {
      if (Current() != *word) return false;
      Take();
    }
    return true;
  }

 private:
  bool Digits() {
    if (at_ == end_ || *at_ < '0' || *at_ > '9') return false;
    while (at_ != end_ && *at_ >= '0' && *at_ <= '9') ++at_;
    return true;
  }

  const uint8_t* at_;
  const uint8_t* end_;
  uint32_t line_ = 1;
  mutable bool gave_ = false;
};

template <typename Reader>
class SchemeReader {
 public:
  explicit SchemeReader(SourceText* source) : reader_(source) {
    top_.Clear();
    first_.Clear();
  }

  JsonOutcome Read() {
    JsonOutcome outcome{JsonError::kNone, 1, 0};
    outcome.error = Run();
    outcome.line = reader_.Line();
    outcome.schemes = list_ && outcome.error == JsonError::kNone ? schemes_ : 0;
    return outcome;
  }

  // Whether the reader gave up (an AsciiJsonReader).
  bool Gave() const { return reader_.Gave(); }

  // The colors the file defines, when it holds one scheme; null otherwise.
  const SchemeColors* Scheme() const {
    if (!list_) return &top_;
    return schemes_ == 1 ? &first_ : nullptr;
  }

 private:
  JsonError Run() {
    reader_.SkipSpace();
    if (reader_.Current() == 0xFEFF) {  // a mark the detection did not take
      reader_.Take();
      reader_.SkipSpace();
    }
    if (reader_.Current() != '{') return JsonError::kNotAnObject;
    Expect expect = Expect::kValue;
    for (;;) {
      reader_.SkipSpace();
      const int32_t c = reader_.Current();
      JsonError error = JsonError::kNone;
      switch (expect) {
        case Expect::kValueOrEnd:
          if (c == ']') {
            Close();
            expect = Expect::kCommaOrEnd;
            break;
          }
          [[fallthrough]];
        case Expect::kValue: error = Value(&expect); break;
        case Expect::kKeyOrEnd:
          if (c == '}') {
            Close();
            expect = Expect::kCommaOrEnd;
            break;
          }
          [[fallthrough]];
        case Expect::kKey:
          error = Key();
          expect = Expect::kValue;
          break;
        case Expect::kCommaOrEnd:
          if (depth_ == 0) return c < 0 ? JsonError::kNone : JsonError::kTextAfterEnd;
          error = AfterValue(&expect);
          break;
      }
      if (error != JsonError::kNone) return error;
    }
  }

  bool InObject() const { return (open_[(depth_ - 1) / 64] >> ((depth_ - 1) % 64) & 1) != 0; }

  JsonError Open(bool object) {
    if (depth_ == kJsonDepthCapacity) return JsonError::kTooDeep;
    const uint64_t bit = uint64_t{1} << (depth_ % 64);
    if (object)
      open_[depth_ / 64] |= bit;
    else
      open_[depth_ / 64] &= ~bit;
    ++depth_;
    reader_.Take();
    return JsonError::kNone;
  }

  void Close() {
    if (depth_ == 2) inList_ = false;
    --depth_;
    reader_.Take();
  }

  JsonError Value(Expect* expect) {
    const Pending pending = pending_;
    pending_ = Pending{};
    const int32_t c = reader_.Current();
    if (pending.scheme != nullptr && c != '"') pending.scheme->Set(pending.colorKey, AbsentColor);
    *expect = Expect::kCommaOrEnd;
    if (c == '{') {
      if (inList_ && depth_ == 2) ++schemes_;
      *expect = Expect::kKeyOrEnd;
      return Open(true);
    }
    if (c == '[') {
      *expect = Expect::kValueOrEnd;
      if (pending.schemes) list_ = inList_ = true;
      return Open(false);
    }
    if (c == '"') {
      reader_.Take();
      char16_t text[kStringCapacity];
      uint32_t length = 0;
      const JsonError error = reader_.String(text, &length);
      if (error == JsonError::kNone && pending.scheme != nullptr)
        pending.scheme->Set(pending.colorKey,
                            length <= kStringCapacity ? HexColor(text, length) : AbsentColor);
      return error;
    }
    if (c == '-' || (c >= '0' && c <= '9')) return reader_.Number();
    if ((c == 't' || c == 'f' || c == 'n') && reader_.Literal()) return JsonError::kNone;
    return JsonError::kExpectedValue;
  }

  JsonError Key() {
    if (reader_.Current() != '"') return JsonError::kExpectedKey;
    reader_.Take();
    char16_t text[kStringCapacity];
    uint32_t length = 0;
    JsonError error = reader_.String(text, &length);
    if (error != JsonError::kNone) return error;
    SchemeColors* scheme = depth_ == 1                               ? &top_
                           : depth_ == 3 && inList_ && schemes_ == 1 ? &first_
                                                                     : nullptr;
    if (scheme != nullptr) {
      const int key = FindColorKey(text, length);
      if (key >= 0) pending_ = Pending{scheme, key, false};
    }
    if (depth_ == 1 && length <= kStringCapacity && SameText(text, length, u"schemes")) {
      // The last "schemes" counts, as for any key.
      pending_.schemes = true;
      list_ = false;
      schemes_ = 0;
      first_.Clear();
    }
    reader_.SkipSpace();
    if (reader_.Current() != ':') return JsonError::kExpectedColon;
    reader_.Take();
    return JsonError::kNone;
  }

  JsonError AfterValue(Expect* expect) {
    const int32_t c = reader_.Current();
    const bool object = InObject();
    if (c == ',') {
      reader_.Take();
      *expect = object ? Expect::kKey : Expect::kValue;
      return JsonError::kNone;
    }
    if (c == (object ? '}' : ']')) {
      Close();
      return JsonError::kNone;
    }
    return object ? JsonError::kExpectedCommaOrBrace : JsonError::kExpectedCommaOrBracket;
  }

  Reader reader_;
  uint64_t open_[kJsonDepthCapacity / 64] = {};  // bit set: an object, else an array
  uint32_t depth_ = 0;
  Pending pending_;
  SchemeColors top_, first_;
  bool list_ = false;    // the top object's "schemes" is a list
  bool inList_ = false;  // that list is open now, at depth 2
  uint32_t schemes_ = 0;
};

// The common case in a byte encoding: one flat object whose values are all
// strings of printable ASCII without escapes, as scheme files are written.
// Reads it as SchemeReader would into `scheme` and gives true with the line
// count at the end; false for any other text (nothing of what was read is
// used), which the general reading then takes from the start.
class FlatSchemeReader {
 public:
  FlatSchemeReader(const SourceText& source)
      : at_(source.data + source.position), end_(source.data + source.size) {}

  bool Read(SchemeColors* scheme, uint32_t* line) {
    scheme->Clear();
    SkipSpace();
    if (!Take('{')) return false;
    SkipSpace();
    if (!Take('}')) {
      for (;;) {
        const uint8_t *key = nullptr, *value = nullptr;
        uint32_t keyLength = 0, valueLength = 0;
        if (!String(&key, &keyLength)) return false;
        // The list of schemes, and all else that nests, is the general reading's.
        if (keyLength == 7 && SameText(key, keyLength, u"schemes")) return false;
        SkipSpace();
        if (!Take(':')) return false;
        SkipSpace();
        if (!String(&value, &valueLength)) return false;
        const int colorKey = FindColorKey(key, keyLength);
        if (colorKey >= 0) scheme->Set(colorKey, HexColor(value, valueLength));
        SkipSpace();
        if (Take('}')) break;
        if (!Take(',')) return false;
        SkipSpace();
      }
    }
    SkipSpace();
    *line = line_;
    return at_ == end_;
  }

 private:
  bool Take(char c) {
    if (at_ == end_ || *at_ != c) return false;
    ++at_;
    return true;
  }

  // As JsonReader::SkipSpace counts lines.
  void SkipSpace() { at_ = SkipSpaceBytes(at_, end_, line_); }

  // A string of printable ASCII without escapes: where its bytes begin in
  // `*text`, their count in `*length`.
  bool String(const uint8_t** text, uint32_t* length) {
    if (!Take('"')) return false;
    const uint8_t* const start = at_;
    at_ = SkipPlainAscii(at_, end_);
    *text = start;
    *length = static_cast<uint32_t>(at_ - start);
    return Take('"');
  }

  const uint8_t* at_;
  const uint8_t* end_;
  uint32_t line_ = 1;
};

}  // namespace

int ParseJsonZiruroz(SourceText* source, ZirurozColors* colors, FoundSet* found,
                     JsonOutcome* outcome) {
  if (source == nullptr || colors == nullptr || found == nullptr || outcome == nullptr) return -1;
  if ((source->encoding == Utf8 || source->encoding == Ansi) && source->data != nullptr &&
      source->position <= source->size) {
    SchemeColors scheme;
    uint32_t line = 1;
    if (FlatSchemeReader(*source).Read(&scheme, &line)) {
      source->position = source->size;
      *outcome = JsonOutcome{JsonError::kNone, line, 0};
      for (int i = 0; i < 16; ++i)
        if (scheme.found >> i & 1) (*colors)[i] = scheme.colors[i];
      *found |= scheme.found;
      return 0;
    }
  }
  if ((source->encoding == Utf8 || source->encoding == Ansi) && source->data != nullptr &&
      source->position <= source->size) {
    // Nested settings and the like, in plain ASCII; an error is left to the
    // general reading, which tells it as always.
    SchemeReader<AsciiJsonReader> quick(source);
    const JsonOutcome read = quick.Read();
    const SchemeColors* scheme = quick.Scheme();
    if (!quick.Gave() && read.error == JsonError::kNone) {
      source->position = source->size;
      *outcome = read;
      if (scheme == nullptr) return 0;
      for (int i = 0; i < 16; ++i)
        if (scheme->found >> i & 1) (*colors)[i] = scheme->colors[i];
      *found |= scheme->found;
      return 0;
    }
  }
  SchemeReader<JsonReader> reader(source);
  *outcome = reader.Read();
  const SchemeColors* scheme = reader.Scheme();
  if (outcome->error != JsonError::kNone || scheme == nullptr) return 0;
  for (int i = 0; i < 16; ++i)
    if (scheme->found >> i & 1) (*colors)[i] = scheme->colors[i];
  *found |= scheme->found;
  return 0;
}
