#pragma once

// Agents as coloured boxes standing on their columns, at most 64, sampled at an even stride
// over the agent list.

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "tavok_3d/voxel_renderer.h"
#include "velmorin_voxel/columns.h"

namespace velmorin_voxel {

inline constexpr std::size_t kMaxAgentBoxes = 64;

using tavok_3d::voxel_renderer::Entity3d;

// The colour of an action code; unknown codes are grey.
[[nodiscard]] Rgb8 action_color(std::uint8_t action);

// Boxes (grid space, y up) standing on the columns of agents 0, e, 2e, … with
// e = max(ceil(n / 64), 1), and the number of agents not shown.
[[nodiscard]] std::pair<std::vector<Entity3d>, std::size_t>
lemming_entities(const velmorin_core::World& world, const velmorin_iso::ZWeights& weights,
                 const VoxelConfig& config);

} // namespace velmorin_voxel
