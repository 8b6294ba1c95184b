#pragma once
// The 3D view's state: the voxel grid and its column cache, the agent boxes and the voxel
// renderer (made on the first GPU paint). The update path writes it and the 3D pane's GPU
// painter reads it, so it lives behind a mutex.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/geom/pixel_box.h"
#include "tavok_3d/camera.h"
#include "tavok_3d/depth_buffer.h"
#include "tavok_3d/voxel.h"
#include "tavok_3d/voxel_renderer.h"
#include "velmorin_core/world.h"
#include "velmorin_render_plan/plan.h"
#include "velmorin_voxel/agent_boxes.h"
#include "velmorin_voxel/columns.h"

namespace velmorin_app_tavok::view3d {

// The part of a (width × height) target that a node's rectangle covers, rounded outwards to
// whole pixels; none when nothing of it lies on the target.
[[nodiscard]] std::optional<platform::geom::PixelBox>
target_rect(float x, float y, float w, float h, std::uint32_t width, std::uint32_t height);

struct View3d {
  tavok_3d::voxel::VoxelGrid grid;
  velmorin_voxel::ColumnCache cache;
  std::vector<tavok_3d::voxel_renderer::Entity3d> entities;
  std::optional<tavok_3d::voxel_renderer::VoxelRenderer> renderer;
  // The renderer's bricks as the view was made (by make_view), for the renderer to take.
  std::optional<tavok_3d::voxel_renderer::PreparedAtlas> atlas;
  std::optional<tavok_3d::scene::DepthBuffer> depth; // of the whole target, for the pane's pass
  bool dirty_flag = false;                           // columns rewritten since the last paint
  // Given the renderer's wait for its program (built on the GPU's compile thread), arranges a
  // frame once the wait returns; frames before that draw nothing rather than wait for it.
  std::function<void(std::function<void()> wait)> redraw_when_ready;
  bool program_awaited = false; // redraw_when_ready was called
  // The grid and the column cache are with a revoxelisation job (see lend_columns): the view
  // holds an empty grid meanwhile, and frames draw the atlas as it is without syncing it.
  bool columns_lent = false;
  std::uint64_t loans = 0; // columns lent so far; only the last loan may come back
  // The job's copy of the world, kept between jobs so that each copy reuses its storage
  // rather than fault in fresh pages on the event-loop thread.
  velmorin_core::World source;

  // A grid of w × max(d, 2) × h voxels (y up) over a w × h world; no boxes, no renderer.
  [[nodiscard]] static View3d make(std::uint32_t w, std::uint32_t h, std::uint32_t d);

  // Rewrites the changed columns and the agent boxes.
  void revoxelize(const velmorin_core::World& world, const velmorin_iso::ZWeights& weights,
                  const velmorin_voxel::VoxelConfig& config);
  // One frame from `camera` into `viewport` of the target (width × height), which also
  // scissors it: nothing outside the rectangle is touched, and the aspect is the rectangle's.
  // The first call makes the renderer and uploads the whole grid; later ones send only the
  // bricks of columns rewritten since. Until the renderer's program is built nothing is drawn.
  void render(const platform::gpu::Device& device, const platform::gpu::Queue& queue,
              platform::gpu::CommandEncoder& encoder, const platform::gpu::TextureView& target,
              std::uint32_t width, std::uint32_t height, const tavok_3d::camera::Camera3d& camera,
              platform::geom::PixelBox viewport);
};

// The columns a revoxelisation job works on: the view's own grid and cache, lent to it with
// a copy of what it reads of the world, and what it made of them.
struct LentColumns {
  tavok_3d::voxel::VoxelGrid grid;
  velmorin_voxel::ColumnCache cache;
  velmorin_core::World source; // the world's layers and agents (not its concepts or context)
  std::vector<tavok_3d::voxel_renderer::Entity3d> entities; // of the world voxelised
  std::uint64_t epoch = 0; // the world's, from the job's start: a later one replaced it
  std::uint64_t loan = 0;  // the view's number for this loan
};

// The shared, locked cell the model holds. Its grid of 240 × 48 × 240 voxels (18 MB with the
// column cache) is made when the 3D view is first shown, not with the model: a session that
// stays in 2D never holds it. It is made by a job (see make_view), so until it arrives the
// cell holds none and the 3D pane draws nothing.
struct View3dCell {
  std::mutex mutex;
  std::optional<View3d> view; // none until the 3D view is first shown
  bool requested = false;     // the job that makes the view has been started
  // Revoxelisation runs in one job at a time: one was asked for while another ran, and
  // starts when that one lands.
  bool revoxelization_pending = false;
};

// The simulator's 3D view of `world`: the grid, its columns, the agent boxes and the bricks
// for the renderer, but no renderer. A whole voxelisation (hundreds of milliseconds): made off
// the event-loop thread.
[[nodiscard]] View3d make_view(const velmorin_core::World& world,
                               const velmorin_render_plan::Palette& palette);

// The renderer's look in the simulator: fog with its own sky, no god rays.
[[nodiscard]] tavok_3d::voxel_renderer::VoxelLook simulator_look();

// Brings the 3D view up to `world` with the simulator's fixed configuration: the plan's
// palette, columns of height round(max(materia, 0) × 0.35 + 2) in a 48-voxel grid. A cell
// whose view is not made yet is left alone.
void revoxelize_world(View3dCell& cell, const velmorin_core::World& world,
                      const velmorin_render_plan::Palette& palette);

// Takes the grid and the column cache out of the view for a job, with a copy of what
// voxelising reads of `world` (epoch `epoch`), the view left with an empty grid; none when
// the view is not made yet, or when a job already has them (the cell then notes that another
// revoxelisation is wanted once they are back).
[[nodiscard]] std::optional<LentColumns>
lend_columns(View3dCell& cell, const velmorin_core::World& world, std::uint64_t epoch);

// What revoxelize_world does to a view, done to lent columns (from their copy of the world),
// off the event-loop thread.
void revoxelize_lent(LentColumns& columns, const velmorin_render_plan::Palette& palette);

// Whether the columns coming back are shown.
enum class ShowColumns : bool { No, Yes };

// Puts lent columns back into the view (columns of any other loan than the one outstanding
// are refused). Shown, their boxes replace the view's and the next
// paint sends the changed bricks; not shown (a world since replaced, a 3D view since closed),
// the writes wait in the grid's dirty box for the next columns that are.
void return_columns(View3dCell& cell, LentColumns columns, ShowColumns show);

} // namespace velmorin_app_tavok::view3d
