// The depth texture every 3D pass of the library draws against, made on demand and remade
// when the target size changes.
#pragma once

#include <platform/gpu/gpu.h>

#include <cstdint>
#include <optional>

namespace tavok_3d::scene {

// Depth32Float, render attachment only, label "tavok-3d-depth".
struct DepthBuffer {
  platform::gpu::Texture texture;
  platform::gpu::TextureView view;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Makes `slot` hold a buffer of exactly width × height (both above 0). Returns whether a new
// texture was made.
bool ensure_depth(std::optional<DepthBuffer>& slot, const platform::gpu::Device& device,
                  std::uint32_t width, std::uint32_t height);

// A pass named `label` that draws over what `target` already holds, against `depth` cleared
// to 1.
[[nodiscard]] platform::gpu::RenderPass begin_pass_over(platform::gpu::CommandEncoder& encoder,
                                                        const char* label,
                                                        const platform::gpu::TextureView& target,
                                                        const DepthBuffer& depth);

} // namespace tavok_3d::scene
