// The decoder of what a terminal sends as keys: whatever arrives, it ends,
// gives no C1 control and no character beyond Unicode as a typed character,
// and a terminal's string (OSC, DCS, APC, PM, SOS, also in their 8-bit
// forms) between typed keys is dropped whole: the keys around it are the
// same as without it.
//
// Input: a byte that picks the string's introducer and end, then the bytes
// the terminal sends.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/terminal/keys.h"
#include "tests/fuzz/fuzz_support.h"

using fuzz_support::Check;

namespace {

struct Buffer {
  std::string bytes;
  size_t at = 0;
};

bool Ready(void* context, int) {
  const Buffer& buffer = *static_cast<Buffer*>(context);
  return buffer.at < buffer.bytes.size();
}

int Read(void* context) {
  Buffer& buffer = *static_cast<Buffer*>(context);
  if (buffer.at >= buffer.bytes.size()) return -1;
  return static_cast<unsigned char>(buffer.bytes[buffer.at++]);
}

// The keys in `bytes`, as text: one entry a key, none for what is no key.
std::vector<std::string> Keys(const std::string& bytes) {
  Buffer buffer{bytes};
  host::KeySource source{Ready, Read, &buffer, 3, 28};
  std::vector<std::string> keys;
  for (size_t rounds = 0;; ++rounds) {
    Check(rounds <= bytes.size() + 1, "the decoder reads nothing and goes on");
    size_t before = buffer.at;
    host::TerminalKey key = host::DecodeTerminalKey(source, 0);
    if (key.kind == host::TerminalKey::Kind::kNone && buffer.at == before) break;
    Check(buffer.at > before, "a key of no bytes");
    switch (key.kind) {
      case host::TerminalKey::Kind::kNone: break;
      case host::TerminalKey::Kind::kEnd: return keys;
      case host::TerminalKey::Kind::kCharacter:
        Check(key.character < 0x80 || key.character >= 0xA0, "a C1 control typed");
        Check(key.character <= 0x10FFFF, "a character beyond Unicode");
        keys.push_back((key.alt ? "alt " : "char ") + std::to_string(key.character));
        break;
      case host::TerminalKey::Kind::kExtended:
        keys.push_back("key " + std::to_string(key.lead) + " " + std::to_string(key.code));
        break;
      case host::TerminalKey::Kind::kInterrupt: keys.push_back("interrupt"); break;
      case host::TerminalKey::Kind::kQuit: keys.push_back("quit"); break;
    }
  }
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  Keys(bytes);

  // The same bytes as the body of a string, between typed keys.
  static const char* const kIntroducers[] = {"\x1b]", "\x1bP",    "\x1b_",   "\x1b^",
                                             "\x1bX", "\xc2\x9d", "\xc2\x90"};
  const char* introducer = kIntroducers[data[0] % 7];
  const std::string end = (data[0] & 0x80) ? "\x1b\\" : "\x07";
  std::string body;
  for (char c : bytes)
    if (c != '\x07' && c != '\x1b') body += c;
  const std::string before = "ab", after = "cd\r";
  std::vector<std::string> expected = Keys(before + after);
  Check(Keys(before + introducer + body + end + after) == expected, "a string reached the keys");
  return 0;
}
