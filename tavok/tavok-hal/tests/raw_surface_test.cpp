// The raw surface on a real X11 window (the Xvfb the test command starts), through EGL.
#include <tavok_hal/aviso.h>
#include <tavok_hal/raw_surface.h>
#include <tavok_hal/test_hooks.h>

#include <platform/gpu/testing.h>

#include "../src/steps.h"
#include "common.h"

#include <X11/Xlib.h>

namespace tavok_hal {
namespace {

using test_support::OutputCapture;
using F = gpu::TextureFormat;
namespace testing = gpu::testing;

// PreMultiplied is chosen whenever it is offered; an empty list yields Auto.
TEST(RawAlpha, PremultipliedPreferred) {
  using A = gpu::CompositeAlphaMode;
  EXPECT_EQ(alpha_for_raw({A::Opaque, A::PreMultiplied}), A::PreMultiplied);
  EXPECT_EQ(alpha_for_raw({A::Opaque}), A::Opaque);
  EXPECT_EQ(alpha_for_raw({A::Auto, A::Inherit}), A::Inherit);
  EXPECT_EQ(alpha_for_raw({A::Opaque, A::Auto}), A::Auto);
  EXPECT_EQ(alpha_for_raw({}), A::Auto);
}

// An X server resets when its last client leaves and refuses connections meanwhile; tests in
// other processes come and go, so a refused connection is tried again for a while.
Display* open_display(const char* display_name) {
  // Up to 40 tries 50 ms apart, about two seconds, before returning nullptr.
  for (int attempt = 0; attempt < 40; ++attempt) {
    if (Display* d = XOpenDisplay(display_name))
      return d;
    usleep(50000);
  }
  return nullptr;
}

// Skips when VELMORIN_TEST_X_DISPLAY is unset. Otherwise each test gets a fresh 50 × 40 mapped
// window and a context whose instance holds the X11 display.
class RawTest : public ::testing::Test {
protected:
  void SetUp() override {
    const char* display_name = std::getenv("VELMORIN_TEST_X_DISPLAY");
    if (display_name == nullptr) {
      GTEST_SKIP() << "VELMORIN_TEST_X_DISPLAY is unset: no X server for the raw-surface tests "
                      "(scripts/test.sh starts Xvfb and sets it)";
    }
    setenv("DISPLAY", display_name, 1);
    // One connection for the process, as a program has: EGL keeps its display for good.
    static Display* const connection = open_display(display_name);
    display = connection;
    ASSERT_NE(display, nullptr) << "cannot open X display " << display_name;
    const int screen = DefaultScreen(display);
    window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 50, 40, 0,
                                 BlackPixel(display, screen), BlackPixel(display, screen));
    XMapWindow(display, window);
    // XSync waits until the server has created and mapped the window before EGL is handed its id.
    XSync(display, False);
    auto made = Hal::new_generico([this](gpu::Backends b) {
      return gpu::Instance({b, gpu::X11DisplayHandle{display}});
    });
    ASSERT_TRUE(made) << made.error().display();
    hal = *made;
  }
  void TearDown() override {
    // The context is dropped before the window is destroyed, so no GPU object outlives the
    // drawable. The display connection is left open.
    hal = {};
    if (display != nullptr) {
      XDestroyWindow(display, window);
      XSync(display, False);
    }
  }

  // A create_surface failure becomes a CreateSurface HalError. RawSurface also gets both X11
  // handles, which it needs to rebuild the surface later.
  std::expected<RawSurface, HalError> make_surface(std::uint32_t w = 50, std::uint32_t h = 40) {
    auto surface = hal.instance.create_surface(gpu::X11WindowHandle{window});
    if (!surface)
      return std::unexpected(HalError{HalError::Kind::CreateSurface, surface.error()});
    return RawSurface::from_surface(hal, *surface, gpu::X11DisplayHandle{display},
                                    gpu::X11WindowHandle{window}, w, h);
  }

