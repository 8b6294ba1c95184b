/*
 * Computes a cell's column height and a voxel's shaded colour, and builds a fresh grid by clearing
 * and writing every column through voxelize_into, then dropping the dirty box.
 */
#include "velmorin_voxel/columns.h"

#include <algorithm>
#include <cmath>

#include "velmorin_core/saturate.h"

namespace velmorin_voxel {

std::uint32_t column_height(const velmorin_core::World& world,
                            const velmorin_iso::ZWeights& weights, const VoxelConfig& config,
                            std::size_t cell) {
  const float s = weights.z_of(world.grid, cell);
  // NaN fails s > 0, so it counts as 0, like negative sums. With scale 0.35 and base 2, a sum of
  // 10 gives 5.5, which rounds to 6.
  const float lifted = (s > 0 ? s : 0.0f) * config.scale + float(config.base);
  const std::uint32_t v = velmorin_core::saturating_u32(std::round(lifted));
  // The upper bound is grid_cap(max_height): 47 for the default 48, and 1 when max_height is 0.
  return std::clamp<std::uint32_t>(v, 1, grid_cap(config.max_height));
}

Rgb8 shaded(const Rgba& c, std::uint32_t level, std::uint32_t n) {
  // Height 1 takes full brightness, which also keeps n − 1 from being a zero divisor. Otherwise
  // level 0 gets 0.55 and level n − 1 gets 1.
  const float f = n == 1 ? 1.0f : 0.55f + 0.45f * float(level) / float(n - 1);
  const auto byte = [f](float v) {
    const float shade = v * f;
    return std::uint8_t(std::round((shade > 0 ? std::min(shade, 1.0f) : 0.0f) * 255.0f)); // NaN: 0
  };
  return {byte(c.r), byte(c.g), byte(c.b)};
}

tavok_3d::voxel::VoxelGrid voxelize(const velmorin_core::World& world,
                                    const velmorin_iso::ZWeights& weights,
                                    const VoxelConfig& config) {
  const auto side = [](std::size_t v) {
    // Sizes beyond 32 bits saturate at the largest uint32 instead of wrapping.
    return std::uint32_t(std::min<std::size_t>(v, 0xffffffffu));
  };
  tavok_3d::voxel::VoxelGrid grid(
      {side(world.grid.width), std::max(config.max_height, 2u), side(world.grid.height)});
  voxelize_into(grid, world, weights, config);
  (void)grid.take_dirty();
  return grid;
}

} // namespace velmorin_voxel
