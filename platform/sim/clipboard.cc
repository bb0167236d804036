// The clipboard of the simulated world, or the desktop's (as the host reads
// it) when the world has none of its own.
#include "platform/clipboard.h"

#include <string>

#include "platform/sim/handles.h"
#include "platform/sim/world.h"
#include "platform/system.h"

namespace win {

namespace {

constexpr Dword kErrorClipboardNotOpen = 1418;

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
  } else if (!clipboard.desktop || !clipboard.desktop(clipboard.block)) {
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
