// The simulated handle table: every handle the simulated calls give out.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/types.h"

namespace sim {

struct Files;

// Console: the screen buffer. ConsoleInput: the console's input ("conin$").
// StdStream: the process's descriptor 0, 1 or 2,
// which is a console when it is a terminal, else a pipe, a device or a disk
// file (standard input redirected). File: a file the module opened.
// Mapping: a file mapping, holding its own descriptor of the file.
// Internet: a session or request of the internet module. Memory: a global
// memory block (the clipboard's).
enum class HandleKind { None, Console, ConsoleInput, StdStream, File, Mapping, Internet, Memory };

struct HandleEntry {
  HandleKind kind = HandleKind::None;
  int fd = -1;             // File, StdStream, Mapping
  void* object = nullptr;  // Internet: backend-owned record
  uint64_t size = 0;       // Mapping: bytes mapped
  // Mapping of a small file: its bytes (fd is then -1), shared with its views,
  // which outlive the mapping's handle as on the system.
  std::shared_ptr<const uint8_t[]> bytes;
  // File, a regular one: its status at the open, whether this handle may
  // write to it, and whether the status still holds. It does (the handle is
  // frozen) for a handle that reads only and lets no writer open the file
  // beside it (no FILE_SHARE_WRITE), opened while no handle here could
  // write to it: on the system nothing can then change the file's size, its
  // bytes or its time of writing while the handle is open. A handle that
  // writes, opened here after all, thaws it (the system would refuse that
  // open).
  struct stat status {};
  bool writes = false;
  bool frozen = false;
};

win::Handle NewHandle(HandleEntry&& entry);
// A number for a new handle, never given out before in this process.
uintptr_t NewHandleNumber();
// Opens `handle` again with `entry` (a standard handle that was closed).
void ReopenHandle(win::Handle handle, HandleEntry entry);
HandleEntry* FindHandle(win::Handle handle);
// Whether a handle open now may write to the regular file of `status`.
bool AnyWriterOf(const struct stat& status);
// The handles of the regular file of `status` no longer keep its status.
void ThawHandlesOf(const struct stat& status);
// Removes the entry; false when the handle is not open.
bool RemoveHandle(win::Handle handle);

// The handles open now that calls opened (files, mappings, internet and
// memory handles; not the console's or the standard ones, which last as long
// as the process), and the views of files mapped now: what a test compares
// before and after a call to find one left open.
size_t OpenHandleCount();
size_t OpenViewCount();

// Opens the standard handles again on descriptors 0, 1 and 2, under the
// values they always had: closing one (as a pipe read through "-" is)
// lasts to the end of the process, so a test that wants a fresh process's
// standard input for each run puts them back.
void ReopenStandardHandles();

// The handle that stands for the console screen buffer ("conout$").
win::Handle ConsoleHandle();
// The handle that stands for the console input ("conin$").
win::Handle ConsoleInputHandle();
// The standard handle of descriptor 0, 1 or 2.
win::Handle StandardHandle(int fd);
// The memory block that the clipboard hands out its text in.
win::Handle ClipboardBlockHandle();

// The handles of a fresh world: the console's and the clipboard's made anew;
// the standard ones kept as `before` had them (open or closed), and so is
// every handle a call opened and did not close, with the views mapped: they
// hold descriptors, memory and the internet library's records that only
// their close releases, as they outlive a program's state on the system.
// A test compares the counts before and after a call.
void CarryOverFiles(Files& fresh, Files& before);

// Nodes of a map of the world's (its handles, its views) that entries left,
// kept emptied for the next entries: a file's load opens and closes two
// handles and a view, and their nodes need not go to the heap each time.
template <typename Map>
class SpareNodes {
 public:
  // Inserts `key` (not in `map`) with `value` just before `hint`.
  template <typename Value>
  typename Map::iterator Insert(Map& map, typename Map::const_iterator hint,
                                const typename Map::key_type& key, Value&& value) {
    if (nodes_.empty()) return map.emplace_hint(hint, key, std::forward<Value>(value));
    typename Map::node_type node = std::move(nodes_.back());
    nodes_.pop_back();
    node.key() = key;
    node.mapped() = std::forward<Value>(value);
    return map.insert(hint, std::move(node));
  }
  // Erases the entry at `at`; what it held is released at once.
  void Erase(Map& map, typename Map::iterator at) {
    typename Map::node_type node = map.extract(at);
    node.mapped() = typename Map::mapped_type{};
    if (nodes_.size() < kKept) nodes_.push_back(std::move(node));
  }

 private:
  static constexpr size_t kKept = 8;
  std::vector<typename Map::node_type> nodes_;
};

// Windows error code for an errno value.
win::Dword ErrorFromErrno(int error);

}  // namespace sim
