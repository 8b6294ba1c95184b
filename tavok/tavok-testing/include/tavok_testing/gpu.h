// A GPU context on real GL without a display, render targets, and pixel reads and checks.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gpu/readback.h"
#include "tavok_hal/hal.h"

namespace tavok_testing {

namespace g = platform::gpu;

// Overwrite flag 0 keeps any SDL_VIDEODRIVER already set. On failure the test is marked failed and
// a default Hal comes back, so callers check hal.device before using it.
inline tavok_hal::Hal make_hal() {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  auto hal = tavok_hal::Hal::new_generico([](g::Backends b) { return tavok_hal::instancia(b); });
  EXPECT_TRUE(hal.has_value()) << (hal ? "" : hal.error().display());
  return hal ? *hal : tavok_hal::Hal{};
}

// Single mip level and sample. The usages let the texture be rendered into, copied out for
// readback, sampled, and copied into.
inline g::Texture make_target(const g::Device& d, std::uint32_t w, std::uint32_t h,
                              g::TextureFormat format = g::TextureFormat::Rgba8Unorm) {
  return d.create_texture({"test-target",
                           {w, h, 1},
                           1,
                           1,
                           g::TextureDimension::D2,
                           format,
                           g::TextureUsage::RenderAttachment | g::TextureUsage::CopySrc |
                               g::TextureUsage::TextureBinding | g::TextureUsage::CopyDst});
}

// Clears the view to c and stores the result; the pass ends inside the block, before the encoder
// is finished and submitted.
inline void clear(const tavok_hal::Hal& hal, const g::TextureView& view, g::Color c) {
  auto enc = hal.device.create_command_encoder();
  {
    auto pass = enc.begin_render_pass(
        {"test-clear", {{&view, nullptr, g::LoadOp::Clear, g::StoreOp::Store, c}}});
    pass.end();
  }
  hal.queue.submit(enc.finish());
}

struct Px {
  int r, g, b, a;
};

// Reads four bytes at (x, y) as r, g, b, a, which assumes four bytes per pixel in that order, as
// with Rgba8Unorm.
inline Px px(const g::Image& img, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = img.at(x, y);
  return {p[0], p[1], p[2], p[3]};
}

// Every channel must be within tol inclusive: with the default 3, 125 matches 128 but 124 does
// not. A failure message prints both colours.
inline ::testing::AssertionResult near(Px got, Px want, int tol = 3) {
  if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol &&
      std::abs(got.b - want.b) <= tol && std::abs(got.a - want.a) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got (" << got.r << "," << got.g << "," << got.b << "," << got.a << ") want (" << want.r
         << "," << want.g << "," << want.b << "," << want.a << ")";
}

} // namespace tavok_testing
