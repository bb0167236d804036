// The console input of the simulated world: scripted keys, or the keys the
// host reads from a person's terminal; and the console control events,
// delivered on a thread of their own.
#include "platform/keyboard.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <thread>

#include "platform/sim/console_terminal.h"
#include "platform/sim/world.h"
#include "platform/system.h"

namespace sim {

namespace {

constexpr uint8_t kEsc = 27;

// ----- key names -----

struct NamedKey {
  const char* name;
  uint8_t lead;  // 0: a plain code
  uint8_t code;
};

// The codes of the console's key reading (the scan codes behind the lead).
constexpr NamedKey kNamedKeys[] = {
    {"F1", 0, 0x3B},      {"F2", 0, 0x3C},      {"F3", 0, 0x3D},      {"F4", 0, 0x3E},
    {"F5", 0, 0x3F},      {"F6", 0, 0x40},      {"F7", 0, 0x41},      {"F8", 0, 0x42},
    {"F9", 0, 0x43},      {"F10", 0, 0x44},     {"F11", 0xE0, 0x85},  {"F12", 0xE0, 0x86},
    {"Up", 0xE0, 0x48},   {"Down", 0xE0, 0x50}, {"Left", 0xE0, 0x4B}, {"Right", 0xE0, 0x4D},
    {"Home", 0xE0, 0x47}, {"End", 0xE0, 0x4F},  {"PgUp", 0xE0, 0x49}, {"PgDn", 0xE0, 0x51},
    {"Ins", 0xE0, 0x52},  {"Del", 0xE0, 0x53},
};

constexpr struct {
  const char* name;
  uint8_t code;
} kPlainKeys[] = {{"Esc", 27}, {"Enter", 13}, {"Tab", 9}, {"Backspace", 8}, {"Space", 32}};

bool SameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// One character of a name, UTF-8 decoded; false unless it is one character
// that fits the console's 8-bit codes.
bool SingleCharacter(const std::string& text, uint8_t& code) {
  if (text.size() == 1) {
    code = static_cast<uint8_t>(text[0]);
    return code < 0x80;
  }
  if (text.size() == 2 && (static_cast<uint8_t>(text[0]) & 0xE0) == 0xC0 &&
      (static_cast<uint8_t>(text[1]) & 0xC0) == 0x80) {
    unsigned c =
        ((static_cast<uint8_t>(text[0]) & 0x1Fu) << 6) | (static_cast<uint8_t>(text[1]) & 0x3Fu);
    if (c > 0xFF) return false;
    code = static_cast<uint8_t>(c);
    return true;
  }
  return false;
}

bool AddKey(const std::string& name, std::deque<KeyEntry>& keys) {
  for (const NamedKey& key : kNamedKeys) {
    if (!SameName(name, key.name)) continue;
    keys.push_back({key.lead, false, -1});
    keys.push_back({key.code, false, -1});
    return true;
  }
  for (const auto& key : kPlainKeys) {
    if (!SameName(name, key.name)) continue;
    keys.push_back({key.code, false, -1});
    return true;
  }
  uint8_t code = 0;
  if (SingleCharacter(name, code)) {
    keys.push_back({code, false, -1});
    return true;
  }
  if (name.size() > 5 && strncasecmp(name.c_str(), "Ctrl+", 5) == 0) {
    std::string rest = name.substr(5);
    if (SameName(rest, "C")) {
      keys.push_back({0, false, static_cast<int>(win::kCtrlCEvent)});
      return true;
    }
    if (SameName(rest, "Break")) {
      keys.push_back({0, false, static_cast<int>(win::kCtrlBreakEvent)});
      return true;
    }
    if (rest.size() == 1 && std::isalpha(static_cast<unsigned char>(rest[0]))) {
      keys.push_back({static_cast<uint8_t>(rest[0] & 0x1F), false, -1});
      return true;
    }
    return false;
  }
  if (name.size() > 4 && strncasecmp(name.c_str(), "Alt+", 4) == 0 &&
      SingleCharacter(name.substr(4), code)) {
    keys.push_back({code, true, -1});
    return true;
  }
  return false;
}

const char* EventName(win::Dword event) {
  switch (event) {
    case win::kCtrlCEvent: return "Ctrl+C";
    case win::kCtrlBreakEvent: return "Ctrl+Break";
    default: return "close";
  }
}

// Control events at the front of the queue are delivered, not read.
bool DeliverEvents(Keyboard& keyboard) {
  bool delivered = false;
  while (!keyboard.keys.empty() && keyboard.keys.front().event >= 0) {
    win::Dword event = static_cast<win::Dword>(keyboard.keys.front().event);
    keyboard.keys.pop_front();
    RaiseCtrlEvent(event);
    delivered = true;
  }
  return delivered;
}

// Asks the host for the next key the person types; once the input ended,
// nobody is left to type and the reader gets Esc.
void ReadTerminalKey(Keyboard& keyboard, int waitMs) {
  if (keyboard.readTerminal && keyboard.readTerminal(waitMs, keyboard.keys)) return;
  keyboard.fromTerminal = false;
}

void ReleaseTerminal() {
  if (TheWorld().keyboard.releaseTerminal) TheWorld().keyboard.releaseTerminal();
}

// A break requested while a program that handles Ctrl+C reads keys is that
// program's Ctrl+C, as the console delivers it.
bool DeliverBreak(Keyboard& keyboard) {
  if (!BreakRequested() || keyboard.handlers.empty()) return false;
  ClearBreak();
  RaiseCtrlEvent(win::kCtrlCEvent);
  return true;
}

}  // namespace

bool ParseKeyNames(const std::string& text, std::deque<KeyEntry>& keys, std::string& error) {
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    size_t end = text.find_first_of(" \t", i);
    if (end == std::string::npos) end = text.size();
    std::string name = text.substr(i, end - i);
    if (!AddKey(name, keys)) {
      error = "unknown key name \"" + name + "\"";
      return false;
    }
    i = end;
  }
  return true;
}

