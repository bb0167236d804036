/*
 * Keeps the one simulated world of the process: it is built on first use, and Reset refills it
 * while keeping open handles and views and the `unanswered` callback. The helpers here add, find
 * and remove windows, look up module dialog templates, log user-interface lines, hand out scripted
 * answers and decide whether a failure switch fires. New windows take handle numbers from
 * `nextWindow` and z values from `nextZ`, so each later window stands higher. The break flag lives
 * outside the world.
 */
#include "platform/sim/world.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "platform/system.h"

namespace sim {

namespace {

// The console window belongs to the console host's thread, takes the next z value and is stored
// under the `consoleWindow` handle.
void AddConsoleWindow(World& world) {
  Window console;
  console.title = u"Vantor";
  console.className = u"ConsoleWindowClass";
  console.rect = {120, 80, 1113, 599};
  console.thread = world.consoleThread;
  console.z = world.nextZ++;
  world.windows[world.consoleWindow] = console;
}

// A fresh world: the real process id keeps temporary names apart when
// several test processes run at once.
void Prepare(World& world) {
  world.processId = static_cast<unsigned>(getpid());
  world.files.temporaryCounter = world.processId;
  AddConsoleWindow(world);
  // Its process is `processId + 1`, apart from this program's `processId`; windows from AddWindow
  // get `processId + 2`.
  world.windows[world.consoleWindow].process = world.processId + 1;
}

}  // namespace

const char* DialogKindName(DialogKind kind) {
  switch (kind) {
    case DialogKind::kColor: return "color";
    case DialogKind::kOpen: return "open";
    case DialogKind::kSave: return "save";
    case DialogKind::kMessage: return "message";
    case DialogKind::kResource: return "dialog";
    case DialogKind::kNone: break;
  }
  return "window";
}

namespace detail {

World* g_world = nullptr;

// On the first call, Files from an empty set carries nothing over; the world is then prepared and
// the standard handles are reopened. Later calls return the same world.
World& MakeWorld() {
  if (g_world == nullptr) {
    g_world = new World();
    Files none;
    CarryOverFiles(g_world->files, none);
    Prepare(*g_world);
    ReopenStandardHandles();
  }
  return *g_world;
}

}  // namespace detail

// Compares character by character after CharUpper, so "Path" and "PATH" are equivalent and share
// one map entry. When one name is a prefix of the other, the shorter sorts first: "PAT" < "path".
bool EnvironmentNameOrder::operator()(std::u16string_view a, std::u16string_view b) const {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const char16_t x = win::CharUpper(a[i]), y = win::CharUpper(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

// The fresh world has no windows until Prepare adds the console window again. Open handles and the
// `unanswered` callback move into it before it replaces the old world.
void Reset() {
  World& world = TheWorld();
  World fresh;
  CarryOverFiles(fresh.files, world.files);
  fresh.unanswered = std::move(world.unanswered);
  world = std::move(fresh);
  Prepare(world);
}

void detail::LogCall(Call call) {
  World& world = TheWorld();
  // Once `kLoggedCalls` entries are held, later calls are dropped and the earliest are kept.
  if (world.calls.size() < World::kLoggedCalls) world.calls.push_back(call);
}

// `skip` is used up before any failure. For example, with skip 2 and times 1, calls one and two
// succeed, call three fails and sets `lastError`, and later calls succeed. With times -1, the
// count never drops, so every call after the skip fails.
bool detail::SwitchFires(Call call) {
  World& world = TheWorld();
  auto it = world.failures.find(call);
  if (it == world.failures.end()) return false;
  Failure& failure = it->second;
  if (failure.skip > 0) {
    --failure.skip;
    return false;
  }
  if (failure.times == 0) return false;
  if (failure.times > 0) --failure.times;
  ++failure.fired;
  world.lastError = failure.error;
  return true;
}

Window* FindWindow(uint64_t handle) {
  auto& windows = TheWorld().windows;
  auto it = windows.find(handle);
  return it == windows.end() ? nullptr : &it->second;
}

uint64_t AddWindow(const std::u16string& title, const std::u16string& className, uint64_t parent,
                   bool visible) {
  World& world = TheWorld();
  // Handles step by 0x10: the first is 0x200 by default, the next 0x210.
  uint64_t handle = world.nextWindow;
  world.nextWindow += 0x10;
  Window window;
  window.title = title;
  window.className = className;
  window.parent = parent;
  window.visible = visible;
  window.rect = {60, 40, 1260, 840};
  window.z = world.nextZ++;
  window.process = world.processId + 2;
  window.thread = 11;
  world.windows[handle] = window;
  return handle;
}

uint64_t AddDialogWindow(const std::u16string& title, uint64_t owner, int width, int height) {
  World& world = TheWorld();
  uint64_t handle = world.nextWindow;
  world.nextWindow += 0x10;
  Window window;
  window.title = title;
  window.className = u"#32770";
  window.parent = owner;
  window.isDialog = true;
  window.thread = world.currentThread;
  window.process = world.processId;
  // A dialog without a place of its own opens at its owner's corner.
  auto found = world.windows.find(owner);
  // An owner at left 60, top 40 with a 300×200 dialog gives {60, 40, 360, 240}; an unknown owner
  // gives {0, 0, 300, 200}.
  int left = found == world.windows.end() ? 0 : found->second.rect.left;
  int top = found == world.windows.end() ? 0 : found->second.rect.top;
  window.rect = {left, top, left + width, top + height};
  window.z = world.nextZ++;
  world.windows[handle] = window;
  return handle;
}

void RemoveWindow(uint64_t handle) {
  World& world = TheWorld();
  world.windows.erase(handle);
  // 0 stands for no window, so focus and foreground never name a removed handle.
  if (world.focusWindow == handle) world.focusWindow = 0;
  if (world.foregroundWindow == handle) world.foregroundWindow = 0;
}

void AddModuleDialogs(win::Module module, const win::DialogTemplate* const* dialogs, int count) {
  // Replaces any list already held for the module.
  TheWorld().moduleDialogs[module].assign(dialogs, dialogs + count);
}

const win::DialogTemplate* FindModuleDialog(win::Module module, int resourceId) {
  auto& modules = TheWorld().moduleDialogs;
  auto found = modules.find(module);
  if (found == modules.end()) return nullptr;
  // The first template with a matching id wins.
  for (const win::DialogTemplate* dialog : found->second)
    if (dialog->resourceId == resourceId) return dialog;
  return nullptr;
}

namespace {
// Process-wide, not the world's: the host's signal handler sets it, and a
// handler may touch nothing but a flag of this type.
volatile sig_atomic_t g_break = 0;
}  // namespace

void RequestBreak() { g_break = 1; }
bool BreakRequested() { return g_break != 0; }
void ClearBreak() { g_break = 0; }

void Waiting() {
  if (TheWorld().beforeWait) TheWorld().beforeWait();
}

void LogUi(const std::string& line) {
  World& world = TheWorld();
  if (world.keepUiLog) world.uiLog.push_back(line);
  if (world.logFile) {
    *world.logFile << line << '\n';
    // Flushed per line so the file holds everything logged even if the process ends abruptly.
    world.logFile->flush();
  }
}

void SetLogFile(const std::string& path) {
  // Opens in append mode, keeping earlier contents, and replaces any stream set before.
  TheWorld().logFile = std::make_shared<std::ofstream>(path, std::ios::app);
}

void NoteUnanswered(const std::string& asker) {
  if (TheWorld().unanswered) TheWorld().unanswered(asker);
}

bool TakeAnswer(answers::Kind kind, std::string& answer, const std::string& asker) {
  auto& queue = TheWorld().answers[kind];
  std::string name = answers::KindName(kind);
  // An empty queue leaves `answer` untouched; the caller cancels.
  if (queue.empty()) {
    LogUi("no " + name + " answer left");
    NoteUnanswered(asker);
    return false;
  }
  answer = queue.front();
  queue.pop_front();
  LogUi("answer " + name + ": " + answer);
  return true;
}

}  // namespace sim
