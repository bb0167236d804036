// The clipboard: the system's own calls.
#include "platform/clipboard.h"

#include <windows.h>

namespace win {

// Each clipboard call forwards straight to the system function of the same name, converting only
// the owner to the system's window type and returning its result unchanged.
Bool OpenClipboard(Hwnd owner) { return ::OpenClipboard(static_cast<HWND>(owner)); }
Bool CloseClipboard() { return ::CloseClipboard(); }
Handle GetClipboardData(unsigned format) { return ::GetClipboardData(format); }
void* GlobalLock(Handle block) { return ::GlobalLock(block); }
Bool GlobalUnlock(Handle block) { return ::GlobalUnlock(block); }

}  // namespace win
