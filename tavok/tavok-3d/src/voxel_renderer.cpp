/*
 * Renders a voxel grid by ray marching in one full-screen triangle. Voxels live in fixed-size
 * bricks placed in slots of two 3D pool textures, one for colour and one for detail. An R32Uint
 * indirection texture maps each coarse cell to its slot, and the slot bookkeeping in m_slots
 * decides which bricks are written where. Construction lays out and uploads the occupied bricks;
 * sync and scroll_to later send only changed or entering bricks, growing the pools first when
 * slots run short. Each frame, upload packs the frame, entity and creature blocks and picks a
 * pipeline compiled for the features in use, which draw then binds.
 */
#include <tavok_3d/voxel_renderer.h>

#include "gpu_util.h"
#include "voxel_program.h"

#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavok_3d::voxel_renderer {
namespace {

using Vec4 = std::array<float, 4>;

// Copies one vec4 (16 bytes) to a byte offset of a uniform block.
template <std::size_t N> void put(std::array<std::byte, N>& block, std::size_t offset, Vec4 v) {
  std::memcpy(block.data() + offset, v.data(), sizeof v);
}

template <std::size_t N>
void put_matrix(std::array<std::byte, N>& block, std::size_t offset, const glm::mat4& m) {
  // GLM stores matrices column-major, so the 64 bytes are the four columns in order.
  std::memcpy(block.data() + offset, glm::value_ptr(m), 64);
}

float unit(std::uint8_t b) {
  return static_cast<float>(b) / 255.0f;
}

gpu::Extent3d extent(Vec3u v) {
  return {v[0], v[1], v[2]};
}

} // namespace

// The block's byte offsets are as follows. The inverse view-projection is at 0 and the
// view-projection at 176; the eye is at 64; grid size and brick edge are at 80; sun and god rays
// are at 96. Coarse and atlas sizes with the roughness settings are at 112 and 128, and sky
// colours with fog and bevel are at 144 and 160. Scroll and the debug flag are at 240, light count
// and flags at 256, lights from 272, and night values at 400.
std::array<std::byte, kFrameBlockBytes> pack_frame_block(const camera::Camera3d& cam, float aspect,
                                                         const VoxelLook& look,
                                                         const BrickSlots& slots, Vec3u dims,
                                                         std::span<const PointLight> lights) {
  std::array<std::byte, kFrameBlockBytes> b{};
  const glm::mat4 vp = camera::view_proj(cam, aspect);
  put_matrix(b, 0, glm::inverse(vp));
  put(b, 64, {cam.eye[0], cam.eye[1], cam.eye[2], 0});
  put(b, 80,
      {static_cast<float>(dims[0]), static_cast<float>(dims[1]), static_cast<float>(dims[2]),
       static_cast<float>(kBrick)});
  const auto& s = look.sun_dir;
  // A zero sun vector is divided by 1e-6 instead of 0, so it packs as zeros rather than NaN.
  const float len = std::max(std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]), 1e-6f);
  put(b, 96, {s[0] / len, s[1] / len, s[2] / len, std::max(look.god_rays, 0.0f)});
  put(b, 112,
      {static_cast<float>(slots.cdim[0]), static_cast<float>(slots.cdim[1]),
       static_cast<float>(slots.cdim[2]), std::max(look.roughness, 0.0f)});
  put(b, 128,
      {static_cast<float>(slots.atlas[0]), static_cast<float>(slots.atlas[1]),
       static_cast<float>(slots.atlas[2]), std::max(look.roughness_freq, 0.0f)});
  put(b, 144,
      {unit(look.sky_zenith[0]), unit(look.sky_zenith[1]), unit(look.sky_zenith[2]),
       std::max(look.fog_density, 0.0f)});
  put(b, 160,
      {unit(look.sky_horizon[0]), unit(look.sky_horizon[1]), unit(look.sky_horizon[2]),
       std::clamp(look.bevel, 0.0f, 1.0f)});
  put_matrix(b, 176, vp);
  Vec4 scroll{};
  for (int a = 0; a < 3; ++a) {
    // Scroll is wrapped into [0, cdim) in 64 bits. C++ % keeps the sign, hence the + n: −1 with
    // cdim 8 gives (−1 + 8) % 8 = 7. A zero cdim counts as 1.
    const std::int64_t n = std::max<std::int64_t>(slots.cdim[a], 1);
    scroll[a] = static_cast<float>(((std::int64_t{slots.scroll[a]} % n) + n) % n);
  }
  scroll[3] = look.debug_normals ? 1.0f : 0.0f;
  put(b, 240, scroll);
  // Lights past kMaxLights are dropped.
  const std::size_t count = std::min(lights.size(), kMaxLights);
  put(b, 256,
      {static_cast<float>(count), look.shadows ? 1.0f : 0.0f, look.silhouette ? 1.0f : 0.0f,
       std::clamp(look.ao, 0.0f, 1.0f)});
  // Every light slot is written, 32 bytes each; unused slots get range 1 and a black colour.
  for (std::size_t i = 0; i < kMaxLights; ++i) {
    const std::size_t o = 272 + 32 * i;
    if (i < count) {
      const PointLight& l = lights[i];
      put(b, o, {l.pos[0], l.pos[1], l.pos[2], l.range});
      put(b, o + 16, {l.color[0], l.color[1], l.color[2], std::max(l.area_radius, 0.0f)});
    } else {
      put(b, o, {0, 0, 0, 1});
      put(b, o + 16, {0, 0, 0, 0});
    }
  }
  put(b, 400,
      {std::clamp(look.night, 0.0f, 1.0f), std::clamp(look.stars, 0.0f, 1.0f),
       std::max(look.moon_radius, 0.0f), 0});
  return b;
}

