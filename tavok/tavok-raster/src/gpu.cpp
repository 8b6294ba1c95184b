/*
 * Builds and caches per-device GPU pipelines, collects a batch's shapes as packed float records,
 * and flushes a batch by drawing it into a scratch texture that is then composited onto the
 * target. GpuPipelines::create makes one shader module, three bind group layouts, two nearest
 * samplers, five 4-sample batch pipelines and a single-sample composite pipeline; pipelines_for
 * shares one set per device and format while anyone holds it. GpuBatch's add_ methods append
 * records to byte vectors that the pipelines' recycler lends at construction. flush splits those
 * bytes into vertex-buffer chunks under a size cap, draws them into a 4-sample texture resolved
 * over the dirty part of the target, gives the byte vectors back, and hands the resolved texture
 * to record_composite.
 */
#include "tavok_raster/gpu.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

#include "composite_pass.h"
#include "gpu_shader.h"
#include "recycler.h"
#include "tavok_raster/gpu_atlas.h"

namespace tavok_raster::gpu {

namespace detail {

// What callers keep beside a device's pipelines, by type.
class States {
public:
  // A linear search under the lock: the first call for a type runs `make` and keeps its result,
  // and later calls for that type get the same pointer. `make` runs while the lock is held.
  std::shared_ptr<void> get(std::type_index type, std::shared_ptr<void> (*make)()) {
    std::lock_guard lock(m_mutex);
    for (const auto& [kept_type, state] : m_states)
      if (kept_type == type)
        return state;
    // emplace_back returns the new pair, so the freshly made state is both kept and returned.
    return m_states.emplace_back(type, make()).second;
  }

private:
  std::mutex m_mutex;
  std::vector<std::pair<std::type_index, std::shared_ptr<void>>> m_states;
};

} // namespace detail

namespace {

// Appended without first zero-filling the new room, which resize would do.
template <typename... F> void put(std::vector<std::byte>& out, F... values) {
  // Every value becomes one float, so the record's size is four bytes per argument; add_rect's
  // eight values append 32 bytes.
  const float v[] = {values...};
  const auto* bytes = reinterpret_cast<const std::byte*>(v);
  out.insert(out.end(), bytes, bytes + sizeof v);
}

g::VertexAttribute attr(g::VertexFormat f, std::uint64_t offset, std::uint32_t loc) {
  return {f, offset, loc};
}

// Bounds per-chunk record counts, which are passed to draw calls as 32-bit counts.
constexpr std::uint64_t kU32Max = std::numeric_limits<std::uint32_t>::max();

// Every GL 4.5 driver takes viewports of 16384 pixels a side.
constexpr std::uint32_t kMaxGuard = 1024, kMaxViewport = 16384;

// For an 800 × 600 scratch, side is 800 and (16384 − 800) / 2 is 7792, so the band is capped at
// 1024 and the viewport is 2848 pixels wide; a side of 16000 gives 192, and 16384 or more gives no
// band.
std::uint32_t guard_band(std::uint32_t w, std::uint32_t h) {
  const std::uint32_t side = std::max(w, h);
  return side >= kMaxViewport ? 0 : std::min(kMaxGuard, (kMaxViewport - side) / 2);
}

} // namespace

// ---- pipelines -----------------------------------------------------------------------

GpuPipelines GpuPipelines::create(const g::Device& device, g::TextureFormat format) {
  GpuPipelines p;
  p.device = device;
  p.format = format;
  auto module = device.create_shader_module({"tavok-raster-gpu-shader", detail::kBatchShader});
  p.batch_bgl = device.create_bind_group_layout(
      {"tavok-raster-gpu-bgl", {{0, g::ShaderStage::Vertex, g::BufferBindingLayout{}}}});
  p.atlas_bgl = device.create_bind_group_layout(
      {"tavok-raster-gpu-atlas-bgl",
       {{0, g::ShaderStage::Fragment, g::TextureBindingLayout{g::TextureSampleType::Float}},
        {1, g::ShaderStage::Fragment, g::SamplerBindingLayout{g::SamplerBindingType::Filtering}}}});
  p.composite_bgl = device.create_bind_group_layout(
      {"tavok-raster-gpu-composite-bgl",
       {{0, g::ShaderStage::Fragment, g::TextureBindingLayout{g::TextureSampleType::Float}},
        {1, g::ShaderStage::Fragment, g::SamplerBindingLayout{g::SamplerBindingType::Filtering}},
        {2, g::ShaderStage::Vertex, g::BufferBindingLayout{}}}});
  auto pl = device.create_pipeline_layout({"tavok-raster-gpu-pl", {&p.batch_bgl}});
  auto quads_pl =
      device.create_pipeline_layout({"tavok-raster-gpu-quads-pl", {&p.batch_bgl, &p.atlas_bgl}});
  auto composite_pl =
      device.create_pipeline_layout({"tavok-raster-gpu-composite-pl", {&p.composite_bgl}});
  // One descriptor serves both samplers; only the label changes between the two create_sampler
  // calls.
  g::SamplerDescriptor nearest{.address_mode_u = g::AddressMode::ClampToEdge,
                               .address_mode_v = g::AddressMode::ClampToEdge,
                               .address_mode_w = g::AddressMode::ClampToEdge,
                               .mag_filter = g::FilterMode::Nearest,
                               .min_filter = g::FilterMode::Nearest,
                               .mipmap_filter = g::FilterMode::Nearest,
                               .lod_min_clamp = 0,
                               .lod_max_clamp = 32,
                               .anisotropy_clamp = 1};
  nearest.label = "tavok-raster-gpu-atlas-sampler";
  p.atlas_sampler = device.create_sampler(nearest);
  nearest.label = "tavok-raster-gpu-composite-sampler";
  p.composite_sampler = device.create_sampler(nearest);

  // Every batch pipeline draws triangle lists without culling, at 4 samples with all sample bits
  // and no alpha-to-coverage, alpha-blended into the target format, and is created asynchronously.
  auto make = [&](const char* label, const g::PipelineLayout& layout, const char* vs,
                  g::VertexBufferLayout buffer, const char* fs) {
    g::RenderPipelineDescriptor d;
    d.label = label;
    d.layout = &layout;
    d.vertex = {&module, vs, {std::move(buffer)}};
    d.primitive = {g::PrimitiveTopology::TriangleList, g::FrontFace::Ccw, g::CullMode::None};
    d.multisample = {4, ~0u, false};
    d.fragment = g::FragmentState{
        &module, fs, {{format, g::BlendState::alpha_blending(), g::ColorWrites::All}}};
    return device.create_render_pipeline_async(d);
  };
  using VF = g::VertexFormat;
  // The only per-vertex pipeline: each 24-byte record is a position at offset 0 and a colour at
  // offset 8, matching push_tri_vert's six floats.
  p.tris = make("tavok-raster-gpu-tris", pl, "vs_tris",
                {kTriVertexBytes,
                 g::VertexStepMode::Vertex,
                 {attr(VF::Float32x2, 0, 0), attr(VF::Float32x4, 8, 1)}},
                "fs");
  // Per-instance records of position, size and colour, matching add_rect's eight floats.
  p.rects =
      make("tavok-raster-gpu-rects", pl, "vs_rects",
           {kRectBytes,
            g::VertexStepMode::Instance,
            {attr(VF::Float32x2, 0, 0), attr(VF::Float32x2, 8, 1), attr(VF::Float32x4, 16, 2)}},
           "fs");
  // Endpoints, colour and width at offset 32, matching add_line's nine floats.
  p.lines =
      make("tavok-raster-gpu-lines", pl, "vs_lines",
           {kLineBytes,
            g::VertexStepMode::Instance,
            {attr(VF::Float32x4, 0, 0), attr(VF::Float32x4, 16, 1), attr(VF::Float32, 32, 2)}},
           "fs");
  // Centre, then radius and stroke, then colour, matching push_disc's eight floats.
  p.discs =
      make("tavok-raster-gpu-discs", pl, "vs_discs",
           {kDiscBytes,
            g::VertexStepMode::Instance,
            {attr(VF::Float32x2, 0, 0), attr(VF::Float32x2, 8, 1), attr(VF::Float32x4, 16, 2)}},
           "fs_disc");
  // Three float4s: the screen rectangle, the atlas coordinates and the colour, matching
  // add_glyph's twelve floats.
  p.quads =
      make("tavok-raster-gpu-quads", quads_pl, "vs_quads",
           {kQuadBytes,
            g::VertexStepMode::Instance,
            {attr(VF::Float32x4, 0, 0), attr(VF::Float32x4, 16, 1), attr(VF::Float32x4, 32, 2)}},
           "fs_quad");
  // The composite takes no vertex buffer and draws single-sampled with premultiplied blending,
  // since it reads the resolved scratch texture rather than shape records.
  g::RenderPipelineDescriptor c;
  c.label = "tavok-raster-gpu-composite";
  c.layout = &composite_pl;
  c.vertex = {&module, "vs_composite", {}};
  c.multisample = {1, ~0u, false};
  c.fragment = g::FragmentState{
      &module,
      "fs_composite",
      {{format, g::BlendState::premultiplied_alpha_blending(), g::ColorWrites::All}}};
  // Drawn once ahead, off this thread, with a picture's format and the composite's sampler:
  // a software rasteriser builds a program's code for the state of its first draw.
  const g::BindGroup warm[] = {
      g::sampling_warm_group(device, p.composite_bgl, p.composite_sampler, 32)};
  p.composite = device.create_render_pipeline_async(c, warm);
  // Held by shared pointers, so every copy of these pipelines shares one recycler and one state
  // list.
  p.recycler = std::make_shared<detail::Recycler>();
  p.states = std::make_shared<detail::States>();
  return p;
}

std::shared_ptr<void> GpuPipelines::state_of(std::type_index type,
                                             std::shared_ptr<void> (*make)()) const {
  return states->get(type, make);
}

// The lock is held while a missing set is created, so concurrent callers for any device wait for
// that compile. Expired entries are dropped first, and a match needs both the same device and the
// same format.
std::shared_ptr<const GpuPipelines> pipelines_for(const g::Device& device,
                                                  g::TextureFormat format) {
  // Held weakly: a strong hold here would keep the device, its context and its compile thread
  // for the process's exit to tear down, which takes the driver's own state down at the same
  // time, under a compile that may still be running in it.
  static std::mutex mutex;
  static std::vector<std::weak_ptr<const GpuPipelines>> made;
  std::lock_guard lock(mutex);
  std::erase_if(made, [](const auto& p) { return p.expired(); });
  for (const auto& weak : made)
    if (auto held = weak.lock(); held && held->belongs_to(device) && held->format == format)
      return held;
  auto fresh = std::make_shared<const GpuPipelines>(GpuPipelines::create(device, format));
  made.push_back(fresh);
  return fresh;
}

// ---- records -------------------------------------------------------------------------

GpuBatch::GpuBatch(std::shared_ptr<const GpuPipelines> p) : pipelines(std::move(p)) {
  // Byte vectors are taken by index, in byte_lists order; flush gives them back in the same order,
  // so each list reuses the capacity of the same list from an earlier flush.
  if (pipelines && pipelines->recycler)
    for (std::size_t i = 0; auto* list : byte_lists())
      *list = pipelines->recycler->take_bytes(i++);
}

void GpuBatch::push_tri_vert(float x, float y, Color c) {
  put(triangles, x, y, c.r, c.g, c.b, c.a);
  ++n_tri_verts;
}

void GpuBatch::add_tri(float x0, float y0, float x1, float y1, float x2, float y2, Color c0,
                       Color c1, Color c2) {
  // One append for the three vertices: a world's map adds a few hundred thousand a frame.
  put(triangles, x0, y0, c0.r, c0.g, c0.b, c0.a, x1, y1, c1.r, c1.g, c1.b, c1.a, x2, y2, c2.r,
      c2.g, c2.b, c2.a);
  n_tri_verts += 3;
}

// Each point is one vertex, so consecutive triples form triangles, all in the same colour.
void GpuBatch::add_tri_list(std::span<const Point2> points, Color c) {
  for (const auto& p : points)
    push_tri_vert(p.x, p.y, c);
}

void GpuBatch::add_line(float x0, float y0, float x1, float y1, Color c) {
  put(lines, x0, y0, x1, y1, c.r, c.g, c.b, c.a, line_width);
  ++n_lines;
}

// n points give n − 1 separate line records, each with the current line_width.
void GpuBatch::add_polyline(std::span<const Point2> points, Color c) {
  if (points.size() < 2)
    return;
  for (std::size_t i = 1; i < points.size(); ++i)
    add_line(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, c);
}

void GpuBatch::add_rect(float x, float y, float w, float h, Color c) {
  put(rects, x, y, w, h, c.r, c.g, c.b, c.a);
  ++n_rects;
}

void GpuBatch::push_disc(float cx, float cy, float radius, float stroke, Color c) {
  put(discs, cx, cy, radius, stroke, c.r, c.g, c.b, c.a);
  ++n_discs;
}

void GpuBatch::add_disc(float cx, float cy, float radius, Color c) {
  push_disc(cx, cy, radius, 0, c);
}

// A zero, negative or NaN stroke is stored as 0, the value add_disc uses, so it draws the same as
// add_disc.
void GpuBatch::add_ring(float cx, float cy, float radius, float stroke, Color c) {
  push_disc(cx, cy, radius, stroke > 0 ? stroke : 0.0f, c);
}

void GpuBatch::add_glyph(float x, float y, float w, float h, float u0, float v0, float u1, float v1,
                         Color c) {
  put(quads, x, y, w, h, u0, v0, u1, v1, c.r, c.g, c.b, c.a);
  ++n_quads;
}

// Only the bind group is kept; flush draws and counts quads only while one is set.
void GpuBatch::set_atlas(const gpu_atlas::AtlasTextura& a) {
  atlas = a.bind_group;
}

// ---- chunking ------------------------------------------------------------------------

std::uint64_t units_per_chunk(std::uint64_t record_size, std::uint64_t cap, std::uint64_t group) {
  // Rounds the count down to a multiple of `group` and never returns less than one group, even
  // when the cap is smaller. With records of 24 bytes, a cap of 1000 and group 3: 41 fit, 41 − 2 =
  // 39 vertices, 936 bytes.
  record_size = std::max<std::uint64_t>(record_size, 1);
  group = std::max<std::uint64_t>(group, 1);
  std::uint64_t n = std::min(cap / record_size, kU32Max);
  n -= n % group;
  return std::max(n, group);
}

namespace {

// `make` gives a vertex buffer of at least the size asked for.
template <class Make>
std::vector<Chunk> chunks_into(const g::Queue& queue, std::span<const std::byte> bytes,
                               std::uint64_t record_size, std::uint64_t group, std::uint64_t cap,
                               Make&& make) {
  // Every chunk is full except possibly the last: 2000 bytes with 936-byte chunks give 936, 936
  // and 128.
  std::vector<Chunk> out;
  if (bytes.empty())
    return out;
  record_size = std::max<std::uint64_t>(record_size, 1);
  std::uint64_t per = units_per_chunk(record_size, cap, group);
  std::uint64_t chunk_bytes = per * record_size;
  for (std::uint64_t off = 0; off < bytes.size(); off += chunk_bytes) {
    std::uint64_t size = std::min<std::uint64_t>(chunk_bytes, bytes.size() - off);
    Chunk c;
    c.buffer = make(size);
    queue.write_buffer(c.buffer, 0, bytes.subspan(off, size));
    c.size = size;
    c.records = std::uint32_t(size / record_size);
    out.push_back(std::move(c));
  }
  return out;
}

} // namespace

std::vector<Chunk> chunked_buffers(const g::Device& device, const g::Queue& queue,
                                   const std::string& label, std::span<const std::byte> bytes,
                                   std::uint64_t record_size, std::uint64_t group,
                                   std::uint64_t cap) {
  // Unlike flush, this makes a new buffer for each chunk instead of taking one from the recycler.
  return chunks_into(queue, bytes, record_size, group, cap, [&](std::uint64_t size) {
    return device.create_buffer({label, size, g::BufferUsage::Vertex | g::BufferUsage::CopyDst});
  });
}

// ---- flush ---------------------------------------------------------------------------

std::uint32_t target_extent(float v) {
  // NaN counts as 0 and 0 becomes 1: 0.4 gives 1, −5 gives 1, 799.6 gives 800.
  double r = std::isnan(v) ? 0.0 : std::round(double(v));
  r = std::clamp(r, 0.0, double(kU32Max));
  auto n = std::uint32_t(r);
  return n == 0 ? 1 : n;
}

std::optional<ScratchRect> scratch_rect(std::uint32_t w, std::uint32_t h,
                                        std::optional<DirtyRect> dirty) {
  // Without a dirty rectangle the scratch covers the whole target. A dirty rectangle starting at
  // or past an edge leaves nothing to draw.
  if (!dirty)
    return ScratchRect{0, 0, w, h};
  std::uint32_t cx = std::min(dirty->x, w), cy = std::min(dirty->y, h);
  std::uint32_t cw = std::min(dirty->width, w - cx), ch = std::min(dirty->height, h - cy);
  if (cw == 0 || ch == 0)
    return std::nullopt;
  // Odd starts move back one pixel, widening the box by one. For an 800 × 600 target and dirty
  // {101, 50, 20, 10}: ox 100, ow min(700, 21) = 21, oy 50, oh 10.
  std::uint32_t ox = cx & ~1u, oy = cy & ~1u;
  std::uint32_t ow = std::min<std::uint64_t>(w - ox, std::uint64_t(cw) + (cx & 1u));
  std::uint32_t oh = std::min<std::uint64_t>(h - oy, std::uint64_t(ch) + (cy & 1u));
  return ScratchRect{ox, oy, ow, oh};
}

void flush(GpuBatch&& batch_in, const g::Device& device, const g::Queue& queue,
           g::CommandEncoder& encoder, const g::TextureView& target, float width, float height,
           TargetLoad load) {
  // Moved into a local so the batch's byte vectors are consumed here and can be handed to the
  // recycler.
  GpuBatch batch = std::move(batch_in);
  // Without an atlas, glyph quads are neither counted nor drawn.
  const bool quads = batch.atlas.has_value();
  std::uint64_t total = std::uint64_t(batch.n_lines) + batch.n_tri_verts + batch.n_rects +
                        batch.n_discs + (quads ? batch.n_quads : 0);
  if (total == 0 || !batch.pipelines)
    return;
  const GpuPipelines& p = *batch.pipelines;
  // Pipelines of a device lost and replaced would only raise validation errors here.
  if (!p.belongs_to(device))
    return;
  const std::uint32_t W = target_extent(width), H = target_extent(height);
  auto scratch = scratch_rect(W, H, batch.dirty);
  if (!scratch)
    return;
  const auto [ox, oy, ow, oh] = *scratch;

  // A guard band: the viewport reaches kGuard pixels past the scratch target on each side and
  // the uniform maps onto it, so triangles crossing the target's edges are cut by the scissor
  // instead of being clipped by the driver (software GL clips on a slow path).
  const std::uint32_t guard = guard_band(ow, oh);
  // Viewport size, then its origin in target pixels, padded to the 32-byte buffer. A full 800 ×
  // 600 flush at (0, 0) with guard 1024 gives {2848, 2648, −1024, −1024}.
  float batch_u[8] = {float(ow + 2 * guard), float(oh + 2 * guard), float(ox) - float(guard),
                      float(oy) - float(guard), 0, 0, 0, 0};
  auto ubuf = device.create_buffer(
      {"tavok-raster-gpu-u", 32, g::BufferUsage::Uniform | g::BufferUsage::CopyDst});
  queue.write_buffer(ubuf, 0, std::as_bytes(std::span(batch_u)));
  auto ubg = device.create_bind_group(
      {"tavok-raster-gpu-bg", &p.batch_bgl, {{0, g::BufferBinding{&ubuf}}}});

  detail::Recycler& recycler = *p.recycler;
  // A batch's own cap, when set, replaces the device's largest buffer size.
  std::uint64_t cap = batch.max_buffer_bytes_cap.value_or(device.limits().max_buffer_size);
  auto chunks = [&](const char* label, const std::vector<std::byte>& bytes,
                    std::uint64_t record_size, std::uint64_t group) {
    return chunks_into(queue, bytes, record_size, group, cap, [&](std::uint64_t size) {
      return recycler.buffer(device, queue, label, size, cap);
    });
  };
  auto line_chunks = chunks("tavok-raster-gpu-lines-buf", batch.lines, kLineBytes, 1);
  // A group of 3 keeps each chunk boundary between whole triangles.
  auto tri_chunks = chunks("tavok-raster-gpu-tris-buf", batch.triangles, kTriVertexBytes, 3);
  auto rect_chunks = chunks("tavok-raster-gpu-rects-buf", batch.rects, kRectBytes, 1);
  auto disc_chunks = chunks("tavok-raster-gpu-discs-buf", batch.discs, kDiscBytes, 1);
  std::vector<Chunk> quad_chunks;
  if (quads)
    quad_chunks = chunks("tavok-raster-gpu-quads-buf", batch.quads, kQuadBytes, 1);
  // The bytes are already written to GPU buffers at this point, so the vectors can be returned for
  // a later batch.
  for (std::size_t i = 0; auto* list : batch.byte_lists())
    recycler.give_bytes(i++, std::move(*list));

  // Both passes clear or cover what they read, so recycled targets need no clearing.
  auto msaa = recycler.texture(device, queue,
                               {"tavok-raster-gpu-msaa",
                                {ow, oh, 1},
                                1,
                                4,
                                g::TextureDimension::D2,
                                p.format,
                                g::TextureUsage::RenderAttachment});
  // Single-sampled and bindable as a texture, because the composite pass samples it.
  auto resolve = recycler.texture(
      device, queue,
      {"tavok-raster-gpu-resolve",
       {ow, oh, 1},
       1,
       1,
       g::TextureDimension::D2,
       p.format,
       g::TextureUsage::RenderAttachment | g::TextureUsage::TextureBinding});
  recycler.trim(queue);
  auto msaa_view = msaa.create_view();
  auto resolve_view = resolve.create_view();
  {
    // Draws into the multisampled texture, resolves into `resolve`, and starts from transparent
    // black.
    auto pass = encoder.begin_render_pass(
        {"tavok-raster-gpu-pass",
         {{&msaa_view, &resolve_view, g::LoadOp::Clear, g::StoreOp::Store, {0, 0, 0, 0}}}});
    pass.set_bind_group(0, ubg);
    // The negative origin matches the uniform's offset, putting the scratch rectangle at the
    // band's inner edge.
    if (guard > 0)
      pass.set_viewport(-float(guard), -float(guard), float(ow + 2 * guard),
                        float(oh + 2 * guard), 0, 1);
    // Six vertices per instance, one instance per record in the chunk.
    auto instanced = [&](const g::RenderPipeline& pipe, const std::vector<Chunk>& chunks) {
      if (chunks.empty())
        return;
      pass.set_pipeline(pipe);
      for (const auto& c : chunks) {
        pass.set_vertex_buffer(0, c.buffer);
        pass.draw(6, c.records);
      }
    };
    // Kinds are drawn in a fixed order (rects, discs, triangles, lines, glyph quads), so later
    // kinds cover earlier ones whatever order they were added in.
    instanced(p.rects, rect_chunks);
    instanced(p.discs, disc_chunks);
    if (!tri_chunks.empty()) {
      pass.set_pipeline(p.tris);
      for (const auto& c : tri_chunks) {
        pass.set_vertex_buffer(0, c.buffer);
        // Triangle chunks draw their records as vertices of a single instance.
        pass.draw(c.records, 1);
      }
    }
    instanced(p.lines, line_chunks);
    if (quads && !quad_chunks.empty()) {
      // Slot 1 is set only here, as only the quads pipeline layout has an atlas group.
      pass.set_bind_group(1, *batch.atlas);
      instanced(p.quads, quad_chunks);
    }
    pass.end();
  }

  // The resolved ow × oh texture goes to (ox, oy) of the W × H target; a scissor is passed only
  // for dirty-rectangle flushes.
  detail::record_composite(p, device, queue, encoder, target, W, H, resolve_view, float(ox),
                           float(oy), ow, oh, load,
                           batch.dirty ? std::optional(DirtyRect{ox, oy, ow, oh}) : std::nullopt);
}

} // namespace tavok_raster::gpu
