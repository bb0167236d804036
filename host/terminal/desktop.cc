/*
 * Reads the desktop clipboard through wl-paste under Wayland or xclip under X, picking the tool
 * from the environment and a search of PATH, and sleeps in real time until done or until a console
 * break.
 */
#include "host/terminal/desktop.h"

#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/sim/world.h"
#include "platform/utf.h"

namespace host {

namespace {

// Splits PATH on colons and skips empty entries, so "/a::/b" tries only /a and /b. An unset PATH
// searches "/usr/bin:/bin".
bool IsInPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string directories = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= directories.size()) {
    size_t end = directories.find(':', start);
    if (end == std::string::npos) end = directories.size();
    std::string candidate = directories.substr(start, end - start) + "/" + program;
    if (end > start && access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && value[0] != 0;
}

}  // namespace

// A clipboard owner that never answers must not hang the shell, so the tool
// gets a few seconds.
bool ReadDesktopClipboard(std::u16string& text) {
  const char* command = nullptr;
  if (IsSet("WAYLAND_DISPLAY") && IsInPath("wl-paste"))
    command = "timeout 5 wl-paste --no-newline --type text 2>/dev/null";
  else if (IsSet("DISPLAY") && IsInPath("xclip"))
    command = "timeout 5 xclip -selection clipboard -out -target UTF8_STRING 2>/dev/null";
  if (command == nullptr) return false;
  FILE* pipe = popen(command, "r");
  if (pipe == nullptr) return false;
  std::string bytes;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) bytes.append(chunk, n);
  // A nonzero exit status, as when timeout kills the tool, counts as no text, and so does an empty
  // output.
  if (pclose(pipe) != 0 || bytes.empty()) return false;
  text = utf::FromUtf8(bytes);
  return true;
}

void SleepRealTime(uint32_t ms) {
  // 1500 ms becomes 1 s and 500000000 ns. nanosleep writes the time left back into `left`, so a
  // resumed wait sleeps only the remainder.
  timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // A break (Ctrl+C while a command runs) ends the wait; other signals do not.
  while (nanosleep(&left, &left) != 0 && errno == EINTR && !sim::BreakRequested()) {
  }
}

}  // namespace host