// Writes the count at byte 0, then 48 bytes per entity: position, half-size and colour in [0, 1].
// Entities past kMaxEntities are dropped.
std::array<std::byte, kEntityBlockBytes> pack_entities(std::span<const Entity3d> entities) {
  std::array<std::byte, kEntityBlockBytes> b{};
  const std::size_t n = std::min(entities.size(), kMaxEntities);
  put(b, 0, {static_cast<float>(n), 0, 0, 0});
  for (std::size_t i = 0; i < n; ++i) {
    const Entity3d& e = entities[i];
    put(b, 16 + 48 * i, {e.pos[0], e.pos[1], e.pos[2], 0});
    put(b, 32 + 48 * i, {e.half[0], e.half[1], e.half[2], 0});
    put(b, 48 + 48 * i, {unit(e.color[0]), unit(e.color[1]), unit(e.color[2]), 0});
  }
  return b;
}

// Each brick's colour and detail bytes are appended in the order of initial.writes, so the
// constructor finds brick i at i · kBrickBytes and i · kBrickDetailBytes.
PreparedAtlas prepare_atlas(const voxel::VoxelGrid& grid) {
  // 1.-3. Coarse cells, occupied bricks and the atlas that holds them with headroom.
  PreparedAtlas atlas{grid.dims(), layout_bricks(grid), {}, {}};
  atlas.rgba.reserve(atlas.initial.writes.size() * kBrickBytes);
  atlas.detail.reserve(atlas.initial.writes.size() * kBrickDetailBytes);
  for (const BrickWrite& w : atlas.initial.writes) {
    const auto rgba = grid.extract_brick(kBrick, w.brick[0], w.brick[1], w.brick[2]);
    const auto detail = grid.extract_brick_detail(kBrick, w.brick[0], w.brick[1], w.brick[2]);
    atlas.rgba.insert(atlas.rgba.end(), rgba.begin(), rgba.end());
    atlas.detail.insert(atlas.detail.end(), detail.begin(), detail.end());
  }
  return atlas;
}

