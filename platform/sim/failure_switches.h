// The failure switches of the simulated world: every simulated call that can
// be made to fail, as one list (failure_switches.def) from which the enum,
// the names --fail takes and the table are made. A simulated call asks
// CallFails(Call::Name) first, so a misspelt name does not compile. Calls
// that cannot fail on the system (GetLastError, Sleep, CharUpper, HeapFree
// ...) have no switch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sim {

enum class Call : uint8_t {
#define FAILURE_SWITCH(name) name,
#include "platform/sim/failure_switches.def"
#undef FAILURE_SWITCH
};

inline constexpr size_t kCallCount = 0
#define FAILURE_SWITCH(name) +1
#include "platform/sim/failure_switches.def"
#undef FAILURE_SWITCH
    ;

// Every call, in the order of the list (by name).
std::span<const Call> AllCalls();
// The system's name of the call.
const char* CallName(Call call);
// The call named `name` exactly; false when there is none.
bool FindCall(std::string_view name, Call& call);
// The names, separated by ", ", for messages.
std::string CallNames();

}  // namespace sim
