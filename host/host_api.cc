// The ten functions the shell exports to its plug-ins.
#include "platform/host_api.h"

#include <cstdarg>
#include <iterator>
#include <string>
#include <string_view>

#include "host/host.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/system.h"
#include "platform/wide_format.h"
#include "platform/window.h"

namespace {

constexpr size_t kExpandCapacity = 1024;
constexpr size_t kPathCapacity = 32768;

void CopyOut(std::u16string_view text, char16_t* buffer, size_t capacity) {
  size_t n = text.size() < capacity ? text.size() : capacity - 1;
  text.copy(buffer, n);
  buffer[n] = 0;
}

// What an output function returns: the number of characters, or -1 with
// the system's code set when the text could not be written whole.
int Written(unsigned failuresBefore, size_t length) {
  const host::State& state = host::TheState();
  if (state.writeFailures == failuresBefore) return static_cast<int>(length);
  win::SetLastError(state.writeError);
  return -1;
}

}  // namespace

extern "C" {

int PLAT_STDCALL ExpandVariables(char16_t* buffer, int flags) {
  (void)flags;
  if (buffer == nullptr) return -1;
  // An expansion that does not fit: the text is left as it was.
  if (host::HostFunctionFails(sim::Call::ExpandVariables)) return -1;
  std::u16string result;
  host::Expand(std::u16string_view(buffer), result, false);
  CopyOut(result, buffer, kExpandCapacity);
  return 0;
}

int PLAT_CDECL Qprintf(win::Handle handle, const char16_t* format, ...) {
  if (format == nullptr) return -1;
  // Output that cannot be written: nothing is.
  if (host::HostFunctionFails(sim::Call::Qprintf)) return -1;
  std::u16string text;
  va_list args;
  va_start(args, format);
  AppendFormatV(text, format, args);
  va_end(args);
  unsigned failures = host::TheState().writeFailures;
  if (handle == win::GetStdHandle(win::kStdOutput))
    host::WriteOut(text);
  else
    host::WriteErr(text);
  return Written(failures, text.size());
}

int PLAT_CDECL Printf(const char16_t* format, ...) {
  if (format == nullptr) return -1;
  if (host::HostFunctionFails(sim::Call::Printf)) return -1;
  std::u16string text;
  va_list args;
  va_start(args, format);
  AppendFormatV(text, format, args);
  va_end(args);
  unsigned failures = host::TheState().writeFailures;
  host::WriteOut(text);
  return Written(failures, text.size());
}

int PLAT_STDCALL QPuts(const char16_t* text) {
  if (text == nullptr) return -1;
  if (host::HostFunctionFails(sim::Call::QPuts)) return -1;
  unsigned failures = host::TheState().writeFailures;
  host::WriteOut(text);
  return Written(failures, 0) < 0 ? -1 : 0;
}

int PLAT_STDCALL QueryTrueName(const char16_t* name, char16_t* buffer) {
  if (buffer == nullptr) return -1;
  buffer[0] = 0;
  if (name == nullptr || name[0] == 0) return -1;
  if (host::HostFunctionFails(sim::Call::QueryTrueName)) return -1;
  win::Dword length = win::GetFullPathName(name, buffer, kPathCapacity);
  if (length != 0 && length < kPathCapacity) return 0;
  buffer[0] = 0;  // a longer name gives the size it needs and no name
  return -1;
}

int PLAT_STDCALL QueryIsURL(const char16_t* name) {
  if (name == nullptr) return 0;
  size_t letters = 0;
  while ((name[letters] >= u'a' && name[letters] <= u'z') ||
         (name[letters] >= u'A' && name[letters] <= u'Z'))
    ++letters;
  return letters > 0 && name[letters] == u':' && name[letters + 1] == u'/' &&
         name[letters + 2] == u'/';
}

int PLAT_STDCALL QueryIsFileOrDirectory(const char16_t* path) {
  if (path == nullptr || path[0] == 0) return 0;
  return win::GetFileAttributes(path) != win::kInvalidFileAttributes;
}

int PLAT_STDCALL Command(const char16_t* line, int flags) {
  (void)flags;
  if (line == nullptr) return -1;
  // A line the shell could not run (out of memory, say): not run at all.
  if (host::HostFunctionFails(sim::Call::Command)) return -1;
  // A copy: the command may run the module again, which may reuse the
  // buffer that the line is in.
  return host::RunLine(std::u16string(line));
}

int PLAT_CDECL FmtMsgBox(int flags, const char16_t* title, const char16_t* format, ...) {
  if (host::HostFunctionFails(sim::Call::FmtMsgBox)) return 0;  // as MessageBoxW fails
  std::u16string text;
  va_list args;
  va_start(args, format);
  if (format != nullptr) AppendFormatV(text, format, args);
  va_end(args);
  return win::MessageBox(nullptr, text.c_str(), title, static_cast<unsigned>(flags));
}

int PLAT_STDCALL VantorIPC(const char16_t* request, char16_t* reply) {
  if (request == nullptr || reply == nullptr) return -1;
  // A GUI that does not answer: no reply at all.
  if (host::HostFunctionFails(sim::Call::VantorIPC)) {
    reply[0] = 0;
    return -1;
  }
  host::State& state = host::TheState();
  std::u16string_view asked(request);
  if (state.keepRequests && state.ipcRequests.size() < host::State::kLoggedRequests)
    state.ipcRequests.emplace_back(asked);
  std::u16string_view answer;
  char16_t number[24];
  // A window's number in decimal.
  auto decimal = [&number](uint64_t value) {
    char16_t* end = number + std::size(number);
    char16_t* digit = end;
    do *--digit = static_cast<char16_t>(u'0' + value % 10);
    while ((value /= 10) != 0);
    return std::u16string_view(digit, static_cast<size_t>(end - digit));
  };
  auto fixed = state.ipcReplies.find(asked);
  if (fixed != state.ipcReplies.end()) {
    answer = fixed->second;
  } else if (state.gui && asked == u"HWND" && state.guiWindow != 0) {
    answer = decimal(state.guiWindow);
  } else if (state.gui && asked == u"HVIEW" && state.guiView != 0) {
    answer = decimal(state.guiView);
  } else if (!state.gui && (asked == u"HWND" || asked == u"HVIEW")) {
    answer = u"none";
  }
  CopyOut(answer, reply, kExpandCapacity);
  return state.gui ? 0 : -1;
}

}  // extern "C"
