// The clipboard of the simulated world, or the desktop's when the world has
// none of its own and a desktop clipboard tool and a display are there.
#include "platform/clipboard.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/sim/handles.h"
#include "platform/sim/world.h"
#include "platform/system.h"
#include "platform/utf.h"

namespace win {

namespace {

constexpr Dword kErrorClipboardNotOpen = 1418;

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

// The desktop clipboard's text through wl-paste or xclip; false when there is
// no desktop, no tool, or no text. A clipboard owner that never answers must
// not hang the shell, so the tool gets a few seconds.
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
  if (pclose(pipe) != 0 || bytes.empty()) return false;
  text = utf::FromUtf8(bytes);
  return true;
}

Handle BlockHandle() {
  // Every world has one, made with it.
  return sim::ClipboardBlockHandle();
}

}  // namespace

Bool OpenClipboard(Hwnd owner) {
  (void)owner;
  if (sim::CallFails(sim::Call::OpenClipboard)) return 0;
  sim::TheWorld().clipboard.open = true;
  return 1;
}

Bool CloseClipboard() {
  if (sim::CallFails(sim::Call::CloseClipboard)) return 0;
  sim::Clipboard& clipboard = sim::TheWorld().clipboard;
  if (!clipboard.open) {
    SetLastError(kErrorClipboardNotOpen);
    return 0;
  }
  clipboard.open = false;
  clipboard.block.clear();
  clipboard.locks = 0;
  return 1;
}

Handle GetClipboardData(unsigned format) {
  if (sim::CallFails(sim::Call::GetClipboardData)) return nullptr;
  sim::Clipboard& clipboard = sim::TheWorld().clipboard;
  if (!clipboard.open) {
    SetLastError(kErrorClipboardNotOpen);
    return nullptr;
  }
  SetLastError(kErrorSuccess);
  if (format != kCfUnicodeText) return nullptr;
  if (clipboard.hasText) {
    clipboard.block = clipboard.text;
  } else if (!clipboard.useDesktop || !ReadDesktopClipboard(clipboard.block)) {
    return nullptr;
  }
  return BlockHandle();
}

void* GlobalLock(Handle block) {
  if (sim::CallFails(sim::Call::GlobalLock)) return nullptr;
  sim::Clipboard& clipboard = sim::TheWorld().clipboard;
  if (block != BlockHandle() || !clipboard.open) {
    SetLastError(kErrorInvalidHandle);
    return nullptr;
  }
  ++clipboard.locks;
  return clipboard.block.data();
}

Bool GlobalUnlock(Handle block) {
  if (sim::CallFails(sim::Call::GlobalUnlock)) return 0;
  sim::Clipboard& clipboard = sim::TheWorld().clipboard;
  if (block != BlockHandle()) {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  if (clipboard.locks > 0) --clipboard.locks;
  SetLastError(kErrorSuccess);
  return clipboard.locks > 0;  // zero once the block is no longer locked
}

}  // namespace win
