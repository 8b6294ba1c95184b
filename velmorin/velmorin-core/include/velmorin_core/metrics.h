#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "velmorin_core/params.h"
#include "velmorin_core/world.h"

namespace velmorin_core {

// A snapshot of a world's aggregate state. Pure measurement: the world is not changed.
struct WorldStats {
  std::uint64_t population = 0;
  std::array<std::uint32_t, kActionCount> action_counts{}; // agents per action code 0..5
  std::array<float, kPsiTraits> psi_var{};                 // population variance per trait
  float gini = 0;                                          // of the agents' energy, in [0, 1]
  std::array<float, kLayerCount> layer_totals{};           // sum of each layer, layer order
  float mean_age = 0;                                      // in ticks
  float total_energy = 0;

  [[nodiscard]] static WorldStats from_world(const World& world);

  bool operator==(const WorldStats&) const = default;
};

// Gini coefficient of the values, in [0, 1]. Negative values and NaN count as 0; an
// all-zero list gives 0.
[[nodiscard]] float gini_of(std::span<const float> values);

} // namespace velmorin_core
