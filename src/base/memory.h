// The module's one way to take memory: the system's process heap
// (win::HeapAlloc), which the simulated world can make fail with its switch
// "HeapAlloc". Nothing of the module allocates otherwise: no new, no
// standard containers or strings, so that running out of memory is a result
// the module reports and never an exception.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

#include "platform/system.h"

// `count` objects of the plain type T, every byte zero; null when memory is
// short or the size does not fit a size_t.
template <typename T>
[[nodiscard]] T* AllocateZeroed(size_t count = 1) {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
  if (count == 0 || count > SIZE_MAX / sizeof(T)) return nullptr;
  void* block = win::HeapAlloc(count * sizeof(T));
  if (block != nullptr) std::memset(block, 0, count * sizeof(T));
  return static_cast<T*>(block);
}

// Gives back a block of AllocateZeroed (or of win::HeapAlloc); null is fine.
inline void FreeMemory(void* block) { win::HeapFree(block); }

struct MemoryDeleter {
  void operator()(void* block) const { FreeMemory(block); }
};
// Owns a block of AllocateZeroed and frees it at the end of its scope.
template <typename T>
using MemoryBlock = std::unique_ptr<T, MemoryDeleter>;
