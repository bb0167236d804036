#include "platform/sim/failure_switches.h"

namespace sim {

namespace {

constexpr Call kCalls[] = {
#define FAILURE_SWITCH(name) Call::name,
#include "platform/sim/failure_switches.def"
#undef FAILURE_SWITCH
};

constexpr const char* kNames[] = {
#define FAILURE_SWITCH(name) #name,
#include "platform/sim/failure_switches.def"
#undef FAILURE_SWITCH
};

static_assert(std::size(kCalls) == kCallCount && std::size(kNames) == kCallCount);

}  // namespace

std::span<const Call> AllCalls() { return kCalls; }

const char* CallName(Call call) { return kNames[static_cast<size_t>(call)]; }

bool FindCall(std::string_view name, Call& call) {
  for (Call each : kCalls) {
    if (name == kNames[static_cast<size_t>(each)]) {
      call = each;
      return true;
    }
  }
  return false;
}

std::string CallNames() {
  std::string names;
  for (const char* name : kNames) {
    if (!names.empty()) names += ", ";
    names += name;
  }
  return names;
}

}  // namespace sim
