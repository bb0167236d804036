// What the fuzzers share: a quiet simulated world, and sources over an
// exact-size heap copy of the input, so that the sanitizer sees every read
// past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "input/source_text.h"

namespace fuzz_support {

// A fresh simulated world and shell state whose output goes nowhere.
void QuietWorld();

// The module started as the host starts it (no banner); Stop ends it.
void StartModule();
void StopModule();

// An opened source over a heap copy of exactly `size` bytes. `encoding` is a
// TextEncoding, or -1 to detect it as for a file.
class HeapSource {
 public:
  HeapSource(const uint8_t* data, size_t size, int32_t encoding, uint32_t ansiCodePage);
  ~HeapSource();
  HeapSource(const HeapSource&) = delete;
  HeapSource& operator=(const HeapSource&) = delete;
  SourceText text{};

 private:
  uint8_t* bytes_;
};

// The six encodings, for a selector byte.
inline constexpr int32_t kEncodings[] = {Ansi, Utf16Le, Utf16Be, Utf8, Utf32Le, Utf32Be};

// Bytes as UTF-16 text: each byte is one character (Latin-1), except that
// 0xFF and the two bytes after it are one UTF-16 unit (little-endian), so
// that any character can appear.
std::u16string Widen(const uint8_t* data, size_t size);

// Stops the fuzzer with a message when `condition` is false.
void Check(bool condition, const char* what);

}  // namespace fuzz_support
