// The descriptive texts that the editor saves with a ziruroz file, and when
// the Save File Info dialog asks for them.
#pragma once

#include <cstdint>

inline constexpr int kInfoTextCapacity = 1024;

enum SfiMode : uint32_t {
  SfiEveryTime = 0,
  SfiOnlyIfEmpty = 1,  // the default
  SfiNever = 2,
};

// The first five fields are laid out as the writers' ZirurozInfo reads them:
// see InfoOf.
struct FileInfoRecord {
  char16_t Name[kInfoTextCapacity];
  char16_t Author[kInfoTextCapacity];
  char16_t URL[kInfoTextCapacity];
  char16_t License[kInfoTextCapacity];
  uint16_t Attributes;
  uint32_t mode;
};
