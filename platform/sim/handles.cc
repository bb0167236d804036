#include "platform/sim/handles.h"

#include <map>
#include <utility>

#include "platform/sim/world.h"

namespace sim {

namespace {

// The handles every world has, under numbers below those given out.
constexpr uintptr_t kConsoleNumber = 0x10;
constexpr uintptr_t kConsoleInputNumber = 0x14;
constexpr uintptr_t kStandardNumber = 0x18;  // 0x18, 0x1C, 0x20
constexpr uintptr_t kClipboardBlockNumber = 0x24;

// Process-wide, not the world's: a handle of a former world that the module
// still holds (its state outlives a Reset) must never name an object of a
// new one.
uintptr_t g_next = 0x1000;

std::map<uintptr_t, HandleEntry>& Table() { return TheWorld().files.handles; }

win::Handle FromNumber(uintptr_t number) { return reinterpret_cast<win::Handle>(number); }

}  // namespace

uintptr_t NewHandleNumber() {
  uintptr_t number = g_next;
  g_next += 4;
  return number;
}

win::Handle NewHandle(HandleEntry entry) {
  uintptr_t number = NewHandleNumber();
  // The number is above every other: its place is at the end.
  TheWorld().files.spareHandles.Insert(Table(), Table().end(), number, std::move(entry));
  return FromNumber(number);
}

void ReopenHandle(win::Handle handle, HandleEntry entry) {
  Table()[reinterpret_cast<uintptr_t>(handle)] = std::move(entry);
}

HandleEntry* FindHandle(win::Handle handle) {
  auto it = Table().find(reinterpret_cast<uintptr_t>(handle));
  return it == Table().end() ? nullptr : &it->second;
}

bool RemoveHandle(win::Handle handle) {
  auto it = Table().find(reinterpret_cast<uintptr_t>(handle));
  if (it == Table().end()) return false;
  TheWorld().files.spareHandles.Erase(Table(), it);
  return true;
}

namespace {

bool SameFile(const HandleEntry& entry, const struct stat& status) {
  return entry.kind == HandleKind::File && entry.status.st_ino == status.st_ino &&
         entry.status.st_dev == status.st_dev && S_ISREG(entry.status.st_mode);
}

}  // namespace

bool AnyWriterOf(const struct stat& status) {
  for (const auto& [number, entry] : Table())
    if (entry.writes && SameFile(entry, status)) return true;
  return false;
}

void ThawHandlesOf(const struct stat& status) {
  for (auto& [number, entry] : Table())
    if (SameFile(entry, status)) entry.frozen = false;
}

size_t OpenHandleCount() {
  size_t count = 0;
  for (const auto& [number, entry] : Table())
    count += entry.kind != HandleKind::Console && entry.kind != HandleKind::ConsoleInput &&
             entry.kind != HandleKind::StdStream;
  return count;
}

size_t OpenViewCount() { return TheWorld().files.views.size(); }

win::Handle ConsoleHandle() { return FromNumber(kConsoleNumber); }
win::Handle ConsoleInputHandle() { return FromNumber(kConsoleInputNumber); }
win::Handle StandardHandle(int fd) { return FromNumber(kStandardNumber + 4 * fd); }
win::Handle ClipboardBlockHandle() { return FromNumber(kClipboardBlockNumber); }

void CarryOverFiles(Files& fresh, Files& before) {
  fresh.handles = std::move(before.handles);
  fresh.views = std::move(before.views);
  fresh.handles.erase(kConsoleNumber);
  fresh.handles.erase(kConsoleInputNumber);
  fresh.handles.erase(kClipboardBlockNumber);
  fresh.handles[kConsoleNumber] = HandleEntry{HandleKind::Console, -1};
  fresh.handles[kConsoleInputNumber] = HandleEntry{HandleKind::ConsoleInput, -1};
  fresh.handles[kClipboardBlockNumber] = HandleEntry{HandleKind::Memory, -1};
}

void ReopenStandardHandles() {
  for (int fd = 0; fd < 3; ++fd)
    if (FindHandle(StandardHandle(fd)) == nullptr)
      ReopenHandle(StandardHandle(fd), {HandleKind::StdStream, fd});
}

}  // namespace sim
