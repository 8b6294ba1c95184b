#include "velmorin_app_tavok/view3d.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace velmorin_app_tavok::view3d {

namespace gpu = platform::gpu;
using platform::geom::PixelBox;

std::optional<PixelBox> target_rect(float x, float y, float w, float h, std::uint32_t width,
                                    std::uint32_t height) {
  if (!(w > 0.0f) || !(h > 0.0f))
    return std::nullopt;
  const auto clamp_to = [](float v, std::uint32_t limit) {
    return static_cast<std::uint32_t>(std::clamp(v, 0.0f, static_cast<float>(limit)));
  };
  const std::uint32_t x0 = clamp_to(std::floor(x), width);
  const std::uint32_t y0 = clamp_to(std::floor(y), height);
  const std::uint32_t x1 = clamp_to(std::ceil(x + w), width);
  const std::uint32_t y1 = clamp_to(std::ceil(y + h), height);
  if (x1 <= x0 || y1 <= y0)
    return std::nullopt;
  return PixelBox{x0, y0, x1 - x0, y1 - y0};
}

View3d View3d::make(std::uint32_t w, std::uint32_t h, std::uint32_t d) {
  return View3d{.grid = tavok_3d::voxel::VoxelGrid({w, std::max(d, 2u), h}),
                .cache = velmorin_voxel::ColumnCache::make(w, h)};
}

void View3d::revoxelize(const velmorin_core::World& world, const velmorin_iso::ZWeights& weights,
                        const velmorin_voxel::VoxelConfig& config) {
  const std::size_t rewritten = cache.apply(grid, world, weights, config);
  entities = velmorin_voxel::lemming_entities(world, weights, config).first;
  if (rewritten > 0)
    dirty_flag = true;
}

tavok_3d::voxel_renderer::VoxelLook simulator_look() {
  tavok_3d::voxel_renderer::VoxelLook look;
  look.fog_density = 0.004f;
  look.god_rays = 0.0f;
  look.sky_zenith = {44, 62, 104};
  look.sky_horizon = {150, 168, 196};
  look.sun_dir = {0.45058614f, 0.8210681f, 0.35045588f};
  return look;
}

void View3d::render(const gpu::Device& device, const gpu::Queue& queue,
                    gpu::CommandEncoder& encoder, const gpu::TextureView& target,
                    std::uint32_t width, std::uint32_t height,
                    const tavok_3d::camera::Camera3d& camera, PixelBox viewport) {
  // 1-2. The atlas in step with the grid: whole at first, then only what changed.
  using tavok_3d::voxel_renderer::VoxelRenderer;
  if (!renderer) {
    if (columns_lent && !atlas)
      return; // nothing to make the renderer from until the columns come back
    if (atlas) {
      // Changes since the atlas was made are synced below.
      renderer.emplace(device, queue, gpu::TextureFormat::Rgba8Unorm, std::move(*atlas),
                       VoxelRenderer::FirstProgram::Ahead);
      atlas.reset();
    } else {
      renderer.emplace(device, queue, gpu::TextureFormat::Rgba8Unorm, grid,
                       VoxelRenderer::FirstProgram::Ahead);
      (void)grid.take_dirty(); // already on the GPU
      dirty_flag = false;
    }
    renderer->look = simulator_look();
  }
  if (dirty_flag && !columns_lent) {
    (void)renderer->sync(queue, grid);
    dirty_flag = false;
  }
  // 3. The boxes of the last revoxelisation.
  renderer->entities = entities;
  // 4. The program, built on the GPU's compile thread: a second or more on a software
  // rasteriser, which the event loop does not wait for.
  if (!renderer->warmed()) {
    if (!program_awaited && redraw_when_ready) {
      program_awaited = true;
      redraw_when_ready(renderer->warm_wait());
    }
    return;
  }
  // 5. The pass, held to the pane's rectangle.
  if (width == 0 || height == 0 || viewport.width == 0 || viewport.height == 0)
    return;
  renderer->upload(queue, static_cast<float>(viewport.width) / static_cast<float>(viewport.height),
                   camera);
  tavok_3d::scene::ensure_depth(depth, device, width, height);
  gpu::RenderPassDescriptor rp;
  rp.label = "velmorin-3d-pane";
  rp.color_attachments.push_back({&target, nullptr, gpu::LoadOp::Load, gpu::StoreOp::Store, {}});
  rp.depth_stencil_attachment = gpu::RenderPassDepthStencilAttachment{
      &depth->view, gpu::LoadOp::Clear, gpu::StoreOp::Store, 1.0f, false};
  gpu::RenderPass pass = encoder.begin_render_pass(rp);
  pass.set_viewport(static_cast<float>(viewport.x), static_cast<float>(viewport.y),
                    static_cast<float>(viewport.width), static_cast<float>(viewport.height), 0.0f,
                    1.0f);
  pass.set_scissor_rect(viewport.x, viewport.y, viewport.width, viewport.height);
  renderer->draw(pass);
  pass.end();
}

