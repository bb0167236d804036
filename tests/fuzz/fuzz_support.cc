/*
 * Sets up the fixtures the fuzzers share. QuietWorld resets the simulated world and the host
 * state, and sends output and errors to lambdas that drop them. StartModule and StopModule bracket
 * one plugin session, so a fuzzer calls QuietWorld, then StartModule, then StopModule. HeapSource
 * copies the input into a heap array of exactly its size. Widen turns bytes into UTF-16 test text,
 * and Check aborts on a broken property.
 */
#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/module_state.h"
#include "frame/plugin.h"
#include "host/host.h"
#include "input/encoding_detection.h"
#include "input/text_decoding.h"
#include "platform/sim/world.h"

namespace fuzz_support {

void QuietWorld() {
  sim::Reset();
  host::ResetState();
  host::TheState().out = [](std::u16string_view) {};
  host::TheState().err = [](std::u16string_view) {};
  PluginState = PluginStateRecord{};
}

void StartModule() {
  // NOLOADMSG exists only while InitializePlugin runs; it is erased afterwards so later commands
  // never see it.
  host::TheState().variables[u"NOLOADMSG"] = u"1";
  Check(InitializePlugin() == 0, "the module did not start");
  host::TheState().variables.erase(u"NOLOADMSG");
}

void StopModule() { ShutdownPlugin(0); }

HeapSource::HeapSource(const uint8_t* data, size_t size, int32_t encoding, uint32_t ansiCodePage)
    : bytes_(new uint8_t[size]) {
  // Skipped for size zero, where `data` may not point to anything.
  if (size != 0) std::memcpy(bytes_, data, size);
  text.data = bytes_;
  text.size = static_cast<uint32_t>(size);
  text.ansiCodePage = ansiCodePage;
  FindCodePageTables(ansiCodePage, &text.ansiTable);
  text.replacement = 0xFFFD;
  if (encoding < 0)
    DetectTextEncoding(&text);
  else
    text.encoding = encoding;
}

HeapSource::~HeapSource() { delete[] bytes_; }

std::u16string Widen(const uint8_t* data, size_t size) {
  std::u16string text;
  for (size_t i = 0; i < size; ++i) {
    // For bytes FF 41 30, one unit 0x3041 is produced. An FF among the last two bytes has no full
    // pair after it and stays the single character 0x00FF.
    if (data[i] == 0xFF && i + 2 < size) {
      text += static_cast<char16_t>(data[i + 1] | data[i + 2] << 8);
      i += 2;
    } else {
      text += static_cast<char16_t>(data[i]);
    }
  }
  return text;
}

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  // Aborting rather than returning makes the fuzzer treat the failure as a crash, with the message
  // already on stderr.
  std::abort();
}

}  // namespace fuzz_support
