#include "platform/sim/handles.h"

#include <map>

namespace sim {

namespace {

// Never destroyed: what a handle whose close failed holds stays reachable
// to the end, as it stays open on the system, instead of becoming a leak
// report.
std::map<uintptr_t, HandleEntry>& Table() {
  static auto* table = new std::map<uintptr_t, HandleEntry>;
  return *table;
}

uintptr_t g_next = 0x1000;

}  // namespace

win::Handle NewHandle(const HandleEntry& entry) {
  uintptr_t number = g_next;
  g_next += 4;
  Table()[number] = entry;
  return reinterpret_cast<win::Handle>(number);
}

void ReopenHandle(win::Handle handle, const HandleEntry& entry) {
  Table()[reinterpret_cast<uintptr_t>(handle)] = entry;
}

HandleEntry* FindHandle(win::Handle handle) {
  auto it = Table().find(reinterpret_cast<uintptr_t>(handle));
  return it == Table().end() ? nullptr : &it->second;
}

bool RemoveHandle(win::Handle handle) {
  return Table().erase(reinterpret_cast<uintptr_t>(handle)) > 0;
}

size_t OpenHandleCount() {
  size_t count = 0;
  for (const auto& [number, entry] : Table())
    count += entry.kind != HandleKind::Console && entry.kind != HandleKind::ConsoleInput &&
             entry.kind != HandleKind::StdStream;
  return count;
}

win::Handle ConsoleHandle() {
  static win::Handle console = NewHandle(HandleEntry{HandleKind::Console, -1, {}, nullptr});
  return console;
}

win::Handle ConsoleInputHandle() {
  static win::Handle input = NewHandle(HandleEntry{HandleKind::ConsoleInput, -1, {}, nullptr});
  return input;
}

}  // namespace sim
