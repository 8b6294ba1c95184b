#pragma once
// The composite pass shared by a batch's flush and composite_texture.

#include <cstdint>
#include <optional>

#include "tavok_raster/gpu.h"

namespace tavok_raster::gpu::detail {

// Records a pass that draws `source` (premultiplied) over the rectangle (x, y, source_width,
// source_height) of a `width` × `height` target, loading the target as `load` says; with
// `scissor`, only that part of the target is written.
void record_composite(const GpuPipelines& p, const g::Device& device, const g::Queue& queue,
                      g::CommandEncoder& encoder, const g::TextureView& target,
                      std::uint32_t width, std::uint32_t height, const g::TextureView& source,
                      float x, float y, std::uint32_t source_width, std::uint32_t source_height,
                      const TargetLoad& load, std::optional<DirtyRect> scissor);

} // namespace tavok_raster::gpu::detail
