/*
 * Draws one texture onto a render target as a rectangle placed in target pixels.
 * `record_composite` fills a small uniform buffer with the rectangle and target size, binds
 * source, sampler and buffer, and records a six-vertex draw in its own render pass, which either
 * clears or loads the target and may be scissored. `composite_texture` checks the pipelines
 * against the device, clamps the clip to the target, drops empty work and forwards the clip as
 * scissor.
 */
#include "tavok_raster/gpu_composite.h"

#include "composite_pass.h"

#include <algorithm>

namespace tavok_raster::gpu {

namespace detail {

void record_composite(const GpuPipelines& p, const g::Device& device, const g::Queue& queue,
                      g::CommandEncoder& encoder, const g::TextureView& target,
                      std::uint32_t width, std::uint32_t height, const g::TextureView& source,
                      float x, float y, std::uint32_t source_width, std::uint32_t source_height,
                      const TargetLoad& load, std::optional<DirtyRect> scissor) {
  // Eight floats, 32 bytes, in the order of the shader's std140 `CompositeU`: rect position and
  // size, target size, then padding.
  const float u[8] = {x, y, float(source_width), float(source_height), float(width), float(height),
                      0, 0};
  // A fresh buffer and bind group are made for each composite.
  auto buffer = device.create_buffer(
      {"tavok-raster-gpu-composite-u", 32, g::BufferUsage::Uniform | g::BufferUsage::CopyDst});
  queue.write_buffer(buffer, 0, std::as_bytes(std::span(u)));
  auto group = device.create_bind_group(
      {"tavok-raster-gpu-composite-bg",
       &p.composite_bgl,
       {{0, &source}, {1, &p.composite_sampler}, {2, g::BufferBinding{&buffer}}}});
  // With a clear colour the pass starts from that colour; without one it loads and keeps what the
  // target holds.
  g::RenderPassColorAttachment att{&target, nullptr,
                                   load.clear ? g::LoadOp::Clear : g::LoadOp::Load,
                                   g::StoreOp::Store, load.clear.value_or(g::Color{})};
  auto pass = encoder.begin_render_pass({"tavok-raster-gpu-composite-pass", {att}});
  pass.set_pipeline(p.composite);
  pass.set_bind_group(0, group);
  if (scissor)
    pass.set_scissor_rect(scissor->x, scissor->y, scissor->width, scissor->height);
  // Six vertices make the two triangles of the rectangle's corners.
  pass.draw(6);
  pass.end();
}

} // namespace detail

void composite_texture(const GpuPipelines& p, const g::Device& device, const g::Queue& queue,
                       g::CommandEncoder& encoder, const g::TextureView& target,
                       std::uint32_t width, std::uint32_t height, const g::TextureView& source,
                       std::int32_t x, std::int32_t y, std::uint32_t source_width,
                       std::uint32_t source_height, DirtyRect clip) {
  if (!p.belongs_to(device))
    return;
  // x and y are clamped first, so `width - clip.x` below cannot wrap: width 100, clip x 90 and
  // width 50 give a width of 10.
  clip.x = std::min(clip.x, width);
  clip.y = std::min(clip.y, height);
  clip.width = std::min(clip.width, width - clip.x);
  clip.height = std::min(clip.height, height - clip.y);
  if (clip.width == 0 || clip.height == 0 || source_width == 0 || source_height == 0)
    return;
  // The clamped clip becomes the scissor, so nothing outside it is touched.
  detail::record_composite(p, device, queue, encoder, target, width, height, source, float(x),
                           float(y), source_width, source_height, TargetLoad{}, clip);
}

} // namespace tavok_raster::gpu
