// The clipboard: its Unicode text, read through the global memory block that
// the system hands out.
#pragma once

#include "platform/types.h"

namespace win {

constexpr unsigned kCfUnicodeText = 13;

// OpenClipboard: fails while another window holds the clipboard open.
Bool OpenClipboard(Hwnd owner);
Bool CloseClipboard();
// GetClipboardData: the clipboard's block in `format`, or null when it holds
// none. The block belongs to the clipboard; it stays valid until the
// clipboard is closed.
Handle GetClipboardData(unsigned format);
// GlobalLock / GlobalUnlock of a memory block: its address, or null.
void* GlobalLock(Handle block);
Bool GlobalUnlock(Handle block);

}  // namespace win
