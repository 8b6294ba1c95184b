#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "velmorin_core/conceptos.h"
#include "velmorin_core/world.h"

// World generation: the only place of the core that draws random numbers.
namespace velmorin_core::worldgen {

// A complete world from a seed: a size * size grid shaped by two noise fields and two
// rivers, `agents` agents on habitable ground, and the given concepts. Pure and thread-safe.
[[nodiscard]] World seed(std::uint64_t seed, std::size_t size, std::size_t agents,
                         Conceptos concepts);

// One fractal value-noise field of width * height values (index y * width + x), in about
// [-1, 1]. The lattices do not depend on the size, so a seed gives the same outline at
// every size.
[[nodiscard]] std::vector<float> fbm_noise(std::uint64_t seed, std::size_t width,
                                           std::size_t height);

// Which way a river runs.
enum class RiverDirection : bool { Horizontal = false, Vertical = true };

// Carves one meandering river into the grid, drawing from (and advancing) the world stream.
void carve_river(World& world, std::uint64_t& state, RiverDirection direction, std::size_t steps,
                 float half_width, float amplitude);

} // namespace velmorin_core::worldgen