// Builds the atlas from the grid, then delegates to the constructor below.
VoxelRenderer::VoxelRenderer(const gpu::Device& device, const gpu::Queue& queue,
                             gpu::TextureFormat format, const voxel::VoxelGrid& grid,
                             FirstProgram first)
    : VoxelRenderer(device, queue, format, prepare_atlas(grid), first) {}

VoxelRenderer::VoxelRenderer(const gpu::Device& device, const gpu::Queue& queue,
                             gpu::TextureFormat format, PreparedAtlas atlas, FirstProgram first)
    : m_device(device), m_dims(atlas.dims), m_format(format) {
  InitialBricks& initial = atlas.initial;
  m_slots = std::move(initial.slots);
  // 4. Pools and indirection.
  make_pools(device);
  // One R32Uint texel per coarse cell, sized from the slot layout's cdim.
  m_indir = device.create_texture({"tavok-3d-voxel-indir", extent(m_slots.cdim), 1, 1,
                                   gpu::TextureDimension::D3, gpu::TextureFormat::R32Uint,
                                   gpu::TextureUsage::CopyDst | gpu::TextureUsage::TextureBinding});
  m_indir_view = m_indir.create_view();
  // The creature block is larger than the uniform blocks GL guarantees (16 KiB); devices that
  // offer less than it read it from a storage buffer instead.
  m_creature_binding = device.limits().max_uniform_buffer_binding_size < ser::kCreatureBlockBytes
                           ? ser::CreatureBlockBinding::Storage
                           : ser::CreatureBlockBinding::Uniform;
  // The frame and entity blocks are always uniform buffers; only the creature block may use
  // storage.
  const auto uniform = gpu::BufferUsage::Uniform | gpu::BufferUsage::CopyDst;
  m_ubuf = device.create_buffer({"tavok-3d-voxel-ubuf", kFrameBlockBytes, uniform});
  m_ubuf_ent = device.create_buffer({"tavok-3d-voxel-ubuf-ent", kEntityBlockBytes, uniform});
  m_ubuf_ser = device.create_buffer({"tavok-3d-voxel-ubuf-ser", ser::kCreatureBlockBytes,
                                     m_creature_binding == ser::CreatureBlockBinding::Storage
                                         ? gpu::BufferUsage::Storage | gpu::BufferUsage::CopyDst
                                         : uniform});
  // 6. Bindings, all read by the fragment stage.
  using gpu::BindGroupLayoutEntry;
  const auto frag = gpu::ShaderStage::Fragment;
  const auto texture3d = [](gpu::TextureSampleType type) {
    return gpu::TextureBindingLayout{type, gpu::TextureViewDimension::D3, false, std::nullopt};
  };
  // Binding numbers match make_bind_group: 0 colour pool, 1 indirection, 2 frame block, 3
  // entities, 4 detail pool, 5 creature block.
  m_layout = device.create_bind_group_layout(
      {"tavok-3d-voxel-bgl",
       {BindGroupLayoutEntry{0, frag, texture3d(gpu::TextureSampleType::UnfilterableFloat)},
        BindGroupLayoutEntry{1, frag, texture3d(gpu::TextureSampleType::Uint)},
        BindGroupLayoutEntry{2, frag, gpu::BufferBindingLayout{}},
        // The vertex stage bounds the entities once per frame.
        BindGroupLayoutEntry{3, frag | gpu::ShaderStage::Vertex, gpu::BufferBindingLayout{}},
        BindGroupLayoutEntry{4, frag, texture3d(gpu::TextureSampleType::Uint)},
        BindGroupLayoutEntry{
            5, frag,
            gpu::BufferBindingLayout{m_creature_binding == ser::CreatureBlockBinding::Storage
                                         ? gpu::BufferBindingType::ReadOnlyStorage
                                         : gpu::BufferBindingType::Uniform}}}});
  m_pipeline_layout = device.create_pipeline_layout({"tavok-3d-voxel-pl", {&m_layout}});
  make_bind_group(device);
  // 8.-10. The occupied bricks, then the whole indirection.
  for (std::size_t i = 0; i < initial.writes.size(); ++i)
    write_texels(queue, initial.writes[i].slot,
                 std::span(atlas.rgba).subspan(i * kBrickBytes, kBrickBytes),
                 std::span(atlas.detail).subspan(i * kBrickDetailBytes, kBrickDetailBytes));
  // Sent after the bricks, and whole, since every cell is new.
  upload_indirection_full(queue);
  // 5. and 7. The program for the features in use now.
  m_features = features_in_use();
  pipeline_for(m_features, first);
}

