// A headless GPU device and small helpers for offscreen renders read back to memory.
#pragma once

#include <platform/gpu/gpu.h>
#include <platform/gpu/readback.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tavok_3d::testing {

namespace gpu = platform::gpu;

// Owns one GL-backend device and its queue. If no adapter or device is found, the constructor
// returns early and leaves them default-constructed, which SKIP_WITHOUT_GPU detects through a
// false device.
struct Headless {
  gpu::Instance instance{gpu::InstanceDescriptor{gpu::Backends::gl(), {}}};
  gpu::Adapter adapter;
  gpu::Device device;
  gpu::Queue queue;
  // Messages from uncaptured device errors, so tests can assert that a render raised none.
  std::vector<std::string> errors;

  explicit Headless(gpu::Limits limits = {}) {
    auto found = instance.request_adapter({});
    if (!found)
      return;
    adapter = *found;
    auto made = adapter.request_device({"tavok-3d-test", limits});
    if (!made)
      return;
    device = made->first;
    queue = made->second;
    // The lambda holds this pointer, so errors land in this object's vector only while it stays at
    // this address.
    device.set_uncaptured_error_callback(
        [this](const gpu::Error& e) { errors.push_back(e.message); });
  }
};

struct Target {
  gpu::Texture texture;
  gpu::TextureView view;
};

// A single-layer 2D colour target that can be cleared, drawn into, sampled, and used as a copy
// source or destination; read needs the copy source.
inline Target make_target(const gpu::Device& device, std::uint32_t w, std::uint32_t h,
                          gpu::TextureFormat format = gpu::TextureFormat::Rgba8Unorm) {
  Target t;
  t.texture =
      device.create_texture({"test-target",
                             {w, h, 1},
                             1,
                             1,
                             gpu::TextureDimension::D2,
                             format,
                             gpu::TextureUsage::RenderAttachment | gpu::TextureUsage::CopySrc |
                                 gpu::TextureUsage::TextureBinding | gpu::TextureUsage::CopyDst});
  t.view = t.texture.create_view();
  return t;
}

// Fills the target with one colour through a cleared pass.
inline void clear_target(const gpu::Device& device, const gpu::Queue& queue, const Target& t,
                         gpu::Color color) {
  auto encoder = device.create_command_encoder();
  gpu::RenderPassDescriptor rp;
  rp.color_attachments.push_back(
      {&t.view, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, color});
  // The pass records no draws; opening it with LoadOp::Clear and ending it writes the colour.
  encoder.begin_render_pass(rp).end();
  queue.submit(encoder.finish());
}

// On a failed read it records a test failure carrying the error text and returns an empty image,
// so callers need no check.
inline gpu::Image read(const Headless& g, const Target& t) {
  auto image = gpu::read_texture(g.device, g.queue, t.texture);
  EXPECT_TRUE(image.has_value()) << (image ? "" : image.error());
  return image ? *image : gpu::Image{};
}

struct Rgba {
  int v[4] = {};
  int operator[](int i) const { return v[i]; }
  friend bool operator==(const Rgba& a, const Rgba& b) {
    return a.v[0] == b.v[0] && a.v[1] == b.v[1] && a.v[2] == b.v[2] && a.v[3] == b.v[3];
  }
  friend std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "(" << c.v[0] << ", " << c.v[1] << ", " << c.v[2] << ", " << c.v[3] << ")";
  }
};

inline Rgba pixel(const gpu::Image& image, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = image.at(x, y);
  return {p[0], p[1], p[2], p[3]};
}

// Each channel may differ by at most the tolerance; (128, 128, 255, 255) is near (125, 130, 250,
// 255) at tolerance 5.
inline bool near(const Rgba& a, const Rgba& b, int tolerance) {
  for (int i = 0; i < 4; ++i)
    if (std::abs(a[i] - b[i]) > tolerance)
      return false;
  return true;
}

// The integer mean of the three colour channels, with alpha ignored; (255, 0, 0) gives 85.
inline int luminance(const Rgba& c) {
  return (c[0] + c[1] + c[2]) / 3;
}

// The clear colour of draw_over_magenta as read back, and the up normal as a voxel renderer
// with debug_normals draws it.
inline constexpr Rgba kMagentaPx{255, 0, 255, 255};
// Equals (0, 1, 0) under n × 0.5 + 0.5 scaled to 255.
inline constexpr Rgba kUp{128, 255, 128, 255};

// What `renderer` draws of `camera` over a `w` × `h` target cleared to magenta, read back;
// the renderer is told the frame is `drawn_height` high (`h` unless given).
template <class Renderer, class Camera>
gpu::Image draw_over_magenta(Headless& g, Renderer& renderer, const Camera& camera,
                             std::uint32_t w, std::uint32_t h,
                             std::optional<std::uint32_t> drawn_height = std::nullopt) {
  const Target t = make_target(g.device, w, h);
  // {1, 0, 1, 1} reads back as kMagentaPx, so a pixel still equal to it was never touched by the
  // renderer.
  clear_target(g.device, g.queue, t, {1, 0, 1, 1});
  auto encoder = g.device.create_command_encoder();
  // The attachment is sized by h, while drawn_height is only what the renderer is told.
  renderer.render(g.device, g.queue, encoder, t.view, w, drawn_height.value_or(h), camera);
  g.queue.submit(encoder.finish());
  return read(g, t);
}

#define SKIP_WITHOUT_GPU(g)                                                                        \
  if (!(g).device)                                                                                 \
  GTEST_SKIP() << "no GL 4.5 device"

} // namespace tavok_3d::testing
