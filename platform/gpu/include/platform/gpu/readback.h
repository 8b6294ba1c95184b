// Reading a texture back to memory through a copy into a MapRead buffer, for tests and
// diagnostics.
#pragma once

#include <platform/gpu/gpu.h>

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace platform::gpu {

struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t bytes_per_texel = 4;
  std::vector<std::uint8_t> bytes; // rows top to bottom, tightly packed

  // Texel (x, y) from the top-left corner, as its bytes (RGBA for 8-bit colour formats).
  const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const {
    return bytes.data() + (static_cast<std::size_t>(y) * width + x) * bytes_per_texel;
  }
};

// Submits a copy of one mip level (layer `layer` of an array or slice of a 3D texture) and
// waits for it. The texture needs CopySrc; BGRA textures come back in RGBA order.
[[nodiscard]] std::expected<Image, std::string>
read_texture(const Device& device, const Queue& queue, const Texture& texture,
             std::uint32_t mip_level = 0, std::uint32_t layer = 0);

} // namespace platform::gpu