// Turns the look, lights, creatures and voxel detail into feature bits. Silhouette needs bevel,
// god rays need fog, and voxel detail also turns on bump. For example, bevel 0.3 with silhouette
// and everything else off or zero gives kSmooth | kSilhouette.
FeatureSet features_for(const VoxelLook& look, std::span<const PointLight> lights,
                        std::span<const ser::SdfSer> sers, bool detail) {
  FeatureSet f = 0;
  if (look.bevel > 0)
    f |= kSmooth | (look.silhouette ? FeatureSet{kSilhouette} : 0u);
  if (ser::packed_count(sers) > 0)
    f |= kCreatures;
  if (!lights.empty())
    f |= kLights;
  if (look.god_rays > 0 && look.fog_density > 0)
    f |= kGodRays;
  if (look.night > 0)
    f |= kNight;
  if (detail)
    f |= kDetail | kBump;
  if (look.roughness > 0)
    f |= kBump;
  return f;
}

FeatureSet VoxelRenderer::features_in_use() const {
  return features_for(look, lights, sers, m_has_detail);
}

// Pipelines are cached per feature set, so each set compiles once. The source is the feature
// #defines, then the creature code for the chosen binding, then the trace and shading halves.
const gpu::RenderPipeline& VoxelRenderer::pipeline_for(FeatureSet features, FirstProgram when) {
  if (const auto found = m_pipelines.find(features); found != m_pipelines.end())
    return found->second;
  std::string defines;
  const std::pair<Feature, const char*> names[] = {
      {kSmooth, "VOX_SMOOTH"},       {kSilhouette, "VOX_SILHOUETTE"},
      {kCreatures, "VOX_CREATURES"}, {kLights, "VOX_LIGHTS"},
      {kGodRays, "VOX_GOD_RAYS"},    {kNight, "VOX_NIGHT"},
      {kDetail, "VOX_DETAIL"},       {kBump, "VOX_BUMP"}};
  for (const auto& [bit, name] : names)
    if (features & bit)
      defines += std::string("#define ") + name + "\n";
  // 5. The creature code, then the voxel program.
  const std::string source = defines + ser::glsl_ser(m_creature_binding) + "\n" +
                             std::string(detail::kVoxelTraceGlsl) +
                             std::string(detail::kVoxelShadingGlsl);
  const gpu::ShaderModule module =
      m_device.create_shader_module({"tavok-3d-voxel-shader", source});
  // 7. One full-screen triangle writing colour and depth.
  gpu::RenderPipelineDescriptor pd;
  pd.label = "tavok-3d-voxel-pipeline";
  pd.layout = &m_pipeline_layout;
  pd.vertex = {&module, "vs", {}};
  // Depth writes are on with LessEqual, so the voxel depth can hide meshes drawn later in the
  // pass.
  pd.depth_stencil = gpu::DepthStencilState{gpu::TextureFormat::Depth32Float, true,
                                            gpu::CompareFunction::LessEqual};
  pd.fragment = gpu::FragmentState{&module, "fs", {gpu::ColorTargetState{m_format}}};
  // Ahead asks the device to build the pipeline asynchronously; Now builds it at once.
  gpu::RenderPipeline pipeline =
      when == FirstProgram::Ahead
          ? m_device.create_render_pipeline_async(pd, std::span(&m_bind_group, 1))
          : m_device.create_render_pipeline(pd);
  return m_pipelines.emplace(features, std::move(pipeline)).first->second;
}

