// Compiled into the module itself: the system calls DllMain when the process
// attaches the module.
#include "platform/module_entry.h"

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) OnProcessAttach(instance);
  return TRUE;
}
