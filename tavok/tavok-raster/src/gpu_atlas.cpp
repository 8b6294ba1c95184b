/*
 * Keeps one square, single-channel GPU texture as a coverage atlas and copies rectangles of a CPU
 * coverage image into it. `create` builds the texture, a view of it, and a bind group pairing that
 * view with the pipelines' atlas sampler. `subir` packs one sub-rectangle tightly and writes it
 * through the queue; the CPU image's row stride is the atlas side.
 */
#include "tavok_raster/gpu_atlas.h"

#include <algorithm>
#include <vector>

namespace tavok_raster::gpu_atlas {

AtlasTextura AtlasTextura::create(const g::Device& device, const gpu::GpuPipelines& pipelines,
                                  std::uint32_t side) {
  AtlasTextura a;
  // A side of zero becomes 1, so the texture always has a non-empty extent.
  a.side = std::max<std::uint32_t>(side, 1);
  a.texture = device.create_texture({"tavok-raster-gpu-atlas",
                                     {a.side, a.side, 1},
                                     1,
                                     1,
                                     g::TextureDimension::D2,
                                     g::TextureFormat::R8Unorm,
                                     g::TextureUsage::CopyDst | g::TextureUsage::TextureBinding});
  a.view = a.texture.create_view();
  a.bind_group = device.create_bind_group({"tavok-raster-gpu-atlas-bg",
                                           &pipelines.atlas_bgl,
                                           {{0, &a.view}, {1, &pipelines.atlas_sampler}}});
  return a;
}

bool AtlasTextura::subir(const g::Queue& queue, std::span<const std::uint8_t> coverage,
                         std::uint32_t x, std::uint32_t y, std::uint32_t width,
                         std::uint32_t height) const {
  // An empty rectangle, or one starting past the edge, has nothing to copy and counts as success.
  if (width == 0 || height == 0 || x >= side || y >= side)
    return true;
  // The coverage is the whole atlas image; a shorter one is refused rather than overread.
  if (coverage.size() < std::size_t(side) * side)
    return false;
  // The rectangle is clipped to the atlas edge: with side 256, x 250 and width 20, cols is 6.
  std::uint32_t cols = std::min(side - x, width), rows = std::min(side - y, height);
  // Packed tightly so the write below can give `cols` as its bytes per row, one byte per texel.
  std::vector<std::uint8_t> packed(std::size_t(cols) * rows);
  for (std::uint32_t r = 0; r < rows; ++r)
    std::copy_n(coverage.data() + std::size_t(y + r) * side + x, cols,
                packed.data() + std::size_t(r) * cols);
  queue.write_texture({&texture, 0, {x, y, 0}}, std::as_bytes(std::span(packed)), {0, cols, rows},
                      {cols, rows, 1});
  return true;
}

} // namespace tavok_raster::gpu_atlas
