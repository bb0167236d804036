// The terminal's answers as the module reads them at load: whatever the
// terminal sends, the parser keeps to its fixed memory, takes only colors
// and the sixteen entries, and after an ST (ESC \) takes a sound answer and
// the device attributes, whatever came before. Fed whole or in two parts,
// the input gives the same result.
//
// Input: a byte for where to split, then the text (see fuzz_support::Widen).
#include <cstdint>
#include <string>

#include "color/terminal_ziruroz.h"
#include "tests/fuzz/fuzz_support.h"

using fuzz_support::Check;

namespace {

void Feed(TerminalReplies* replies, const std::u16string& text) {
  for (char16_t c : text) {
    FeedTerminalReply(replies, c);
    Check(replies->length >= 0 && replies->length <= kReplyBodyCapacity, "body outside its buffer");
  }
}

bool SameResult(const TerminalReplies& a, const TerminalReplies& b) {
  if (a.answered != b.answered || a.ended != b.ended || a.state != b.state) return false;
  for (int i = 0; i < 16; ++i)
    if ((a.answered & (1u << i)) && a.colors[i] != b.colors[i]) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::u16string text = fuzz_support::Widen(data + 1, size - 1);

  TerminalReplies whole;
  StartTerminalReplies(&whole);
  Feed(&whole, text);
  Check(whole.answered <= 0xFFFF, "an entry beyond the sixteen");
  for (int i = 0; i < 16; ++i)
    if (whole.answered & (1u << i)) Check(whole.colors[i] <= 0xFFFFFF, "no color");

  TerminalReplies parts;
  StartTerminalReplies(&parts);
  size_t split = text.empty() ? 0 : data[0] % (text.size() + 1);
  Feed(&parts, text.substr(0, split));
  Feed(&parts, text.substr(split));
  Check(SameResult(whole, parts), "the result depends on how the input was cut");

  // After ST, a sound answer counts whatever came before.
  Feed(&whole, u"\x1B\\\x1B]4;13;rgb:12/345/6\x1B\\\x1B[?61;4c");
  Check((whole.answered & (1u << 13)) != 0 && whole.colors[13] == 0x663412,
        "a sound answer after ST was not taken");
  Check(whole.ended, "the device attributes after ST were not taken");
  return 0;
}
