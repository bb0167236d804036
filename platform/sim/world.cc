#include "platform/sim/world.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "platform/sim/failure_switches.h"

namespace sim {

namespace {

World* g_world = nullptr;
std::unique_ptr<std::ofstream> g_logFile;

void AddConsoleWindow(World& world) {
  Window console;
  console.title = u"Vantor";
  console.className = u"ConsoleWindowClass";
  world.windows[world.consoleWindow] = console;
}

// A fresh world: the real process id keeps temporary names apart when
// several test processes run at once.
void Prepare(World& world) {
  world.processId = static_cast<unsigned>(getpid());
  AddConsoleWindow(world);
}

}  // namespace

World& TheWorld() {
  if (g_world == nullptr) {
    g_world = new World();
    Prepare(*g_world);
  }
  return *g_world;
}

void Reset() {
  World& world = TheWorld();
  world = World();
  Prepare(world);
}

bool CallFails(const char* name) {
  // Without its switch a call could never be made to fail: a fault of the
  // simulation, found by the first test that makes the call.
  if (!IsFailureSwitch(name)) {
    std::fprintf(stderr, "simulated world: the call %s has no failure switch\n", name);
    std::abort();
  }
  World& world = TheWorld();
  world.calls.emplace_back(name);
  auto it = world.failures.find(name);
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

uint64_t AddWindow(const std::u16string& title, const std::u16string& className, uint64_t parent,
                   bool visible) {
  World& world = TheWorld();
  uint64_t handle = world.nextWindow;
  world.nextWindow += 0x10;
  Window window;
  window.title = title;
  window.className = className;
  window.parent = parent;
  window.visible = visible;
  world.windows[handle] = window;
  return handle;
}

void LogUi(const std::string& line) {
  TheWorld().uiLog.push_back(line);
  if (g_logFile) {
    *g_logFile << line << '\n';
    g_logFile->flush();
  }
}

void SetLogFile(const std::string& path) {
  g_logFile = std::make_unique<std::ofstream>(path, std::ios::app);
}

std::string TakeAnswer(const std::string& askedBy) {
  World& world = TheWorld();
  if (world.answers.empty()) {
    std::fprintf(stderr, "simulated user: no scripted answer left for \"%s\"\n", askedBy.c_str());
    std::fflush(stderr);
    std::abort();
  }
  std::string answer = world.answers.front();
  world.answers.pop_front();
  return answer;
}

}  // namespace sim