void RaiseCtrlEvent(win::Dword event) {
  World& world = TheWorld();
  LogUi(std::string("control event ") + EventName(event));
  std::vector<win::CtrlHandler> handlers = world.keyboard.handlers;
  bool handled = false;
  std::thread delivery([&handlers, &handled, event] {
    for (auto it = handlers.rbegin(); it != handlers.rend() && !handled; ++it)
      handled = (*it)(event) != 0;
  });
  delivery.join();
  if (handled) return;
  LogUi("control event not handled: the process ends");
  ReleaseTerminal();
  std::_Exit(0xC000013A & 0xFF);
}

}  // namespace sim

namespace win {

int KeyWaiting() {
  ++sim::TheWorld().keyboard.reads;
  sim::Waiting();
  // Input that cannot be read has no key waiting.
  if (sim::CallFails(sim::Call::KeyWaiting)) return 0;
  sim::Keyboard& keyboard = sim::TheWorld().keyboard;
  sim::PumpTerminalInput();
  if (keyboard.keys.empty() && keyboard.refill) keyboard.refill();
  // A control event is not a key: after one, no key is waiting this time.
  if (sim::DeliverEvents(keyboard) || sim::DeliverBreak(keyboard)) return 0;
  if (keyboard.keys.empty() && keyboard.fromTerminal) {
    sim::ReadTerminalKey(keyboard, 0);
    if (sim::DeliverEvents(keyboard) || sim::DeliverBreak(keyboard)) return 0;
  }
  // Without a terminal, Esc is always waiting once the script has run out.
  return !keyboard.keys.empty() || !keyboard.fromTerminal;
}

int ReadKey() {
  ++sim::TheWorld().keyboard.reads;
  sim::Waiting();
  // The C library's reading that fails gives EOF.
  if (sim::CallFails(sim::Call::ReadKey)) return -1;
  sim::World& world = sim::TheWorld();
  sim::Keyboard& keyboard = world.keyboard;
  for (;;) {
    sim::PumpTerminalInput();
    if (keyboard.keys.empty() && keyboard.refill) keyboard.refill();
    sim::DeliverEvents(keyboard);
    sim::DeliverBreak(keyboard);
    if (!keyboard.keys.empty()) break;
    if (!keyboard.fromTerminal) {
      sim::LogUi("keys: none left, Esc");
      sim::NoteUnanswered("key");
      keyboard.altDown = false;
      return sim::kEsc;
    }
    sim::ReadTerminalKey(keyboard, -1);
  }
  sim::KeyEntry key = keyboard.keys.front();
  keyboard.keys.pop_front();
  keyboard.altDown = key.alt;
  return key.code;
}

int16_t GetAsyncKeyState(int virtualKey) {
  if (virtualKey != kVkMenu) return 0;
  return sim::TheWorld().keyboard.altDown ? static_cast<int16_t>(0x8000) : 0;
}

Bool SetConsoleCtrlHandler(CtrlHandler handler, Bool add) {
  if (sim::CallFails(sim::Call::SetConsoleCtrlHandler)) return 0;
  std::vector<CtrlHandler>& handlers = sim::TheWorld().keyboard.handlers;
  if (handler == nullptr) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  if (add) {
    handlers.push_back(handler);
    return 1;
  }
  for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
    if (*it != handler) continue;
    handlers.erase(std::next(it).base());
    // Nobody reads keys any more: the terminal goes back to its line mode.
    if (handlers.empty()) sim::ReleaseTerminal();
    return 1;
  }
  SetLastError(kErrorInvalidParameter);
  return 0;
}

}  // namespace win
