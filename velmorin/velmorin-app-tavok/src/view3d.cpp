#include "velmorin_app_tavok/view3d.h"

namespace velmorin_app_tavok::view3d {

void View3d::revoxelize(const velmorin_core::World& world, const velmorin_iso::ZWeights& weights,
                        const velmorin_voxel::VoxelConfig& config) {
  const std::size_t rewritten = cache.apply(grid, world, weights, config);
  entities = velmorin_voxel::lemming_entities(world, weights, config).first;
  if (rewritten > 0)
    dirty_flag = true;
}

void revoxelize_world(View3dCell& cell, const velmorin_core::World& world,
                      const velmorin_render_plan::Palette& palette) {
  velmorin_voxel::VoxelConfig config;
  config.palette = palette;
  config.max_height = 48;
  config.base = 2;
  config.scale = 0.35f;
  // The 3D terrain follows the matter layer alone, whatever the 2D relief uses.
  const velmorin_iso::ZWeights weights{1, 0, 0, 0, 0};
  std::lock_guard lock(cell.mutex);
  cell.view.revoxelize(world, weights, config);
}

} // namespace velmorin_app_tavok::view3d
