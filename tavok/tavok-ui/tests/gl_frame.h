// The main window on real GL (SDL's offscreen driver, llvmpipe): a hidden 160 × 120 SDL window
// that the GPU presents into, its frames read back from the surface's target, pixel checks,
// and the boxes the views of these tests are made of.
#pragma once

#include "capture.h"
#include "fake.h"

#include "eventloop/graphics_impl.h"
#include "eventloop/graphics_testing.h"

#include <tavok_raster/gpu.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace tavok_ui::fakes {

using tavok_compositor::pt;
using Msg = std::string;
using Color = platform::geom::Color;
namespace test_hooks = eventloop::test_hooks;

inline constexpr int kWidth = 160, kHeight = 120;

// Windows are real, hidden SDL windows that the GPU presents into; copied texts are recorded.
class GLLoop : public FakeLoop {
public:
  // The drawable size is the window's until a test resizes it.
  GLLoop() { size = {kWidth, kHeight}; }

  std::vector<std::string> clipboard;
  std::expected<eventloop::PlatformWindow, std::string> create_window(std::string_view, double,
                                                                      double) override {
    tavok_hal::Window w(
        SDL_CreateWindow("tavok", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN),
        SDL_DestroyWindow);
    if (!w)
      return std::unexpected(std::string(SDL_GetError()));
    window = w;
    return eventloop::PlatformWindow{next_id++, w};
  }
  void copy_to_clipboard(const std::string& text) override { clipboard.push_back(text); }
  tavok_hal::Window window;
};

// Views built since the test began.
inline int g_views = 0;

inline View<Msg> rect(float x, float y, float w, float h, Color c) {
  return View<Msg>{}.absolute(pt(x), pt(y)).size(pt(w), pt(h)).fill(c);
}

inline View<Msg> root(std::vector<View<Msg>> children) {
  return View<Msg>{}.size(pt(kWidth), pt(kHeight)).children(std::move(children));
}

// A red block at (10, 10), 40 × 30.
inline View<Msg> red_block(const TestApp::Model&) {
  ++g_views;
  std::vector<View<Msg>> h;
  h.push_back(rect(10, 10, 40, 30, Color::rgba8(255, 0, 0)));
  return root(std::move(h));
}

// A node at (x, y), w × h, whose GPU painter fills it with `fill` through the triangle batch.
inline View<Msg> batch_filled(float x, float y, float w, float h, Color fill) {
  return View<Msg>{}
      .absolute(pt(x), pt(y))
      .size(pt(w), pt(h))
      .gpu_paint_with([fill](const platform::gpu::Device& device, const platform::gpu::Queue& queue,
                             platform::gpu::CommandEncoder& encoder,
                             const platform::gpu::TextureView& target,
                             tavok_compositor::PaintRect r, std::uint32_t w, std::uint32_t h) {
        namespace raster_gpu = tavok_raster::gpu;
        raster_gpu::GpuBatch batch(
            raster_gpu::pipelines_for(device, platform::gpu::TextureFormat::Rgba8Unorm));
        batch.dirty = raster_gpu::DirtyRect{std::uint32_t(r.x), std::uint32_t(r.y),
                                            std::uint32_t(r.w), std::uint32_t(r.h)};
        batch.add_rect(r.x, r.y, r.w, r.h, fill);
        raster_gpu::flush(std::move(batch), device, queue, encoder, target, float(w), float(h), {});
      });
}

// A red window with a GPU painter at (20, 20), 60 × 40, whose batch fills it with `fill`, and
// a green bar at (120, 10) that grows with each message.
inline View<Msg> painted_block(const TestApp::Model& m, Color fill) {
  std::vector<View<Msg>> h;
  h.push_back(rect(0, 0, kWidth, kHeight, Color::rgba8(255, 0, 0)));
  h.push_back(batch_filled(20, 20, 60, 40, fill));
  h.push_back(rect(120, 10, 10 + 10 * float(m.messages.size()), 10, Color::rgba8(0, 255, 0)));
  return root(std::move(h));
}

class GLFrame : public ::testing::Test {
protected:
  using R = PairedRuntime<TestApp>;

  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    TestApp::reset();
    TestApp::view_fn = red_block;
    g_views = 0;
    runtime.resumed(loop);
    ASSERT_TRUE(runtime.state->graphics);
  }
  void TearDown() override {
    runtime.suspended(loop);
    TestApp::reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  void redraw_now() { runtime.window_event(loop, 1, ev::RedrawRequested{}); }
  eventloop::Graphics& g() { return *runtime.state->graphics; }
  platform::gpu::Image draw_frame() {
    auto img = test_hooks::read_frame(g());
    EXPECT_TRUE(img) << img.error();
    return img ? *img : platform::gpu::Image{};
  }
  static void color(const platform::gpu::Image& img, std::uint32_t x, std::uint32_t y,
                    std::array<int, 3> rgb, int tol = 3) {
    ASSERT_LT(x, img.width);
    ASSERT_LT(y, img.height);
    const auto* p = img.at(x, y);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(p[k], rgb[k], tol) << "(" << x << "," << y << ") canal " << k;
  }

  std::shared_ptr<R::MessageQueue> queue = std::make_shared<R::MessageQueue>(nullptr);
  R runtime{queue};
  GLLoop loop;
};

} // namespace tavok_ui::fakes
