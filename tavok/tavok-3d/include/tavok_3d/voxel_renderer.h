// Draws a voxel grid kept on the GPU as 8³ bricks in an atlas, with box entities, creatures
// and point lights, by ray-marching it in one full-screen pass that writes colour and depth.
#pragma once

#include <tavok_3d/brick_slots.h>
#include <tavok_3d/camera.h>
#include <tavok_3d/depth_buffer.h>
#include <tavok_3d/ser.h>
#include <tavok_3d/voxel.h>

#include <platform/gpu/gpu.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace tavok_3d::voxel_renderer {

namespace gpu = platform::gpu;

inline constexpr std::size_t kMaxEntities = 64;
inline constexpr std::size_t kMaxLights = 4;
inline constexpr std::size_t kFrameBlockBytes = 416;
inline constexpr std::size_t kEntityBlockBytes = 16 + kMaxEntities * 48; // 3088

// An axis-aligned box in grid space.
struct Entity3d {
  std::array<float, 3> pos{};  // centre
  std::array<float, 3> half{}; // half extents
  std::array<std::uint8_t, 3> color{};
};

struct PointLight {
  std::array<float, 3> pos{};   // grid space
  std::array<float, 3> color{}; // may exceed 1
  float range = 1;
  float area_radius = 0; // 0: hard shadows from one ray; above: soft shadows from 16
};

// How the renderer looks; the host sets these between frames.
struct VoxelLook {
  float fog_density = 0; // per voxel of distance; 0 = no fog and no own sky
  float god_rays = 0;    // sun shafts, only with fog
  std::array<std::uint8_t, 3> sky_zenith{70, 120, 200};
  std::array<std::uint8_t, 3> sky_horizon{188, 208, 230};
  std::array<float, 3> sun_dir{0.42679f, 0.85358f, 0.29875f}; // towards the sun
  float roughness = 0;         // global amplitude of the sub-voxel bump
  float roughness_freq = 1.6f; // grain of the bump noise
  float bevel = 0;             // 0 hard voxels, above 0 a smoothed surface (clamped to 1)
  float ao = 1.0f;             // ambient-occlusion amount 0..1
  float night = 0;             // 0 day .. 1 full night
  float stars = 0;             // star density 0..1
  float moon_radius = 0;       // radians; 0 = no moon
  bool shadows = true;         // point-light shadows
  bool debug_normals = false;
  bool silhouette = false; // per-material sub-voxel silhouette
};

// The parts of the program a frame uses, as bits of a FeatureSet. One program is built per
// set, so that a software rasteriser, which runs every branch of a program, never pays for the
// features that are off.
using FeatureSet = std::uint32_t;
enum Feature : FeatureSet {
  kSmooth = 1,
  kSilhouette = 2,
  kCreatures = 4,
  kLights = 8,
  kGodRays = 16,
  kNight = 32,
  kDetail = 64,
  kBump = 128,
};

// The set a frame with this look, these lights and creatures and a grid with (or without)
// authored detail draws with.
[[nodiscard]] FeatureSet features_for(const VoxelLook& look, std::span<const PointLight> lights,
                                      std::span<const ser::SdfSer> sers, bool detail);

// The 416-byte frame block and the entity block as the shader reads them.
std::array<std::byte, kFrameBlockBytes> pack_frame_block(const camera::Camera3d& camera,
                                                         float aspect, const VoxelLook& look,
                                                         const BrickSlots& slots, Vec3u dims,
                                                         std::span<const PointLight> lights);
std::array<std::byte, kEntityBlockBytes> pack_entities(std::span<const Entity3d> entities);

// The CPU half of making a renderer: the brick layout of a grid and the texels of every
// occupied brick, in the order of the layout's writes. It costs what the grid's size does
// (a quarter of a second for 240 × 48 × 240 on a loaded machine), so a host may make it on a
// worker and hand it to the constructor.
struct PreparedAtlas {
  Vec3u dims{};
  InitialBricks initial;
  std::vector<std::uint8_t> rgba;   // kBrickBytes per write
  std::vector<std::uint8_t> detail; // kBrickDetailBytes per write
};
[[nodiscard]] PreparedAtlas prepare_atlas(const voxel::VoxelGrid& grid);

class VoxelRenderer {
public:
  // Whether the constructor waits for the program of its first frame.
  enum class FirstProgram : bool { Now, Ahead };

