// Bit operations for scoped flag enums. An enum opts in by a specialisation
// of IsFlagSet; its enumerators then combine with | and are tested with Has.
#pragma once

#include <type_traits>

template <typename E>
struct IsFlagSet : std::false_type {};

template <typename E>
requires IsFlagSet<E>::value constexpr E operator|(E a, E b) {
  using Bits = std::underlying_type_t<E>;
  return static_cast<E>(static_cast<Bits>(a) | static_cast<Bits>(b));
}

template <typename E>
requires IsFlagSet<E>::value constexpr E& operator|=(E& a, E b) { return a = a | b; }

// True when `set` holds any bit of `flag`.
template <typename E>
requires IsFlagSet<E>::value constexpr bool Has(E set, E flag) {
  using Bits = std::underlying_type_t<E>;
  return (static_cast<Bits>(set) & static_cast<Bits>(flag)) != 0;
}
