// Stand-in for the Save File Info record until the dialogs land.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t kFileInfoTextCapacity = 1024;

enum SfiMode : uint32_t {
  SfiEveryTime = 0,
  SfiIfAllEmpty = 1,  // the default
  SfiNever = 2,
};

// The first five fields are laid out as the writers' ZirurozInfo reads them:
// see InfoOf.
struct FileInfoRecord {
  char16_t Name[kFileInfoTextCapacity];
  char16_t Author[kFileInfoTextCapacity];
  char16_t URL[kFileInfoTextCapacity];
  char16_t License[kFileInfoTextCapacity];
  uint16_t Attributes;
  uint32_t mode;
};

uint32_t ReadSfiMode();