void VoxelRenderer::warm(std::span<const FeatureSet> sets) {
  for (const FeatureSet set : sets)
    pipeline_for(set, FirstProgram::Ahead);
}

// Also true when nothing is cached yet.
bool VoxelRenderer::warmed() const {
  return std::ranges::all_of(m_pipelines, [](const auto& p) { return p.second.is_ready(); });
}

// The waits are collected now, so pipelines added later are not waited on.
std::function<void()> VoxelRenderer::warm_wait() const {
  std::vector<std::function<void()>> waits;
  for (const auto& entry : m_pipelines)
    waits.push_back(entry.second.completion_wait());
  return [waits = std::move(waits)] {
    for (const auto& wait : waits)
      wait();
  };
}

// Each pool has atlas × kBrick texels per axis, and CopySrc lets grow copy old contents out. The
// views are replaced too, so the bind group must be rebuilt afterwards.
void VoxelRenderer::make_pools(const gpu::Device& device) {
  const Vec3u texels{m_slots.atlas[0] * kBrick, m_slots.atlas[1] * kBrick,
                     m_slots.atlas[2] * kBrick};
  const auto usage =
      gpu::TextureUsage::CopySrc | gpu::TextureUsage::CopyDst | gpu::TextureUsage::TextureBinding;
  m_pool =
      device.create_texture({"tavok-3d-voxel-pool", extent(texels), 1, 1, gpu::TextureDimension::D3,
                             gpu::TextureFormat::Rgba8Unorm, usage});
  m_dpool = device.create_texture({"tavok-3d-voxel-dpool", extent(texels), 1, 1,
                                   gpu::TextureDimension::D3, gpu::TextureFormat::Rg8Uint, usage});
  m_pool_view = m_pool.create_view();
  m_dpool_view = m_dpool.create_view();
}

void VoxelRenderer::make_bind_group(const gpu::Device& device) {
  m_bind_group = device.create_bind_group({"tavok-3d-voxel-bg",
                                           &m_layout,
                                           {{0, &m_pool_view},
                                            {1, &m_indir_view},
                                            {2, gpu::BufferBinding{&m_ubuf}},
                                            {3, gpu::BufferBinding{&m_ubuf_ent}},
                                            {4, &m_dpool_view},
                                            {5, gpu::BufferBinding{&m_ubuf_ser}}}});
}

void VoxelRenderer::grow(std::uint64_t want) {
  // A pool past the device's largest 3D texture cannot be made, and the old one would be lost
  // with it: when no atlas within that limit holds every brick, the old one stays and the
  // bricks left without a slot go undrawn.
  const auto atlas =
      atlas_holding(m_slots.atlas, want, m_device.limits().max_texture_dimension_3d / kBrick);
  // Returns when no larger atlas fits the device or none is needed.
  if (!atlas || *atlas == m_slots.atlas)
    return;
  // The old textures are kept so their contents can still be copied after m_pool and m_dpool are
  // replaced.
  const gpu::Texture old_pool = m_pool, old_dpool = m_dpool;
  const Vec3u old_atlas = m_slots.atlas;
  resize_atlas(m_slots, *atlas);
  make_pools(m_device);
  gpu::CommandEncoder encoder = m_device.create_command_encoder({"tavok-3d-voxel-pool-grow"});
  // slot_copies gives the regions to move from the old slot layout to the new one, and both pools
  // move alike.
  for (const TexelCopy& c : slot_copies(old_atlas, *atlas)) {
    const gpu::Origin3d from{c.from[0], c.from[1], c.from[2]}, to{c.to[0], c.to[1], c.to[2]};
    encoder.copy_texture_to_texture({&old_pool, 0, from}, {&m_pool, 0, to}, extent(c.size));
    encoder.copy_texture_to_texture({&old_dpool, 0, from}, {&m_dpool, 0, to}, extent(c.size));
  }
  // Submitted at once, before sync or scroll_to write bricks into the new pools.
  detail::queue_of(m_device).submit(encoder.finish());
  // Rebuilt so the bindings point at the new pool views.
  make_bind_group(m_device);
}

