/*
 * Reads the host's variables to learn its version and whether the shell is transient or piped, and
 * prints the module's version line. ReadHostVersion stores what it reads in PluginState.
 */
#include "base/module_state.h"

#include <string_view>

#include "base/messages.h"
#include "base/results.h"
#include "base/text.h"
#include "platform/host_api.h"
#include "platform/wide_format.h"

PluginStateRecord PluginState;

namespace {

// Reads an unsigned decimal number at `p`; false when no digit stands there.
bool ReadDecimal(const char16_t*& p, uint32_t& value) {
  if (!IsDecimalDigit(*p)) return false;
  uint64_t number = 0;
  while (IsDecimalDigit(*p)) {
    number = number * 10 + static_cast<uint64_t>(*p++ - u'0');
    // Saturates instead of wrapping, so an overlong number such as "99999999999" becomes
    // 0xFFFFFFFF and later falls outside 10..99 instead of wrapping into that range.
    if (number > 0xFFFFFFFFu) number = 0xFFFFFFFFu;
  }
  value = static_cast<uint32_t>(number);
  return true;
}

}  // namespace

void ExpandHostVariables(char16_t* buffer, const char16_t* variables) {
  CopyCut(buffer, kMessageCapacity, variables);
  // What could not be expanded has no value.
  if (ExpandVariables(buffer, 1) != 0) buffer[0] = 0;
}

void ReadHostVersion() {
  char16_t buffer[kMessageCapacity];
  ExpandHostVariables(buffer, u"%_4ver");
  uint32_t major = 0, minor = 0;
  const char16_t* p = buffer;
  if (ReadDecimal(p, major) && (*p == u'.' || *p == u',')) {
    ++p;
    ReadDecimal(p, minor);
  }
  // Examples: "28.1" gives 28 and 1, "28" gives 28 and 0, and "9.5" gives 0 and 0.
  if (major < 10 || major > 99) major = minor = 0;
  PluginState.HostMajor = major;
  PluginState.HostMinor = minor;
}

bool IsTransientOrPipe() {
  char16_t buffer[kMessageCapacity];
  ExpandHostVariables(buffer, u"%[_transient]%[_pipe]");
  // A failed expansion leaves the buffer empty; empty differs from "00", so it counts as transient
  // or piped.
  return std::u16string_view(buffer) != u"00";
}

void PrintVersionLine() {
  NoteOutput(Printf(u"\r\n\t\t\t\t%s  %u.%u.%u.%u (%s)\r\n", kPluginName, kVersionMajor,
                    kVersionMinor, kVersionBuild, kVersionRevision, u"x86"));
}
