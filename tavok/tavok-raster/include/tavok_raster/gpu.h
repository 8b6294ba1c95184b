#pragma once
// Immediate GPU 2D batch: triangles, lines, rectangles, discs, rings and glyph quads
// collected into flat byte lists and drawn in one 4× multisampled pass, then composited
// onto the target with premultiplied alpha.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/geom/color.h"
#include "platform/gpu/gpu.h"

namespace tavok_raster::gpu_atlas {
struct AtlasTextura;
}
namespace tavok_raster::gpu::detail {
class Recycler;
class States;
} // namespace tavok_raster::gpu::detail

namespace tavok_raster::gpu {

namespace g = platform::gpu;
using platform::geom::Color;

// Record sizes in bytes (one per vertex for triangles, one per instance otherwise).
inline constexpr std::uint64_t kTriVertexBytes = 24;
inline constexpr std::uint64_t kLineBytes = 36;
inline constexpr std::uint64_t kRectBytes = 32;
inline constexpr std::uint64_t kDiscBytes = 32;
inline constexpr std::uint64_t kQuadBytes = 48;

// Pipelines of the batch for one device and target format; immutable once made. The
// recycler beside them carries buffers, targets and byte lists from one flush to the next.
struct GpuPipelines {
  g::Device device; // the device they were built on
  g::TextureFormat format = g::TextureFormat::Rgba8Unorm;
  g::RenderPipeline lines, tris, rects, discs, quads, composite;
  g::BindGroupLayout batch_bgl, atlas_bgl, composite_bgl;
  g::Sampler atlas_sampler, composite_sampler;
  std::shared_ptr<detail::Recycler> recycler;
  std::shared_ptr<detail::States> states;

  [[nodiscard]] static GpuPipelines create(const g::Device& device, g::TextureFormat format);
  [[nodiscard]] bool belongs_to(const g::Device& d) const { return device.m_impl == d.m_impl; }

  // A caller's own T kept beside the pipelines (a texture uploaded once, say), one per
  // pipelines, made on first use: it goes with them, never outliving their device's owner.
  // The caller guards its use across threads.
  template <class T> [[nodiscard]] T& state() const {
    return *static_cast<T*>(
        state_of(typeid(T), [] { return std::shared_ptr<void>(std::make_shared<T>()); }).get());
  }
  [[nodiscard]] std::shared_ptr<void> state_of(std::type_index type,
                                               std::shared_ptr<void> (*make)()) const;
};

// The pipelines for the device and format, shared by all who draw with them, made on first
// use. Nothing process-wide keeps them: they live, and keep their device, as long as someone
// holds them (the runtime drawing with the device holds its own), and are made again for a
// device that has none (a rebuilt one after a device loss).
[[nodiscard]] std::shared_ptr<const GpuPipelines> pipelines_for(const g::Device& device,
                                                                g::TextureFormat format);

struct Point2 {
  float x = 0, y = 0;
};

struct DirtyRect {
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const DirtyRect&, const DirtyRect&) = default;
};

// The scratch area of a flush in target pixels.
struct ScratchRect {
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const ScratchRect&, const ScratchRect&) = default;
};

// Target size in whole pixels: rounded, clamped to [0, 2³²−1], then 0 raised to 1.
[[nodiscard]] std::uint32_t target_extent(float v);
// The scratch rectangle for a target of W × H and an optional dirty rectangle; none when
// the dirty rectangle has no area inside the target. Its corner is moved to even pixels.
[[nodiscard]] std::optional<ScratchRect> scratch_rect(std::uint32_t w, std::uint32_t h,
                                                      std::optional<DirtyRect> dirty);

struct GpuBatch {
  std::optional<std::uint64_t> max_buffer_bytes_cap; // absent: the device's maximum
  std::vector<std::byte> lines, triangles, rects, discs, quads;
  std::shared_ptr<const GpuPipelines> pipelines;
  std::optional<g::BindGroup> atlas; // glyph quads are drawn only with one
  std::optional<DirtyRect> dirty;
  float line_width = 1.0f;
  std::uint32_t n_lines = 0, n_tri_verts = 0, n_rects = 0, n_discs = 0, n_quads = 0;

  // The byte lists start with the capacity an earlier batch of these pipelines grew.
  explicit GpuBatch(std::shared_ptr<const GpuPipelines> p);

  void add_tri(float x0, float y0, float x1, float y1, float x2, float y2, Color c0, Color c1,
               Color c2);
  void push_tri_vert(float x, float y, Color c);
  void add_tri_list(std::span<const Point2> points, Color c);
  void add_line(float x0, float y0, float x1, float y1, Color c);
  void add_polyline(std::span<const Point2> points, Color c);
  void add_rect(float x, float y, float w, float h, Color c);
  void add_disc(float cx, float cy, float radius, Color c);
  // A stroke that is not above 0 (NaN too) draws a filled disc.
  void add_ring(float cx, float cy, float radius, float stroke, Color c);
  void push_disc(float cx, float cy, float radius, float stroke, Color c);
  void add_glyph(float x, float y, float w, float h, float u0, float v0, float u1, float v1,
                 Color c);
  // 0 is taken as 1.
  void max_buffer_bytes(std::uint64_t n) { max_buffer_bytes_cap = n == 0 ? 1 : n; }
  void set_atlas(const gpu_atlas::AtlasTextura& atlas);

  [[nodiscard]] std::array<std::vector<std::byte>*, 5> byte_lists() {
    return {&lines, &triangles, &rects, &discs, &quads};
  }
};

// What the composite pass does with the target first.
struct TargetLoad {
  std::optional<g::Color> clear; // absent: keep the target's contents
};

// Consumes the batch and records its drawing into the encoder. Vertex buffers and targets
// come from the pipelines' recycler and go back to it: each is handed out again only after
// the queue has been submitted.
void flush(GpuBatch&& batch, const g::Device& device, const g::Queue& queue,
           g::CommandEncoder& encoder, const g::TextureView& target, float width, float height,
           TargetLoad load);

struct Chunk {
  g::Buffer buffer;
  std::uint64_t size = 0; // bytes
  std::uint32_t records = 0;
};

// Records per chunk: cap / record size, at most 2³²−1, a multiple of the group, at least one
// group (a record size or group of 0 counts as 1).
[[nodiscard]] std::uint64_t units_per_chunk(std::uint64_t record_size, std::uint64_t cap,
                                            std::uint64_t group);
// Vertex buffers of at most `cap` bytes holding the list, never splitting a group.
[[nodiscard]] std::vector<Chunk> chunked_buffers(const g::Device& device, const g::Queue& queue,
                                                 const std::string& label,
                                                 std::span<const std::byte> bytes,
                                                 std::uint64_t record_size, std::uint64_t group,
                                                 std::uint64_t cap);

} // namespace tavok_raster::gpu
