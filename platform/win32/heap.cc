// The process heap.
#include <windows.h>

#include "platform/system.h"

namespace win {

void* HeapAlloc(size_t bytes) { return ::HeapAlloc(::GetProcessHeap(), 0, bytes); }

void HeapFree(void* block) {
  // Skips null, so a failed allocation's result can be freed without a check.
  if (block != nullptr) ::HeapFree(::GetProcessHeap(), 0, block);
}

}  // namespace win
