#pragma once

// The simulator's start-up world (seed 0xd0313107, 240 x 240 cells, 2500 agents), its
// start-up parameters and its default concept pack, for tests and benchmarks. The
// application owns these values; they are repeated here so the libraries can be measured
// on the world they actually run.

#include <cstddef>
#include <cstdint>

#include "velmorin_core/conceptos.h"
#include "velmorin_core/params.h"
#include "velmorin_core/world.h"

namespace velmorin_fixture {

inline constexpr std::uint64_t kStartupSeed = 0xd0313107ull;
inline constexpr std::size_t kStartupSize = 240;
inline constexpr std::size_t kStartupAgents = 2500;

[[nodiscard]] velmorin_core::SimParams startup_params();
[[nodiscard]] velmorin_core::Conceptos default_conceptos();
[[nodiscard]] velmorin_core::World startup_world();

// 64-bit FNV-1a over the size, the tick, every field layer and every agent list, values
// taken by their bits.
[[nodiscard]] std::uint64_t world_checksum(const velmorin_core::World& world);

} // namespace velmorin_fixture
