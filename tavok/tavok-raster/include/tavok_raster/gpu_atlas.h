#pragma once
// The coverage atlas of glyph quads: one 8-bit channel, so a cached glyph can be drawn in
// any colour.

#include <cstdint>
#include <span>

#include "tavok_raster/gpu.h"

namespace tavok_raster::gpu_atlas {

namespace g = platform::gpu;

struct AtlasTextura {
  g::Texture texture;
  g::TextureView view;
  g::BindGroup bind_group;
  std::uint32_t side = 1;

  // A side of 0 is taken as 1.
  [[nodiscard]] static AtlasTextura create(const g::Device& device,
                                           const gpu::GpuPipelines& pipelines, std::uint32_t side);
  // Copies the rectangle (clipped to the atlas) from `coverage`, the full side × side image.
  // Returns false, copying nothing, when `coverage` is shorter than that image.
  bool subir(const g::Queue& queue, std::span<const std::uint8_t> coverage, std::uint32_t x,
             std::uint32_t y, std::uint32_t width, std::uint32_t height) const;
};

} // namespace tavok_raster::gpu_atlas
