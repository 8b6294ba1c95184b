// The window surface on SDL's offscreen driver: real GL, pixels read back from what was
// presented.
#include <tavok_hal/aviso.h>
#include <tavok_hal/surface.h>
#include <tavok_hal/test_hooks.h>

#include <platform/gpu/readback.h>
#include <platform/gpu/testing.h>

#include <SDL.h>

#include "common.h"

namespace tavok_hal {
namespace {

using test_support::OutputCapture;
using test_support::Environment;
using F = gpu::TextureFormat;
namespace testing = gpu::testing;

// Fixture for the TEST_F cases: a hidden 64 × 48 OpenGL window and a Hal made for it, rebuilt for
// every test and torn down in reverse.
class WindowTest : public ::testing::Test {
protected:
  // After the Hal is made, SetUp also calls take_device_lost and discards the result, so each test
  // starts with that flag already taken.
  void SetUp() override {
    // SDL's offscreen driver is picked only when neither an X11 nor a Wayland display is set;
    // setenv's last argument 0 keeps any SDL_VIDEODRIVER already in the environment.
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
      setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // The 64 × 48 size is what the surface tests expect back from configuration(), and
    // draw_and_present's 8 × 6 source maps onto it at exactly 8 × 8 pixels per texel.
    window = Window(SDL_CreateWindow("tavok", 0, 0, 64, 48, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN),
                    SDL_DestroyWindow);
    ASSERT_TRUE(window) << SDL_GetError();
    // A failed ASSERT here returns from SetUp, and gtest then skips the test body.
    auto made = Hal::new_con_display(window);
    ASSERT_TRUE(made) << made.error().display();
    hal = *made;
    (void)take_device_lost();
  }
  // Reverse of SetUp: the Hal's GPU objects go first, then the window they were made for, and only
  // then the SDL video subsystem.
  void TearDown() override {
    hal = {};
    window.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Fills the frame's target from an 8 × 6 source whose top-left texel is red and the rest
  // blue (so the red block is the target's top-left 8 × 8 pixels), and presents it.
  void draw_and_present(WindowSurface& ws, Frame frame) {
    // CopyDst lets write_texture fill this texture and TextureBinding lets the blitter sample it.
    auto source =
        hal.device.create_texture({"fuente",
                                   {8, 6, 1},
                                   1,
                                   1,
                                   gpu::TextureDimension::D2,
                                   F::Rgba8Unorm,
                                   gpu::TextureUsage::TextureBinding | gpu::TextureUsage::CopyDst});
    // 8 × 6 texels × 4 bytes = 192 bytes in RGBA order. Only the first texel (i == 0) sets channel
    // 0, red; every other texel sets channel 2, blue; all get alpha 255 and the rest stay 0 from
    // the vector's zero fill.
    std::vector<std::uint8_t> texels(8 * 6 * 4);
    for (std::size_t i = 0; i < texels.size(); i += 4) {
      texels[i + (i == 0 ? 0 : 2)] = 255;
      texels[i + 3] = 255;
    }
    // The layout is offset 0, 32 bytes per row (8 texels × 4) and 6 rows per image, matching the 8
    // × 6 × 1 extent and the tightly packed vector.
    hal.queue.write_texture({&source}, std::as_bytes(std::span(texels)), {0, 32, 6}, {8, 6, 1});
    // Made for Rgba8Unorm because the surface's target texture has that format, not the
    // swapchain's Bgra8Unorm (see AcquireDrawPresentShowsTheFrame).
    gpu::TextureBlitter blitter(hal.device, F::Rgba8Unorm);
    auto encoder = hal.device.create_command_encoder();
    auto view = source.create_view();
    // Stretches the source over the whole target: 64 / 8 = 8 and 48 / 6 = 8, so texel (0, 0)
    // becomes the top-left 8 × 8 block. The copy is submitted before present takes the frame.
    blitter.copy(hal.device, encoder, view, frame.target_view);
    hal.queue.submit(encoder.finish());
    ws.present(std::move(frame), hal);
  }

  // Declared before hal, but TearDown resets hal first explicitly rather than relying on member
  // destruction order.
  Window window;
  Hal hal;
};

// With TAVOK_COLOR unset, formato_de_swapchain prefers Bgra8Unorm, otherwise takes what is
// offered, returns nullopt for an empty list, and prints nothing; under a set variable each
// outcome is reported with the given label in brackets.
TEST(ColorChain, FormatChoiceAndReports) {
  const std::vector<F> both = {F::Bgra8Unorm, F::Rgba8Unorm};
  {
    Environment env("TAVOK_COLOR", nullptr);
    OutputCapture output;
    EXPECT_EQ(formato_de_swapchain(both, "ventana"), F::Bgra8Unorm);
    EXPECT_EQ(formato_de_swapchain({F::Rgba8UnormSrgb}, "ventana"), F::Rgba8UnormSrgb);
    EXPECT_EQ(formato_de_swapchain({}, "ventana"), std::nullopt);
    EXPECT_EQ(output.text(), "");
  }
  {
    // float16 wants Rgba16Float; without it the degraded choice is the unset default Bgra8Unorm,
    // and the notice lists both the wanted and the offered formats.
    Environment env("TAVOK_COLOR", "hdr");
    OutputCapture output;
    EXPECT_EQ(formato_de_swapchain(both, "ventana"), F::Bgra8Unorm);
    EXPECT_EQ(output.text(),
              "tavok-hal[ventana]: TAVOK_COLOR=float16 DEGRADADO a Bgra8Unorm: la surface no "
              "ofrece ninguno de [Rgba16Float]; ofrece [Bgra8Unorm, Rgba8Unorm]\n");
  }
  {
    // The value is trimmed before matching; Rgb10a2Unorm wins over Rgba8Unorm although it is
    // listed second.
    Environment env("TAVOK_COLOR", " 10 ");
    OutputCapture output;
    EXPECT_EQ(formato_de_swapchain({F::Rgba8Unorm, F::Rgb10a2Unorm}, "layer"), F::Rgb10a2Unorm);
    EXPECT_EQ(formato_de_swapchain({}, "layer"), std::nullopt);
    EXPECT_EQ(output.text(),
              "tavok-hal[layer]: TAVOK_COLOR=rgb10 concedido: Rgb10a2Unorm\n"
              "tavok-hal[layer]: TAVOK_COLOR=rgb10: la surface no ofrece ningún formato\n");
  }
  {
    // An unrecognised value is reported once, lowercased and without a label, then treated as
    // srgb8, which reports its own grant.
    Environment env("TAVOK_COLOR", "Doce");
    OutputCapture output;
    EXPECT_EQ(formato_de_swapchain({F::Rgba8Unorm}, "ventana"), F::Rgba8Unorm);
    EXPECT_EQ(output.text(), "tavok-hal: TAVOK_COLOR=«doce» no reconocido; uso srgb8\n"
                              "tavok-hal[ventana]: TAVOK_COLOR=srgb8 concedido: Rgba8Unorm\n");
  }
  // elegir_formato takes the target directly: Rgb10 skips an earlier Rgba16Float, Float16 settles
  // for Rgb10a2Unorm when no float format is offered, and Srgb8 does not accept Rgba16Float.
  EXPECT_EQ(elegir_formato({F::Rgba16Float, F::Rgb10a2Unorm}, ColorTarget::Rgb10), F::Rgb10a2Unorm);
  EXPECT_EQ(elegir_formato({F::Rgb10a2Unorm}, ColorTarget::Float16), F::Rgb10a2Unorm);
  EXPECT_EQ(elegir_formato({F::Rgba16Float}, ColorTarget::Srgb8), std::nullopt);
}

// Unset or unrecognised ("turbo") gives Mailbox when listed, else Fifo; a recognised request is
// used only when listed and otherwise falls back the same way. Values are trimmed and case-folded;
// "NoVsync" names Immediate and "vsync" forces Fifo over a listed Mailbox.
TEST(PresentMode, FromTheEnvironmentWhenListed) {
  using P = gpu::PresentMode;
  struct Case {
    const char* value;
    std::vector<P> list;
    P expected;
  };
  const Case cases[] = {
      {nullptr, {P::Fifo, P::Mailbox}, P::Mailbox},
      {nullptr, {P::Fifo, P::Immediate}, P::Fifo},
      {"immediate", {P::Fifo, P::Mailbox}, P::Mailbox},
      {"immediate", {P::Fifo}, P::Fifo},
      {" NoVsync", {P::Fifo, P::Immediate}, P::Immediate},
      {"fifo_relaxed", {P::Fifo, P::FifoRelaxed}, P::FifoRelaxed},
      {"vsync", {P::Mailbox, P::Fifo}, P::Fifo},
      {"turbo", {P::Mailbox, P::Fifo}, P::Mailbox},
  };
  // Environment sets the variable, or clears it for nullptr, for one iteration; the streamed
  // value, "-" when unset, names the failing row.
  for (const auto& test_case : cases) {
    Environment env("TAVOK_PRESENT_MODE", test_case.value);
    EXPECT_EQ(choose_present_mode(test_case.list), test_case.expected) << (test_case.value ? test_case.value : "-");
  }
}

// display() is the user-facing text, with Other appending its detail; debug() gives the kind's
// name alone.
TEST(SurfaceErrorText, DisplayAndDebug) {
  EXPECT_EQ((SurfaceError{SurfaceError::Kind::Occluded, {}}).display(),
            "ventana tapada (no es falla: saltear el cuadro)");
  EXPECT_EQ((SurfaceError{SurfaceError::Kind::DeviceLost, {}}).display(),
            "device lost (full GPU-stack rebuild required)");
  EXPECT_EQ((SurfaceError{SurfaceError::Kind::Other, "Validation"}).display(),
            "surface error: Validation");
  EXPECT_EQ((SurfaceError{SurfaceError::Kind::Timeout, {}}).debug(), "Timeout");
}

// The swapchain is Bgra8Unorm at the window's 64 × 48, while frames are drawn into an Rgba8Unorm
// target; capture_presents makes each present readable afterwards through last_presented.
TEST_F(WindowTest, AcquireDrawPresentShowsTheFrame) {
  auto ws = WindowSurface::create(hal, window);
  ASSERT_TRUE(ws) << ws.error().display();
  EXPECT_EQ(ws->configuration().width, 64u);
  EXPECT_EQ(ws->configuration().height, 48u);
  EXPECT_EQ(ws->configuration().format, F::Bgra8Unorm);
  EXPECT_EQ(test_hooks::target_texture(*ws).format(), F::Rgba8Unorm);
  EXPECT_EQ(test_hooks::overlay_texture(*ws).width(), 64u);
  testing::capture_presents(*test_hooks::platform_surface(*ws), true);
  auto frame = ws->acquire();
  ASSERT_TRUE(frame) << frame.error().debug();
  EXPECT_EQ(frame->width, 64u);
  draw_and_present(*ws, std::move(*frame));
  auto shown = testing::last_presented(*test_hooks::platform_surface(*ws));
  ASSERT_TRUE(shown);
  // at(x, y) is column then row: (7, 7) is the red block's last pixel, (8, 7) and (0, 8) the first
  // outside it, and (63, 47) the far corner, blue with no red.
  EXPECT_EQ(shown->at(0, 0)[0], 255); // the red block, top-left
  EXPECT_EQ(shown->at(7, 7)[0], 255);
  EXPECT_EQ(shown->at(8, 7)[2], 255); // blue beside and below it
  EXPECT_EQ(shown->at(0, 8)[2], 255);
  EXPECT_EQ(shown->at(63, 47)[2], 255);
  EXPECT_EQ(shown->at(63, 47)[0], 0);
}

// The swap interval is read after a present: immediate gives 0, fifo gives 1. Each pass makes a
// new surface on the same window under its own TAVOK_PRESENT_MODE.
TEST_F(WindowTest, PresentModeFromTheEnvironmentSetsTheSwapInterval) {
  for (auto [value, interval] : {std::pair{"immediate", 0}, {"fifo", 1}}) {
    Environment env("TAVOK_PRESENT_MODE", value);
    auto ws = WindowSurface::create(hal, window);
    ASSERT_TRUE(ws);
    auto frame = ws->acquire();
    ASSERT_TRUE(frame);
    ws->present(std::move(*frame), hal);
    EXPECT_EQ(testing::swap_interval(*test_hooks::platform_surface(*ws)), interval) << value;
  }
}

TEST_F(WindowTest, ResizeRules) {
  auto ws = WindowSurface::create(hal, window);
  ASSERT_TRUE(ws);
  const auto before = test_hooks::target_texture(*ws);
  ws->resize(64, 48); // the same size: nothing at all
  EXPECT_EQ(test_hooks::target_texture(*ws).m_impl, before.m_impl);

  // A zero size is clamped to 1 × 1 in the configuration, the target texture and the platform
  // surface alike.
  ws->resize(0, 0);
  EXPECT_EQ(ws->configuration().width, 1u);
  EXPECT_EQ(ws->configuration().height, 1u);
  EXPECT_EQ(test_hooks::target_texture(*ws).width(), 1u);
  EXPECT_EQ(testing::current_configuration(*test_hooks::platform_surface(*ws))->width, 1u);

  ws->resize(100, 70);
  EXPECT_EQ(test_hooks::target_texture(*ws).width(), 100u);
  EXPECT_EQ(test_hooks::overlay_texture(*ws).height(), 70u);

  // Beyond what textures can be: the old size stays, with a notice.
  OutputCapture output;
  // 1 << 20 = 1048576 is past what a texture can be, so creation fails; the notice gives the size,
  // the reason and the kept 100x70, and nothing changes.
  ws->resize(1u << 20, 70);
  const auto text = output.text();
  // rfind at position 0 is a prefix check; the reason inside the parentheses comes from the GPU
  // layer and is not matched.
  EXPECT_EQ(text.rfind("tavok-hal: no se pudo crear la textura intermedia 1048576x70 (", 0), 0u)
      << text;
  EXPECT_NE(text.find("); me quedo en 100x70\n"), std::string::npos) << text;
  EXPECT_EQ(ws->configuration().width, 100u);
  EXPECT_EQ(test_hooks::target_texture(*ws).width(), 100u);
}

// A single Outdated is handled inside acquire by reconfiguring and trying again, with no output
// and a valid frame.
TEST_F(WindowTest, OutdatedThenRepairedByReconfigureIsSilent) {
  auto ws = WindowSurface::create(hal, window);
  ASSERT_TRUE(ws);
  testing::queue_surface_statuses(*test_hooks::platform_surface(*ws),
                                  {gpu::SurfaceStatus::Outdated});
  OutputCapture output;
  auto frame = ws->acquire();
  EXPECT_TRUE(frame);
  EXPECT_EQ(output.text(), "");
}

// A second Outdated right after that reconfigure is not retried again: acquire reports DeviceLost.
TEST_F(WindowTest, OutdatedTwiceIsDeviceLost) {
  auto ws = WindowSurface::create(hal, window);
  ASSERT_TRUE(ws);
  testing::queue_surface_statuses(*test_hooks::platform_surface(*ws),
                                  {gpu::SurfaceStatus::Outdated, gpu::SurfaceStatus::Outdated});
  auto frame = ws->acquire();
  ASSERT_FALSE(frame);
  EXPECT_EQ(frame.error().kind, SurfaceError::Kind::DeviceLost);
}

// Queued statuses are consumed one per acquire in order: Timeout and Occluded map to their kinds,
// Validation to Other carrying its name, and Suboptimal still yields a frame.
TEST_F(WindowTest, OtherStatusesMapToTheirErrors) {
  auto ws = WindowSurface::create(hal, window);
  ASSERT_TRUE(ws);
  testing::queue_surface_statuses(*test_hooks::platform_surface(*ws),
                                  {gpu::SurfaceStatus::Timeout, gpu::SurfaceStatus::Occluded,
                                   gpu::SurfaceStatus::Validation, gpu::SurfaceStatus::Suboptimal});
  EXPECT_EQ(ws->acquire().error().kind, SurfaceError::Kind::Timeout);
  EXPECT_EQ(ws->acquire().error().kind, SurfaceError::Kind::Occluded);
  EXPECT_EQ(ws->acquire().error(), (SurfaceError{SurfaceError::Kind::Other, "Validation"}));
  EXPECT_TRUE(ws->acquire().has_value());
}

// Lost plus one failed configure makes acquire create a new platform surface (a different m_impl)
// and return a frame from it, reporting the failed reconfigure once; the final present exercises
// the recreated surface.
TEST_F(WindowTest, LostWithFailingReconfigureIsRecreated) {
  auto ws = WindowSurface::create(hal, window);
  ASSERT_TRUE(ws);
  const auto old_surface = test_hooks::platform_surface(*ws)->m_impl;
  testing::queue_surface_statuses(*test_hooks::platform_surface(*ws), {gpu::SurfaceStatus::Lost});
  testing::fail_next_configures(*test_hooks::platform_surface(*ws), 1, "sin swapchain");
  OutputCapture output;
  auto frame = ws->acquire();
  ASSERT_TRUE(frame) << frame.error().debug();
  EXPECT_EQ(output.text(),
            "tavok-hal: WindowSurface RECREADA tras Lost (reconfigure falló: surface configure: "
            "sin swapchain)\n");
  EXPECT_NE(test_hooks::platform_surface(*ws)->m_impl, old_surface);
  ws->present(std::move(*frame), hal);
}

// With Outdated, a failing configure and a failing surface creation, acquire gives up with
// DeviceLost, prints both causes on one line and drops the platform surface.
TEST_F(WindowTest, LostWithFailingReconfigureAndRecreateIsDeviceLost) {
  auto ws = WindowSurface::create(hal, window);
  ASSERT_TRUE(ws);
  testing::queue_surface_statuses(*test_hooks::platform_surface(*ws),
                                  {gpu::SurfaceStatus::Outdated});
  testing::fail_next_configures(*test_hooks::platform_surface(*ws), 1, "e1");
  testing::fail_next_surface_creations(hal.instance, 1, "sin ventana");
  OutputCapture output;
  auto frame = ws->acquire();
  ASSERT_FALSE(frame);
  EXPECT_EQ(frame.error().kind, SurfaceError::Kind::DeviceLost);
  EXPECT_EQ(output.text(),
            "tavok-hal: reconfigurar tras Outdated falló (surface configure: e1); recrear también "
            "falló (create_surface: sin ventana) → DeviceLost\n");
  EXPECT_FALSE(test_hooks::platform_surface(*ws).has_value());
  // Without a platform surface it is only to be replaced; using it does no harm.
  ws->resize(10, 10);
  EXPECT_FALSE(ws->acquire().has_value());
}

// An empty capabilities override leaves the surface with no formats, so from_surface refuses it as
// CreateSurface; the text is matched by prefix and suffix because the adapter name sits between
// them.
TEST_F(WindowTest, SurfaceWithoutFormatsIsRefused) {
  auto surface = hal.instance.create_surface(gpu::SdlWindowHandle{window.get()});
  ASSERT_TRUE(surface);
  testing::override_capabilities(*surface, {});
  auto ws = WindowSurface::from_surface(hal, window, *surface);
  ASSERT_FALSE(ws);
  EXPECT_EQ(ws.error().kind, HalError::Kind::CreateSurface);
  EXPECT_EQ(ws.error().text.rfind("la superficie no expone formatos (adapter Gl/", 0), 0u)
      << ws.error().text;
  EXPECT_NE(ws.error().text.find("): el compositor no la soporta por Gl WSI"), std::string::npos);
}

// The whole hand-over: the GPU layer reports a loss, one present is skipped, every later
// acquisition fails until the runtime rebuilds context and surface, which then present.
TEST_F(WindowTest, DeviceLossHandOverAndRebuild) {
  auto ws = WindowSurface::create(hal, window);
  ASSERT_TRUE(ws);
  testing::capture_presents(*test_hooks::platform_surface(*ws), true);
  auto frame = ws->acquire();
  ASSERT_TRUE(frame);
  {
    OutputCapture output;
    // lose_device marks the device lost with a reason and check_reset_status reports it; the next
    // present prints the loss, skips presenting and leaves DeviceLost pending.
    testing::lose_device(hal.device, "GPU reiniciada");
    EXPECT_TRUE(testing::check_reset_status(hal.device));
    ws->present(std::move(*frame), hal);
    EXPECT_EQ(
        output.text(),
        "tavok-hal: DEVICE PERDIDO (Unknown): GPU reiniciada\n"
        "tavok-hal: device perdido — no presento este frame; DeviceLost en el próximo acquire\n");
  }
  // Nothing reached the platform surface, and the pending loss makes each following acquire fail
  // with DeviceLost, three in a row here.
  EXPECT_EQ(testing::present_count(*test_hooks::platform_surface(*ws)), 0);
  EXPECT_TRUE(test_hooks::lost_pending(*ws));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(ws->acquire().error().kind, SurfaceError::Kind::DeviceLost);

  // The old surface is released with soltar_vk_surface before recreate_for_window builds a new Hal
  // and WindowSurface pair for the same window.
  ws->soltar_vk_surface();
  auto rebuilt = Hal::recreate_for_window(window);
  ASSERT_TRUE(rebuilt) << rebuilt.error().debug();
  auto& [new_hal, fresh] = *rebuilt;
  { auto released = std::move(*ws); }
  hal = new_hal;
  EXPECT_FALSE(hal.device.is_lost());
  // The rebuilt pair presents normally: one present, red at (2, 2) inside the top-left block and
  // blue at (40, 40).
  testing::capture_presents(*test_hooks::platform_surface(fresh), true);
  auto other = fresh.acquire();
  ASSERT_TRUE(other) << other.error().debug();
  draw_and_present(fresh, std::move(*other));
  EXPECT_EQ(testing::present_count(*test_hooks::platform_surface(fresh)), 1);
  auto shown = testing::last_presented(*test_hooks::platform_surface(fresh));
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->at(2, 2)[0], 255);
  EXPECT_EQ(shown->at(40, 40)[2], 255);
}

// recreate_for_window reads TAVOK_GPU_BACKEND again; asking for vulkan here finds no adapter, so
// the rebuild fails with NoAdapter, and OutputCapture keeps any notice out of the log.
TEST_F(WindowTest, RebuildHonoursTheBackendOverride) {
  Environment env("TAVOK_GPU_BACKEND", "vulkan");
  OutputCapture output;
  auto rebuilt = Hal::recreate_for_window(window);
  ASSERT_FALSE(rebuilt);
  EXPECT_EQ(rebuilt.error().kind, HalError::Kind::NoAdapter);
}

} // namespace
} // namespace tavok_hal