std::uint32_t VoxelRenderer::write_brick(const gpu::Queue& queue, const voxel::VoxelGrid& grid,
                                         const BrickWrite& w) {
  const auto rgba = grid.extract_brick(kBrick, w.brick[0], w.brick[1], w.brick[2]);
  const auto detail = grid.extract_brick_detail(kBrick, w.brick[0], w.brick[1], w.brick[2]);
  return write_texels(queue, w.slot, rgba, detail);
}

std::uint32_t VoxelRenderer::write_texels(const gpu::Queue& queue, std::uint32_t slot,
                                          std::span<const std::uint8_t> rgba,
                                          std::span<const std::uint8_t> detail) {
  // m_has_detail latches true once any nonzero detail byte is written; nothing here clears it.
  const Vec3u o = slot_origin(slot, m_slots.atlas);
  m_has_detail = m_has_detail || std::any_of(detail.begin(), detail.end(),
                                             [](std::uint8_t b) { return b != 0; });
  const gpu::Extent3d size{kBrick, kBrick, kBrick};
  // Rows of kBrick texels take kBrick × 4 bytes for colour and kBrick × 2 for detail, with kBrick
  // rows per layer.
  queue.write_texture({&m_pool, 0, {o[0], o[1], o[2]}}, std::as_bytes(rgba),
                      {0, kBrick * 4, kBrick}, size);
  // A slot may have held another brick before: its detail is always rewritten with the colour.
  queue.write_texture({&m_dpool, 0, {o[0], o[1], o[2]}}, std::as_bytes(detail),
                      {0, kBrick * 2, kBrick}, size);
  return kBrickBytes + kBrickDetailBytes;
}

// Re-sends the whole indirection in rows of 4 · cdim[0] bytes and returns that byte count.
std::uint32_t VoxelRenderer::upload_indirection_full(const gpu::Queue& queue) {
  const Vec3u c = m_slots.cdim;
  queue.write_texture({&m_indir}, std::as_bytes(std::span(m_slots.indir)), {0, 4 * c[0], c[1]},
                      extent(c));
  return static_cast<std::uint32_t>(m_slots.indir.size() * 4);
}

// Taking the grid's dirty box means each change is sent once. Returns the bytes sent, or 0 when
// nothing changed.
std::uint32_t VoxelRenderer::sync(const gpu::Queue& queue, voxel::VoxelGrid& grid) {
  // 1. The box of changes, if any.
  const auto box = grid.take_dirty();
  if (!box)
    return 0;
  // A brick that finds no free slot would stay invisible: grow the atlas first.
  grow(m_slots.in_use() + new_slots_needed(m_slots, grid, *box));
  // 2.-5. Bricks of the box keep, take or return their slots; occupied ones are re-sent.
  const SyncPlan plan = plan_sync(m_slots, grid, *box);
  std::uint32_t bytes = 0;
  for (const BrickWrite& w : plan.writes)
    bytes += write_brick(queue, grid, w);
  // 6. The indirection: whole when scrolled, else the box's cells.
  if (m_slots.scroll != Vec3i{0, 0, 0})
    return bytes + upload_indirection_full(queue);
  const Vec3u lo = plan.min_brick;
  // Brick bounds are inclusive: min 2 and max 4 give 3 cells.
  const Vec3u n{plan.max_brick[0] - lo[0] + 1, plan.max_brick[1] - lo[1] + 1,
                plan.max_brick[2] - lo[2] + 1};
  std::vector<std::uint32_t> cells;
  cells.reserve(std::size_t{n[0]} * n[1] * n[2]);
  // Gathered with x fastest to match rows of 4 · n[0] bytes and n[1] rows per layer.
  for (std::uint32_t z = 0; z < n[2]; ++z)
    for (std::uint32_t y = 0; y < n[1]; ++y)
      for (std::uint32_t x = 0; x < n[0]; ++x)
        cells.push_back(
            m_slots.indir[lo[0] + x +
                          std::size_t{m_slots.cdim[0]} *
                              (lo[1] + y + std::size_t{m_slots.cdim[1]} * (lo[2] + z))]);
  queue.write_texture({&m_indir, 0, {lo[0], lo[1], lo[2]}}, std::as_bytes(std::span(cells)),
                      {0, 4 * n[0], n[1]}, extent(n));
  return bytes + static_cast<std::uint32_t>(cells.size() * 4);
}

