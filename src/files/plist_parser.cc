#include "files/plist_parser.h"

#include <charconv>
#include <string_view>
#include <system_error>

#include "base/text.h"
#include "color/color_value.h"
#include "input/text_decoding.h"

namespace {

constexpr size_t kTagCapacity = 1024;
constexpr size_t kTextCapacity = 8192;
constexpr int kNone = -1;

enum class Reading { Text, TagName, RestOfTag };

struct ParserState {
  Reading reading = Reading::Text;
  char16_t tag[kTagCapacity] = {0};
  size_t tagLength = 0;
  char16_t text[kTextCapacity] = {0};
  size_t textLength = 0;
  int color = kNone;      // console index
  int component = kNone;  // 0 red, 1 green, 2 blue
  int value[3] = {kNone, kNone, kNone};
};

void ClearText(ParserState& state) {
  state.textLength = 0;
  state.text[0] = 0;
}

void ClearComponents(ParserState& state) {
  state.component = kNone;
  state.value[0] = state.value[1] = state.value[2] = kNone;
}

// A color key names the ANSI number; the table gives its console index.
int FindColorKey(const char16_t* key) {
  for (int i = 0; i < 16; ++i)
    if (EqualsIgnoreCase(key, PlistColorKeys[i])) return i;
  return kNone;
}

void OnKey(ParserState& state) {
  static const char16_t* const kComponentKeys[3] = {u"Red Component", u"Green Component",
                                                    u"Blue Component"};
  for (int i = 0; i < 3; ++i) {
    if (EqualsIgnoreCase(state.text, kComponentKeys[i])) {
      state.component = i;
      return;
    }
  }
  int color = FindColorKey(state.text);
  if (color != kNone) {
    state.color = color;
    return;
  }
  // Any other key (an alpha component, a color space) owns the value that
  // follows it; that value must not land in the component named before.
  state.component = kNone;
}

void OnEndOfDict(ParserState& state, ZirurozColors* colors, FoundSet* found) {
  if (state.color != kNone && state.value[0] != kNone && state.value[1] != kNone &&
      state.value[2] != kNone) {
    (*colors)[state.color] =
        static_cast<win::ColorRef>(state.value[0] | state.value[1] << 8 | state.value[2] << 16);
    *found |= 1u << state.color;
  }
  state.color = kNone;
  ClearComponents(state);
}

void OnEndOfTag(ParserState& state, ZirurozColors* colors, FoundSet* found) {
  state.reading = Reading::Text;
  state.tag[state.tagLength] = 0;
  const std::u16string_view name(state.tag, state.tagLength);
  bool closing = !name.empty() && name[0] == u'/';
  if (!closing) ClearText(state);
  if (name == u"dict") {
    ClearComponents(state);
  } else if (name == u"/dict") {
    OnEndOfDict(state, colors, found);
  } else if (name == u"/key") {
    OnKey(state);
  } else if (name == u"/real") {
    if (state.textLength > 0 && state.color != kNone && state.component != kNone) {
      int byte = RealToComponent(state.text);
      if (byte >= 0) state.value[state.component] = byte;
    }
  }
  if (closing) ClearText(state);
}

void OnCharacter(ParserState& state, char16_t c, ZirurozColors* colors, FoundSet* found) {
  switch (state.reading) {
    case Reading::Text:
      if (c == u'<') {
        state.tagLength = 0;
        state.reading = Reading::TagName;
      } else if (state.textLength < kTextCapacity - 1) {
        state.text[state.textLength++] = IsWhiteSpace(c) ? u' ' : c;
        state.text[state.textLength] = 0;
      }
      break;
    case Reading::TagName:
      if (c == u'>')
        OnEndOfTag(state, colors, found);
      else if (IsWhiteSpace(c))
        state.reading = Reading::RestOfTag;
      else if (state.tagLength < kTagCapacity - 1)
        state.tag[state.tagLength++] = c;
      break;
    case Reading::RestOfTag:
      if (c == u'>') OnEndOfTag(state, colors, found);
      break;
  }
}

// The decimal exponent of the number's leading digit, for telling a value
// too small to represent (0) from one too large.
bool IsTinyMagnitude(std::string_view digits) {
  size_t exponentAt = digits.find_first_of("eE");
  std::string_view mantissa = digits.substr(0, exponentAt);
  long exponent = 0;
  if (exponentAt != std::string_view::npos) {
    std::string_view text = digits.substr(exponentAt + 1);
    bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
    for (char d : text) exponent = exponent < 100000 ? exponent * 10 + (d - '0') : exponent;
    if (negative) exponent = -exponent;
  }
  size_t point = mantissa.find('.');
  size_t first = mantissa.find_first_of("123456789");
  if (point == std::string_view::npos) point = mantissa.size();
  long leading =
      first < point ? static_cast<long>(point - first) - 1 : -static_cast<long>(first - point);
  return leading + exponent < 0;
}

}  // namespace

int RealToComponent(const char16_t* text) {
  if (text == nullptr) return -1;
  while (*text != 0 && IsWhiteSpace(*text)) ++text;
  // Sign, digits with an optional point, an exponent only when digits follow;
  // the text is no longer than the element's text buffer.
  char number[kTextCapacity];
  size_t length = 0;
  auto take = [&](char16_t c) {
    if (length < kTextCapacity - 1) number[length++] = static_cast<char>(c);
  };
  bool negative = *text == u'-';
  if (*text == u'-' || *text == u'+') ++text;
  size_t digits = 0;
  for (; IsDecimalDigit(*text); ++text, ++digits) take(*text);
  if (*text == u'.') {
    take(*text);
    for (++text; IsDecimalDigit(*text); ++text, ++digits) take(*text);
  }
  if (digits == 0) return 0;  // no number reads as 0
  if (*text == u'e' || *text == u'E') {
    const char16_t* exponent = text + 1;
    if (*exponent == u'-' || *exponent == u'+') ++exponent;
    if (IsDecimalDigit(*exponent))
      for (; *text != 0 && (text < exponent || IsDecimalDigit(*text)); ++text) take(*text);
  }
  double value = 0.0;
  std::errc error = std::from_chars(number, number + length, value).ec;
  if (error == std::errc::result_out_of_range) {
    if (!IsTinyMagnitude(std::string_view(number, length))) return -1;
    value = 0.0;
  }
  if (negative) value = -value;
  if (!(value >= 0.0 && value <= 1.0)) return -1;
  // Nearest, so that every byte our writer saves with ten decimals comes back.
  return static_cast<int>(value * 255.0 + 0.5);
}

int ParsePlistZiruroz(SourceText* source, ZirurozColors* colors, FoundSet* found) {
  if (source == nullptr || colors == nullptr || found == nullptr) return -1;
  ParserState state;
  while (source->position < source->size) {
    int32_t c = ReadChar(source);
    if (c < 0) break;
    OnCharacter(state, static_cast<char16_t>(c), colors, found);
  }
  return 0;
}
