// The failure switches of the simulated world: every simulated call that can
// be made to fail, by the system's name of the call. A simulated call asks
// CallFails(name) first; a name missing here is a fault of the simulation
// and stops the process. Calls that cannot fail on the system (GetLastError,
// Sleep, CharUpper, HeapFree ...) have no switch.
//
// Adding a call: one line in the table of failure_switches.cc, with a probe
// that makes the call once. The test of the switches runs every probe with
// and without its switch.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace sim {

// What a probe may use: a directory of its own, and an http and an ftp URL
// that answer with a few bytes.
struct ProbeSetup {
  std::u16string directory;
  std::u16string url;
  std::u16string ftpUrl;
};

struct FailureSwitch {
  const char* name;
  // Makes the call once, in a fresh world, with arguments that succeed;
  // true when the call reported success.
  bool (*probe)(const ProbeSetup& setup);
};

// Runs the entry's probe, then closes what it opened (with every switch off
// for that); what the probe returned.
bool RunProbe(const FailureSwitch& entry, const ProbeSetup& setup);

// Every switch, sorted by name.
std::span<const FailureSwitch> FailureSwitches();
bool IsFailureSwitch(std::string_view name);
// The names, separated by ", ", for messages.
std::string FailureSwitchNames();

}  // namespace sim
