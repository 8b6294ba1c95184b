#pragma once
// The 3D view's state: the voxel grid and its column cache, the agent boxes and the voxel
// renderer (made on the first GPU paint). The update path writes it and the 3D pane's GPU
// painter reads it, so it lives behind a mutex.
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "tavok_3d/voxel.h"
#include "tavok_3d/voxel_renderer.h"
#include "velmorin_core/world.h"
#include "velmorin_render_plan/plan.h"
#include "velmorin_voxel/agent_boxes.h"
#include "velmorin_voxel/columns.h"

namespace velmorin_app_tavok::view3d {

struct View3d {
  tavok_3d::voxel::VoxelGrid grid{{240, 48, 240}};
  velmorin_voxel::ColumnCache cache = velmorin_voxel::ColumnCache::make(240, 240);
  std::vector<tavok_3d::voxel_renderer::Entity3d> entities;
  std::optional<tavok_3d::voxel_renderer::VoxelRenderer> renderer;
  bool dirty_flag = false; // columns rewritten since the last paint

  // Rewrites the changed columns and the agent boxes.
  void revoxelize(const velmorin_core::World& world, const velmorin_iso::ZWeights& weights,
                  const velmorin_voxel::VoxelConfig& config);
};

// The shared, locked cell the model holds.
struct View3dCell {
  std::mutex mutex;
  View3d view;
};

// Brings the 3D view up to `world` with the simulator's fixed configuration: the plan's
// palette, columns of height round(max(materia, 0) × 0.35 + 2) in a 48-voxel grid.
void revoxelize_world(View3dCell& cell, const velmorin_core::World& world,
                      const velmorin_render_plan::Palette& palette);

} // namespace velmorin_app_tavok::view3d
