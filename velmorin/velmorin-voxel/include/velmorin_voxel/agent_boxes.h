#pragma once

// Agents as coloured boxes standing on their columns, at most 64, sampled at an even stride
// over the agent list.

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "velmorin_voxel/columns.h"

namespace velmorin_voxel {

inline constexpr std::size_t kMaxAgentBoxes = 64;

// A box in grid space, y up.
struct AgentBox {
  std::array<float, 3> pos{};  // centre
  std::array<float, 3> half{}; // half extents
  Rgb8 color{};
  bool operator==(const AgentBox&) const = default;
};

// The colour of an action code; unknown codes are grey.
[[nodiscard]] Rgb8 action_color(std::uint8_t action);

// Boxes for agents 0, e, 2e, … with e = max(ceil(n / 64), 1), and the number of agents not
// shown.
[[nodiscard]] std::pair<std::vector<AgentBox>, std::size_t>
agent_boxes(const velmorin_core::World& world, const velmorin_iso::ZWeights& weights,
            const VoxelConfig& config);

} // namespace velmorin_voxel