// Packs all three blocks, then recomputes the features and builds their pipeline at once if it is
// not cached, so draw finds it.
void VoxelRenderer::upload(const gpu::Queue& queue, float aspect, const camera::Camera3d& camera) {
  const auto frame = pack_frame_block(camera, aspect, look, m_slots, m_dims, lights);
  queue.write_buffer(m_ubuf, 0, frame);
  const auto ents = pack_entities(entities);
  queue.write_buffer(m_ubuf_ent, 0, ents);
  queue.write_buffer(m_ubuf_ser, 0, ser::pack_sers(sers));
  m_features = features_in_use();
  pipeline_for(m_features, FirstProgram::Now);
}

// Draws the voxels alone in a pass of their own; a zero-sized target does nothing, since the
// aspect would divide by zero.
void VoxelRenderer::render(const gpu::Device& device, const gpu::Queue& queue,
                           gpu::CommandEncoder& encoder, const gpu::TextureView& target,
                           std::uint32_t width, std::uint32_t height,
                           const camera::Camera3d& camera) {
  if (width == 0 || height == 0)
    return;
  upload(queue, static_cast<float>(width) / static_cast<float>(height), camera);
  scene::ensure_depth(m_depth, device, width, height);
  gpu::RenderPass pass = scene::begin_pass_over(encoder, "tavok-3d-voxel-pass", target, *m_depth);
  draw(pass);
  pass.end();
}

// Binds the pipeline for m_features, which the constructor or the last upload built; .at() would
// throw for a set never built.
void VoxelRenderer::draw(gpu::RenderPass& pass) const {
  pass.set_pipeline(m_pipelines.at(m_features));
  pass.set_bind_group(0, m_bind_group);
  pass.draw(3, 1);
}

std::uint32_t VoxelRenderer::scroll_to(const gpu::Device& device, const gpu::Queue& queue,
                                       std::array<std::int32_t, 3> origin,
                                       const voxel::VoxelGrid& grid) {
  // Integer division truncates toward zero: were kBrick 8, origin −5 would give brick 0 and −9
  // would give −1.
  const Vec3i bricks{origin[0] / static_cast<std::int32_t>(kBrick),
                     origin[1] / static_cast<std::int32_t>(kBrick),
                     origin[2] / static_cast<std::int32_t>(kBrick)};
  if (bricks == m_slots.scroll)
    return 0;
  // The device given here replaces the stored one, which grow uses.
  m_device = device;
  // Grows before planning, so every entering occupied brick finds a slot.
  grow(m_slots.in_use() + entering_occupied(m_slots, grid, bricks));
  std::uint32_t bytes = 0;
  for (const BrickWrite& w : plan_scroll(m_slots, grid, bricks))
    bytes += write_brick(queue, grid, w);
  return bytes + upload_indirection_full(queue);
}

// Returns the slots in use against the count of coarse cells.
std::pair<std::uint64_t, std::uint32_t> VoxelRenderer::brick_usage() const {
  return {m_slots.in_use(), m_slots.cdim[0] * m_slots.cdim[1] * m_slots.cdim[2]};
}

// Charges a fixed 2048 bytes per slot in use, against 4 bytes per voxel for the dense grid.
std::pair<std::uint64_t, std::uint32_t> VoxelRenderer::memory_bytes() const {
  return {2048 * m_slots.in_use(), m_dims[0] * m_dims[1] * m_dims[2] * 4};
}

} // namespace tavok_3d::voxel_renderer
