/*
 * Turns agents into boxes for the 3D view. A switch maps each action code to a colour, and
 * lemming_entities samples the agent list at a stride so no more than kMaxAgentBoxes boxes come
 * out, each standing on the height column_height gives its cell.
 */
#include "velmorin_voxel/agent_boxes.h"

#include <algorithm>

namespace velmorin_voxel {

Rgb8 action_color(std::uint8_t action) {
  switch (action) {
  case 0:
    return {235, 235, 240}; // move
  case 1:
    return {205, 140, 70}; // extract
  case 2:
    return {90, 150, 230}; // synchronise
  case 3:
    return {90, 205, 130}; // trade
  case 4:
    return {240, 215, 90}; // replicate
  case 5:
    return {220, 80, 75}; // degrade
  default:
    return {150, 150, 155};
  }
}

std::pair<std::vector<Entity3d>, std::size_t>
lemming_entities(const velmorin_core::World& world, const velmorin_iso::ZWeights& weights,
                 const VoxelConfig& config) {
  const auto& lem = world.lemmings;
  const std::size_t n = lem.size();
  std::vector<Entity3d> boxes;
  if (n == 0)
    return {boxes, 0};
  // Ceiling division. With 2500 agents the stride is 40, giving agents 0, 40, …, 2480, which is 63
  // boxes. With 65 agents the stride is 2, giving 33 boxes.
  const std::size_t stride = std::max<std::size_t>((n + kMaxAgentBoxes - 1) / kMaxAgentBoxes, 1);
  for (std::size_t i = 0; i < n; i += stride) {
    const float x = lem.x[i], y = lem.y[i];
    const auto [cx, cy] = world.grid.clamp_cell(x, y);
    // The height comes from the clamped cell, while the box position keeps the unclamped
    // coordinates.
    const float h = float(column_height(world, weights, config, cx + cy * world.grid.width));
    // A centre at h + 0.85 with half-height 0.85 puts the box bottom on the column top; world y
    // becomes grid z.
    boxes.push_back(
        {{x + 0.5f, h + 0.85f, y + 0.5f}, {0.42f, 0.85f, 0.42f}, action_color(lem.action[i])});
  }
  return {boxes, n - boxes.size()};
}

} // namespace velmorin_voxel