namespace {

velmorin_voxel::VoxelConfig simulator_config(const velmorin_render_plan::Palette& palette) {
  velmorin_voxel::VoxelConfig config;
  config.palette = palette;
  config.max_height = 48;
  config.base = 2;
  config.scale = 0.35f;
  return config;
}

// The 3D terrain follows the matter layer alone, whatever the 2D relief uses.
constexpr velmorin_iso::ZWeights kSimulatorWeights{1, 0, 0, 0, 0};

void revoxelize_simulator(View3d& view, const velmorin_core::World& world,
                          const velmorin_render_plan::Palette& palette) {
  view.revoxelize(world, kSimulatorWeights, simulator_config(palette));
}

} // namespace

View3d make_view(const velmorin_core::World& world, const velmorin_render_plan::Palette& palette) {
  View3d view = View3d::make(240, 240, 48);
  revoxelize_simulator(view, world, palette);
  view.atlas = tavok_3d::voxel_renderer::prepare_atlas(view.grid);
  (void)view.grid.take_dirty(); // in the atlas
  view.dirty_flag = false;
  return view;
}

void revoxelize_world(View3dCell& cell, const velmorin_core::World& world,
                      const velmorin_render_plan::Palette& palette) {
  std::lock_guard lock(cell.mutex);
  if (cell.view && !cell.view->columns_lent)
    revoxelize_simulator(*cell.view, world, palette);
}

std::optional<LentColumns> lend_columns(View3dCell& cell, const velmorin_core::World& world,
                                       std::uint64_t epoch) {
  std::lock_guard lock(cell.mutex);
  if (!cell.view)
    return std::nullopt;
  View3d& view = *cell.view;
  if (view.columns_lent) {
    cell.revoxelization_pending = true;
    return std::nullopt;
  }
  view.columns_lent = true;
  // Only what voxelising reads: the tick context's many small buckets would make the copy
  // slow. Assigned over the last job's copy, so that it reuses its storage.
  view.source.grid = world.grid;
  view.source.lemmings = world.lemmings;
  // An empty grid and cache stay behind: a stray write or sync meanwhile finds nothing to touch.
  return LentColumns{std::exchange(view.grid, tavok_3d::voxel::VoxelGrid({0, 0, 0})),
                     std::exchange(view.cache, velmorin_voxel::ColumnCache{}),
                     std::move(view.source),
                     {},
                     epoch,
                     ++view.loans};
}

void revoxelize_lent(LentColumns& columns, const velmorin_render_plan::Palette& palette) {
  const auto config = simulator_config(palette);
  (void)columns.cache.apply(columns.grid, columns.source, kSimulatorWeights, config);
  columns.entities =
      velmorin_voxel::lemming_entities(columns.source, kSimulatorWeights, config).first;
}

void return_columns(View3dCell& cell, LentColumns columns, ShowColumns show) {
  std::lock_guard lock(cell.mutex);
  if (!cell.view || !cell.view->columns_lent || columns.loan != cell.view->loans)
    return;
  View3d& view = *cell.view;
  view.grid = std::move(columns.grid);
  view.cache = std::move(columns.cache);
  view.source = std::move(columns.source);
  view.columns_lent = false;
  if (show == ShowColumns::No)
    return;
  view.entities = std::move(columns.entities);
  // Writes of columns that came back unshown are sent with these.
  if (view.grid.dirty())
    view.dirty_flag = true;
}

} // namespace velmorin_app_tavok::view3d
