// Window surfaces on SDL's offscreen driver (a real GL default framebuffer, no display).
#include <platform/gpu/blit.h>
#include <platform/gpu/gpu.h>
#include <platform/gpu/testing.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>

namespace platform::gpu {
namespace {

// Owns the SDL video subsystem and one hidden OpenGL window; `window` stays null when the
// subsystem or the window cannot be created, which callers must check.
struct Window {
  SDL_Window* window = nullptr;
  Window(int w, int h) {
    // With neither an X11 nor a Wayland display in the environment, this picks SDL's offscreen
    // driver; the 0 overwrite flag keeps any driver the environment already names.
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
      setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
      return;
    window = SDL_CreateWindow("surface", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  }
  ~Window() {
    if (window != nullptr)
      SDL_DestroyWindow(window);
    // Runs on every path, even when the subsystem failed to start or no window was made.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

// Builds the chain window, instance, surface, adapter, device and queue in that order, stopping at
// the first failure and leaving later members default. Tests therefore check only `device` to know
// the whole chain worked. `window` is declared first, so it is built before the GPU objects and
// destroyed after them.
struct WindowGpu {
  Window window;
  Instance instance;
  Adapter adapter;
  Device device;
  Queue queue;
  Surface surface;
  explicit WindowGpu(int w = 40, int h = 30) : window(w, h) {
    if (window.window == nullptr)
      return;
    instance = Instance({Backends::all(), SdlWindowHandle{window.window}});
    auto made_surface = instance.create_surface(SdlWindowHandle{window.window});
    if (!made_surface)
      return;
    surface = *made_surface;
    // The surface must exist before this call because the adapter request refers to it.
    auto found = instance.request_adapter({PowerPreference::HighPerformance, false, &surface});
    if (!found)
      return;
    adapter = *found;
    auto made = adapter.request_device({"window-device"});
    if (!made)
      return;
    device = made->first;
    queue = made->second;
  }
};

// Row 2 must come out red and row 27 blue, so a vertically flipped present fails. A green of 100
// arriving as 100 shows no colour encoding was applied.
TEST(GpuSurface, PresentsTheFrameTopRowFirst) {
  WindowGpu gpu;
  ASSERT_TRUE(gpu.device) << SDL_GetError();
  const auto caps = gpu.surface.get_capabilities(gpu.adapter);
  ASSERT_FALSE(caps.formats.empty());
  SurfaceConfiguration config;
  config.format = caps.formats[0];
  config.width = 40;
  config.height = 30;
  config.present_mode = PresentMode::Immediate;
  gpu.surface.configure(gpu.device, config);
  // Capture is switched on before the present so that `last_presented` has a frame to return.
  testing::capture_presents(gpu.surface, true);

  // The frame: a texture whose top half is red and bottom half blue, blitted to the surface.
  auto frame = gpu.device.create_texture({"frame",
                                          {40, 30, 1},
                                          1,
                                          1,
                                          TextureDimension::D2,
                                          TextureFormat::Rgba8Unorm,
                                          TextureUsage::TextureBinding | TextureUsage::CopyDst});
  // Tightly packed RGBA8 rows of 40 pixels: for example, pixel (5, 27) starts at byte (27 * 40 +
  // 5) * 4 = 4340.
  std::vector<std::uint8_t> pixels(40 * 30 * 4);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      auto* p = &pixels[(y * 40 + x) * 4];
      p[0] = y < 15 ? 255 : 0;
      p[1] = y < 15 ? 0 : 100; // a mid-tone that must arrive unencoded
      p[2] = y < 15 ? 0 : 255;
      p[3] = 255;
    }
  }
  // 160 is 40 pixels times 4 bytes, the length of one packed row.
  gpu.queue.write_texture({&frame}, std::as_bytes(std::span(pixels)), {0, 160, 30}, {40, 30, 1});
  auto current = gpu.surface.get_current_texture();
  ASSERT_EQ(current.status, SurfaceStatus::Good);
  // The blitter is built for the surface's format, which can differ from the frame's Rgba8Unorm.
  TextureBlitter blitter(gpu.device, config.format);
  auto encoder = gpu.device.create_command_encoder();
  auto frame_view = frame.create_view();
  auto surface_view = current.texture.create_view();
  blitter.copy(gpu.device, encoder, frame_view, surface_view);
  gpu.queue.submit(encoder.finish());
  gpu.surface.present();

  // Rows 0–14 are red and rows 15–29 are blue; y = 2 and y = 27 lie well inside each half.
  auto shown = testing::last_presented(gpu.surface);
  ASSERT_TRUE(shown.has_value());
  ASSERT_EQ(shown->width, 40u);
  EXPECT_EQ(shown->at(5, 2)[0], 255);
  EXPECT_EQ(shown->at(5, 2)[2], 0);
  EXPECT_EQ(shown->at(5, 27)[0], 0);
  EXPECT_EQ(shown->at(5, 27)[2], 255);
  EXPECT_EQ(shown->at(5, 27)[1], 100);
  EXPECT_EQ(testing::present_count(gpu.surface), 1);
  ASSERT_TRUE(testing::swap_interval(gpu.surface).has_value());
}

TEST(GpuSurface, ConfigurationIsCheckedAndSizeChangesAreSuboptimal) {
  WindowGpu gpu;
  ASSERT_TRUE(gpu.device);
  // Acquiring from a surface that was never configured reports Validation.
  EXPECT_EQ(gpu.surface.get_current_texture().status, SurfaceStatus::Validation);

  gpu.device.push_error_scope(ErrorFilter::Validation);
  SurfaceConfiguration config;
  config.format = TextureFormat::Rgba16Float; // not offered
  config.width = 40;
  config.height = 30;
  gpu.surface.configure(gpu.device, config);
  EXPECT_TRUE(gpu.device.pop_error_scope().has_value());
  // The rejected format leaves the surface with no configuration at all.
  EXPECT_FALSE(testing::current_configuration(gpu.surface).has_value());

  config.format = TextureFormat::Rgba8Unorm;
  // A size larger than the window raises no validation error; acquisition then reports Suboptimal
  // instead.
  config.width = 64; // the window is 40 wide
  gpu.device.push_error_scope(ErrorFilter::Validation);
  gpu.surface.configure(gpu.device, config);
  EXPECT_FALSE(gpu.device.pop_error_scope().has_value());
  EXPECT_EQ(gpu.surface.get_current_texture().status, SurfaceStatus::Suboptimal);

  // Queued statuses are returned by the next acquisitions in order: Outdated comes with no
  // texture, then Good comes with one.
  testing::queue_surface_statuses(gpu.surface, {SurfaceStatus::Outdated, SurfaceStatus::Good});
  auto outdated = gpu.surface.get_current_texture();
  EXPECT_EQ(outdated.status, SurfaceStatus::Outdated);
  EXPECT_FALSE(outdated.texture);
  EXPECT_TRUE(gpu.surface.get_current_texture().texture);
}

} // namespace
TEST(GpuSurface, AFailedConfigureKeepsThePreviousConfiguration) {
  WindowGpu gpu;
  ASSERT_TRUE(gpu.device);
  // Never configured: a failure leaves nothing to acquire.
  testing::fail_next_configures(gpu.surface, 1, "refused");
  SurfaceConfiguration config;
  config.format = TextureFormat::Rgba8Unorm;
  config.width = 40;
  config.height = 30;
  gpu.device.push_error_scope(ErrorFilter::Validation);
  // The injected refusal hits a surface with nothing configured, so acquisition stays at
  // Validation.
  gpu.surface.configure(gpu.device, config);
  EXPECT_TRUE(gpu.device.pop_error_scope().has_value());
  EXPECT_EQ(gpu.surface.get_current_texture().status, SurfaceStatus::Validation);

  // The single injected failure was used up, so this configure succeeds.
  gpu.surface.configure(gpu.device, config);
  ASSERT_EQ(gpu.surface.get_current_texture().status, SurfaceStatus::Good);

  auto resized = config;
  resized.width = 64;
  resized.height = 48;
  testing::fail_next_configures(gpu.surface, 1, "refused");
  gpu.device.push_error_scope(ErrorFilter::Validation);
  // The injected message must be carried in the validation error.
  gpu.surface.configure(gpu.device, resized);
  auto error = gpu.device.pop_error_scope();
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->message.find("refused"), std::string::npos);
  // This failure comes from format validation, not from an injected refusal.
  resized.format = TextureFormat::Rgba16Float; // not offered: rejected by validation itself
  gpu.device.push_error_scope(ErrorFilter::Validation);
  gpu.surface.configure(gpu.device, resized);
  EXPECT_TRUE(gpu.device.pop_error_scope().has_value());

  // Neither failed configure may replace the 40×30 configuration, and acquired textures keep that
  // size.
  const auto kept = testing::current_configuration(gpu.surface);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->width, 40u);
  EXPECT_EQ(kept->height, 30u);
  const auto current = gpu.surface.get_current_texture();
  EXPECT_EQ(current.status, SurfaceStatus::Good);
  ASSERT_TRUE(current.texture);
  EXPECT_EQ(current.texture.width(), 40u);
  EXPECT_EQ(current.texture.height(), 30u);
}

} // namespace platform::gpu
