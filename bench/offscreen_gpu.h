// The GPU context the benchmarks draw into: the toolkit's own bring-up on SDL's offscreen video
// driver, so a benchmark measures the device the program itself would get.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/gpu/gpu.h"
#include "tavok_hal/hal.h"

namespace offscreen {

// Brought up once per process on first use; null when no GPU context could be made.
inline const tavok_hal::Hal* hal() {
  static std::unique_ptr<tavok_hal::Hal> h = [] {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto made = tavok_hal::Hal::new_generico(
        [](platform::gpu::Backends b) { return tavok_hal::instancia(b); });
    return made ? std::make_unique<tavok_hal::Hal>(*made) : nullptr;
  }();
  return h.get();
}

// An RGBA8 target of `width` × `height` pixels to render into and sample from.
inline platform::gpu::Texture target(const platform::gpu::Device& device, std::uint32_t width,
                                     std::uint32_t height) {
  namespace g = platform::gpu;
  return device.create_texture({"bench-target",
                                {width, height, 1},
                                1,
                                1,
                                g::TextureDimension::D2,
                                g::TextureFormat::Rgba8Unorm,
                                g::TextureUsage::RenderAttachment | g::TextureUsage::TextureBinding});
}

} // namespace offscreen
