// The simulated handle table: every handle the simulated calls give out.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace sim {

enum class HandleKind { None, Console, StdStream, File, Mapping, Internet };

struct HandleEntry {
  HandleKind kind = HandleKind::None;
  int fd = -1;             // File, StdStream
  std::string path;        // File: the Linux path
  void* object = nullptr;  // Mapping, Internet: backend-owned record
};

win::Handle NewHandle(const HandleEntry& entry);
HandleEntry* FindHandle(win::Handle handle);
// Removes the entry; false when the handle is not open.
bool RemoveHandle(win::Handle handle);

// The handle that stands for the console screen buffer ("conout$").
win::Handle ConsoleHandle();

// Windows error code for an errno value.
win::Dword ErrorFromErrno(int error);

}  // namespace sim