  // Builds the atlas for the grid and uploads it whole. With FirstProgram::Ahead the program
  // of the features in use is built on the device's compile thread (see warm); a frame drawn
  // before it is ready waits for it.
  VoxelRenderer(const gpu::Device& device, const gpu::Queue& queue, gpu::TextureFormat format,
                const voxel::VoxelGrid& grid, FirstProgram first = FirstProgram::Now);
  // The same from an atlas prepared beforehand (its grid's later changes arrive by sync).
  VoxelRenderer(const gpu::Device& device, const gpu::Queue& queue, gpu::TextureFormat format,
                PreparedAtlas atlas, FirstProgram first = FirstProgram::Now);

  // Starts building the programs of `sets` on the device's compile thread, each drawn once
  // there with this renderer's atlas and a target of its format, so that the first frame
  // with a set costs no compilation. Sets already built or started are skipped.
  void warm(std::span<const FeatureSet> sets);
  // True when every program started so far is ready (never blocks).
  [[nodiscard]] bool warmed() const;
  // Blocks the calling thread (any thread) until the programs started so far are built; holds
  // no GL object, so a worker may run it.
  [[nodiscard]] std::function<void()> warm_wait() const;
  // The set the next frame draws with.
  [[nodiscard]] FeatureSet features_in_use() const;

  // Takes the grid's dirty box and re-sends the bricks it touches; the atlas grows when the
  // box brings more new bricks than there are free slots, within the device's largest 3D
  // texture. Bricks that still find no slot stay undrawn. Returns the bytes written.
  std::uint32_t sync(const gpu::Queue& queue, voxel::VoxelGrid& grid);
  // Writes the three uniform blocks for a camera.
  void upload(const gpu::Queue& queue, float aspect, const camera::Camera3d& camera);
  // One frame into `target` (kept where nothing is hit unless fog or night paint the sky).
  void render(const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
              const gpu::TextureView& target, std::uint32_t width, std::uint32_t height,
              const camera::Camera3d& camera);
  // Draws inside a pass the caller opened (after upload) with a Depth32Float attachment.
  void draw(gpu::RenderPass& pass) const;
  std::uint32_t upload_indirection_full(const gpu::Queue& queue);
  // Moves the toroidal window to the bricks of `origin` (voxels); 0 when they did not change.
  std::uint32_t scroll_to(const gpu::Device& device, const gpu::Queue& queue,
                          std::array<std::int32_t, 3> origin, const voxel::VoxelGrid& grid);
  // Occupied cells and all cells.
  std::pair<std::uint64_t, std::uint32_t> brick_usage() const;
  // Atlas bytes in use and the bytes a dense RGBA8 texture of the grid would take.
  std::pair<std::uint64_t, std::uint32_t> memory_bytes() const;

  std::vector<Entity3d> entities; // the first 64 are drawn
  std::vector<ser::SdfSer> sers;  // the creatures packed each frame
  std::vector<PointLight> lights; // the first 4 are drawn
  VoxelLook look;

  const BrickSlots& slots() const { return m_slots; }
  Vec3u dims() const { return m_dims; }
  ser::CreatureBlockBinding creature_binding() const { return m_creature_binding; }
  const std::optional<scene::DepthBuffer>& depth_buffer() const { return m_depth; }
  const gpu::Texture& pool() const { return m_pool; }
  const gpu::Texture& detail_pool() const { return m_dpool; }

private:
  const gpu::RenderPipeline& pipeline_for(FeatureSet features, FirstProgram when);
  void make_pools(const gpu::Device& device);
  void make_bind_group(const gpu::Device& device);
  // Makes room for `want` slots in use, if the device allows a pool that large.
  void grow(std::uint64_t want);
  std::uint32_t write_brick(const gpu::Queue& queue, const voxel::VoxelGrid& grid,
                            const BrickWrite& write);
  std::uint32_t write_texels(const gpu::Queue& queue, std::uint32_t slot,
                             std::span<const std::uint8_t> rgba,
                             std::span<const std::uint8_t> detail);

  gpu::Device m_device;
  Vec3u m_dims{};
  BrickSlots m_slots;
  ser::CreatureBlockBinding m_creature_binding = ser::CreatureBlockBinding::Uniform;
  gpu::Texture m_pool, m_dpool, m_indir;
  gpu::TextureView m_pool_view, m_dpool_view, m_indir_view;
  gpu::Buffer m_ubuf, m_ubuf_ent, m_ubuf_ser;
  gpu::BindGroupLayout m_layout;
  gpu::BindGroup m_bind_group;
  gpu::PipelineLayout m_pipeline_layout;
  gpu::TextureFormat m_format;
  std::map<std::uint32_t, gpu::RenderPipeline> m_pipelines; // by feature set
  FeatureSet m_features = 0; // of the last upload
  bool m_has_detail = false;    // some uploaded brick carries authored detail
  std::optional<scene::DepthBuffer> m_depth;
};

} // namespace tavok_3d::voxel_renderer
