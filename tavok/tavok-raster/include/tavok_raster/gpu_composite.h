#pragma once
// A premultiplied texture drawn 1:1 onto a target with the batch's composite pipeline.

#include <cstdint>

#include "tavok_raster/gpu.h"

namespace tavok_raster::gpu {

// Records a pass that draws `source` (premultiplied, `rect` sized) over `rect` of the target
// (`width` × `height` pixels), keeping the target's contents, with only `clip` written.
void composite_texture(const GpuPipelines& pipelines, const g::Device& device,
                       const g::Queue& queue, g::CommandEncoder& encoder,
                       const g::TextureView& target, std::uint32_t width, std::uint32_t height,
                       const g::TextureView& source, std::int32_t x, std::int32_t y,
                       std::uint32_t source_width, std::uint32_t source_height, DirtyRect clip);

} // namespace tavok_raster::gpu
