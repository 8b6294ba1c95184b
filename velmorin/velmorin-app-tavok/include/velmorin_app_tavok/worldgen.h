#pragma once
// The simulator's worlds: 240 × 240 cells and 2500 agents from a seed, with the saved
// scenario's concepts or the built-in default pack.
#include <cstddef>
#include <cstdint>

#include "velmorin_core/world.h"

namespace velmorin_app_tavok::worldgen {

inline constexpr std::uint64_t kStartSeed = 0xd0313107ull;
inline constexpr std::size_t kSide = 240;
inline constexpr std::size_t kAgents = 2500;

// The world factory the driver keeps for every reseed and new epoch; reads the scenario
// file on each call, so concepts edited but not saved are replaced.
[[nodiscard]] velmorin_core::World seed(std::uint64_t seed);

} // namespace velmorin_app_tavok::worldgen
