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

using Table = std::map<uintptr_t, HandleEntry>;

Table& TheTable() { return TheWorld().files.handles; }

win::Handle FromNumber(uintptr_t number) { return reinterpret_cast<win::Handle>(number); }

// The entry of `number` in the world's table, or the table's end.
Table::iterator Find(Files& files, uintptr_t number) {
  if (files.recentNumber == number && number != 0) return files.recent;
  auto it = files.handles.find(number);
  if (it != files.handles.end()) {
    files.recentNumber = number;
    files.recent = it;
  }
  return it;
}

// Takes the entry at `at` out of the table, with what is kept of it.
void Erase(Files& files, Table::iterator at) {
  if (files.recentNumber == at->first) files.recentNumber = 0;
  if (at->second.writes) --files.writers;
  files.spareHandles.Erase(files.handles, at);
}

}  // namespace

uintptr_t NewHandleNumber() {
  uintptr_t number = g_next;
  g_next += 4;
  return number;
}

win::Handle NewHandle(HandleEntry&& entry) {
  uintptr_t number = NewHandleNumber();
  Files& files = TheWorld().files;
  files.writers += entry.writes;
  // The number is above every other: its place is at the end.
  files.recent =
      files.spareHandles.Insert(files.handles, files.handles.end(), number, std::move(entry));
  files.recentNumber = number;
  return FromNumber(number);
}

void ReopenHandle(win::Handle handle, HandleEntry entry) {
  Files& files = TheWorld().files;
  HandleEntry& opened = files.handles[reinterpret_cast<uintptr_t>(handle)];
  files.writers -= opened.writes;
  files.writers += entry.writes;
  opened = std::move(entry);
}

HandleEntry* FindHandle(win::Handle handle) {
  Files& files = TheWorld().files;
  auto it = Find(files, reinterpret_cast<uintptr_t>(handle));
  return it == files.handles.end() ? nullptr : &it->second;
}

bool RemoveHandle(win::Handle handle) {
  Files& files = TheWorld().files;
  auto it = Find(files, reinterpret_cast<uintptr_t>(handle));
  if (it == files.handles.end()) return false;
  Erase(files, it);
  return true;
}

namespace {

bool SameFile(const HandleEntry& entry, const struct stat& status) {
  return entry.kind == HandleKind::File && entry.status.st_ino == status.st_ino &&
         entry.status.st_dev == status.st_dev && S_ISREG(entry.status.st_mode);
}

}  // namespace

bool AnyWriterOf(const struct stat& status) {
  if (TheWorld().files.writers == 0) return false;
  for (const auto& [number, entry] : TheTable())
    if (entry.writes && SameFile(entry, status)) return true;
  return false;
}

void ThawHandlesOf(const struct stat& status) {
  for (auto& [number, entry] : TheTable())
    if (SameFile(entry, status)) entry.frozen = false;
}

size_t OpenHandleCount() {
  size_t count = 0;
  for (const auto& [number, entry] : TheTable())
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
  fresh.writers = before.writers;  // the console's and the clipboard's never write
  fresh.recentNumber = 0;
  before.recentNumber = 0;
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