  // Left half green, right half blue, through a 2 × 1 source stretched over the target.
  void draw(const Frame& frame) {
    auto source =
        hal.device.create_texture({"fuente",
                                   {2, 1, 1},
                                   1,
                                   1,
                                   gpu::TextureDimension::D2,
                                   F::Rgba8Unorm,
                                   gpu::TextureUsage::TextureBinding | gpu::TextureUsage::CopyDst});
    // Two RGBA texels: green, then blue.
    const std::array<std::uint8_t, 8> texels = {0, 255, 0, 255, 0, 0, 255, 255};
    hal.queue.write_texture({&source}, std::as_bytes(std::span(texels)), {}, {2, 1, 1});
    gpu::TextureBlitter blitter(hal.device, F::Rgba8Unorm);
    auto encoder = hal.device.create_command_encoder();
    auto view = source.create_view();
    blitter.copy(hal.device, encoder, view, frame.target_view);
    hal.queue.submit(encoder.finish());
  }

  Display* display = nullptr;
  ::Window window = 0;
  Hal hal;
};

// Opaque is the alpha mode expected on this surface. capture_presents records the presented image,
// so (3, 3) must be green and (46, 36) blue.
TEST_F(RawTest, PresentsOnTheX11Window) {
  auto raw = make_surface();
  ASSERT_TRUE(raw) << raw.error().display();
  EXPECT_EQ(raw->configuration().width, 50u);
  EXPECT_EQ(raw->configuration().alpha_mode, gpu::CompositeAlphaMode::Opaque);
  testing::capture_presents(test_hooks::platform_surface(*raw), true);
  auto frame = raw->acquire();
  ASSERT_TRUE(frame) << frame.error().debug();
  draw(*frame);
  raw->present(std::move(*frame), hal);
  auto shown = testing::last_presented(test_hooks::platform_surface(*raw));
  ASSERT_TRUE(shown);
  ASSERT_EQ(shown->width, 50u);
  EXPECT_EQ(shown->at(3, 3)[1], 255);
  EXPECT_EQ(shown->at(3, 3)[2], 0);
  EXPECT_EQ(shown->at(46, 36)[2], 255);
  EXPECT_EQ(shown->at(46, 36)[1], 0);
}

TEST_F(RawTest, ResizeWithRejectedConfigurationRecreates) {
  auto raw = make_surface();
  ASSERT_TRUE(raw);
  const auto old_surface = test_hooks::platform_surface(*raw).m_impl;
  const auto texture_before = test_hooks::target_texture(*raw).m_impl;
  // A resize to the current size keeps the same target texture.
  raw->resize(50, 40);
  EXPECT_EQ(test_hooks::target_texture(*raw).m_impl, texture_before);

  // One rejected configure makes resize build a new surface, print a notice naming the error, and
  // use the new size.
  testing::fail_next_configures(test_hooks::platform_surface(*raw), 1, "rechazada");
  OutputCapture output;
  raw->resize(60, 45);
  EXPECT_EQ(
      output.text(),
      "tavok-hal: surface RECREADA en resize (reconfigure falló: surface configure: rechazada)\n");
  EXPECT_NE(test_hooks::platform_surface(*raw).m_impl, old_surface);
  EXPECT_EQ(test_hooks::target_texture(*raw).width(), 60u);
  EXPECT_EQ(testing::current_configuration(test_hooks::platform_surface(*raw))->height, 45u);
}

// Even when both configure and re-creation fail, the configuration and target texture still take
// the new size, 30 × 20.
TEST_F(RawTest, ResizeWhenRecreationFailsTooKeepsTheNewSize) {
  auto raw = make_surface();
  ASSERT_TRUE(raw);
  testing::fail_next_configures(test_hooks::platform_surface(*raw), 1, "e1");
  testing::fail_next_surface_creations(hal.instance, 1, "e2");
  OutputCapture output;
  raw->resize(30, 20);
  EXPECT_EQ(output.text(),
            "tavok-hal: configure en resize falló (surface configure: e1); recrear también falló "
            "(create_surface_unsafe: e2)\n");
  EXPECT_EQ(raw->configuration().width, 30u);
  EXPECT_EQ(test_hooks::target_texture(*raw).width(), 30u);
}

TEST_F(RawTest, AfterARepairOnlyATextureWillDo) {
  auto raw = make_surface();
  ASSERT_TRUE(raw);
  // Outdated is repaired and acquire tries again; the following Timeout then counts as DeviceLost.
  // A Timeout with no repair before it stays a Timeout.
  testing::queue_surface_statuses(test_hooks::platform_surface(*raw),
                                  {gpu::SurfaceStatus::Outdated, gpu::SurfaceStatus::Timeout});
  auto frame = raw->acquire();
  ASSERT_FALSE(frame);
  EXPECT_EQ(frame.error().kind, SurfaceError::Kind::DeviceLost);

  testing::queue_surface_statuses(test_hooks::platform_surface(*raw),
                                  {gpu::SurfaceStatus::Timeout});
  EXPECT_EQ(raw->acquire().error().kind, SurfaceError::Kind::Timeout);
}

TEST_F(RawTest, LostSurfaceIsRecreatedFromTheHandles) {
  auto raw = make_surface();
  ASSERT_TRUE(raw);
  // Lost, together with a failed reconfigure, rebuilds the surface from the stored handles, and
  // the frame is still acquired.
  testing::queue_surface_statuses(test_hooks::platform_surface(*raw), {gpu::SurfaceStatus::Lost});
  testing::fail_next_configures(test_hooks::platform_surface(*raw), 1, "perdida");
  OutputCapture output;
  auto frame = raw->acquire();
  ASSERT_TRUE(frame) << frame.error().debug();
  EXPECT_EQ(
      output.text(),
      "tavok-hal: surface RECREADA tras Lost (reconfigure falló: surface configure: perdida)\n");
}

TEST_F(RawTest, LostSurfaceThatCannotBeRecreatedIsDeviceLost) {
  auto raw = make_surface();
  ASSERT_TRUE(raw);
  const auto old_surface = test_hooks::platform_surface(*raw).m_impl;
  // When reconfigure and re-creation both fail after Outdated, acquire returns DeviceLost, prints
  // both errors, and keeps the old surface.
  testing::queue_surface_statuses(test_hooks::platform_surface(*raw),
                                  {gpu::SurfaceStatus::Outdated});
  testing::fail_next_configures(test_hooks::platform_surface(*raw), 1, "e1");
  testing::fail_next_surface_creations(hal.instance, 1, "e2");
  OutputCapture output;
  auto frame = raw->acquire();
  ASSERT_FALSE(frame);
  EXPECT_EQ(frame.error().kind, SurfaceError::Kind::DeviceLost);
  EXPECT_EQ(output.text(),
            "tavok-hal: reconfigurar tras Outdated falló (surface configure: e1); recrear también "
            "falló (create_surface_unsafe: e2) → DeviceLost\n");
  EXPECT_EQ(test_hooks::platform_surface(*raw).m_impl, old_surface); // the old surface stays in place
}

TEST_F(RawTest, DoesNotLookAtTheDeviceLostFlag) {
  auto raw = make_surface();
  ASSERT_TRUE(raw);
  (void)take_device_lost();
  {
    // The capture's scope only swallows the loss notice.
    OutputCapture output;
    testing::lose_device(hal.device, "x");
  }
  auto frame = raw->acquire();
  ASSERT_TRUE(frame);
  raw->present(std::move(*frame), hal);
  EXPECT_EQ(testing::present_count(test_hooks::platform_surface(*raw)), 1);
  // RawSurface acquires and presents as usual after a loss and leaves the flag set.
  EXPECT_TRUE(take_device_lost()) << "left for the window surface to take";
}

TEST_F(RawTest, SurfaceWithoutFormatsIsRefused) {
  auto surface = hal.instance.create_surface(gpu::X11WindowHandle{window});
  ASSERT_TRUE(surface);
  // With no formats in the capabilities, from_surface refuses with a CreateSurface error that
  // explains why.
  testing::override_capabilities(*surface, {});
  auto raw = RawSurface::from_surface(hal, *surface, gpu::X11DisplayHandle{display},
                                      gpu::X11WindowHandle{window}, 10, 10);
  ASSERT_FALSE(raw);
  EXPECT_EQ(raw.error().kind, HalError::Kind::CreateSurface);
  EXPECT_NE(raw.error().text.find("el compositor no la soporta por Gl WSI"), std::string::npos);
}

TEST_F(RawTest, UnknownWindowIsACreateSurfaceFailure) {
  // An id that names no X11 window makes create_surface fail with a plain error string.
  auto surface = hal.instance.create_surface(gpu::X11WindowHandle{0x7fffff0});
  ASSERT_FALSE(surface);
  EXPECT_EQ(surface.error(), "X11 window not found");
}

} // namespace
} // namespace tavok_hal
