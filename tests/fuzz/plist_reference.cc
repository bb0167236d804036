// The property-list parser as it was first written: the state machine fed
// one character at a time by ReadChar, with the text between tags copied as
// it comes. The parser's faster form must do exactly what this does.
#include <string_view>

#include "base/text.h"
#include "color/color_value.h"
#include "files/plist_parser.h"
#include "files/plist_reals.h"
#include "input/text_decoding.h"
#include "tests/fuzz/references.h"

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
  double real[3] = {0, 0, 0};
  bool spaceKey = false;  // the last key was "Color Space"
  bool displayP3 = false;
};

void ClearText(ParserState& state) {
  state.textLength = 0;
  state.text[0] = 0;
}

void ClearComponents(ParserState& state) {
  state.component = kNone;
  state.value[0] = state.value[1] = state.value[2] = kNone;
  state.spaceKey = state.displayP3 = false;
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
  state.spaceKey = false;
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
  state.spaceKey = EqualsIgnoreCase(state.text, u"Color Space");
}

void OnEndOfDict(ParserState& state, ZirurozColors* colors, FoundSet* found) {
  if (state.color != kNone && state.value[0] != kNone && state.value[1] != kNone &&
      state.value[2] != kNone) {
    if (state.displayP3) {
      const win::ColorRef color = DisplayP3ToColorRef(state.real[0], state.real[1], state.real[2]);
      for (int i = 0; i < 3; ++i) state.value[i] = static_cast<int>(color >> (8 * i) & 0xFF);
    }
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
  } else if (name == u"/string") {
    if (state.spaceKey) {
      state.displayP3 = std::u16string_view(state.text, state.textLength) == u"P3";
      state.spaceKey = false;
    }
  } else if (name == u"/real") {
    if (state.textLength > 0 && state.color != kNone && state.component != kNone) {
      int byte = RealToComponent(state.text);
      if (byte >= 0) {
        state.value[state.component] = byte;
        RealValue(state.text, &state.real[state.component]);
      }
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

}  // namespace

int ReferenceParsePlistZiruroz(SourceText* source, ZirurozColors* colors, FoundSet* found) {
  if (source == nullptr || colors == nullptr || found == nullptr) return -1;
  ParserState state;
  // An overlong UTF-8 form of an ASCII character is the replacement
  // character here: no markup, no digit, no letter of a key.
  const bool bytes = source->encoding == Utf8 || source->encoding == Ansi;
  while (source->position < source->size) {
    const bool ascii = source->data[source->position] < 0x80;
    int32_t c = ReadChar(source);
    if (c < 0) break;
    if (bytes && !ascii && c < 0x80) c = 0xFFFD;
    OnCharacter(state, static_cast<char16_t>(c), colors, found);
  }
  return 0;
}
