// GPU foundation: presenting an empty frame, a full-frame blur and the overlay composite, at
// the window's 1120 × 720. Each iteration waits for the GPU, so the times are of finished work.
#include "offscreen_gpu.h"

#include <tavok_hal/compositors.h>
#include <tavok_hal/surface.h>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace tavok_hal;
// Size of every target in this file, so each texture holds 1120 × 720 × 4 = 3,225,600 bytes of
// RGBA8.
constexpr std::uint32_t kWidth = 1120, kHeight = 720;

// Picks SDL's offscreen video driver only when neither DISPLAY nor WAYLAND_DISPLAY is set; the
// last setenv argument, 0, keeps any driver already chosen in the environment.
void prefer_offscreen_video() {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
  }
}

// Makes a window-sized RGBA8 texture that can be sampled, rendered to and copied into, and fills
// it with a byte ramp so that the blur and composite work on pixels that are not uniform.
gpu::Texture frame_texture(const Hal& hal) {
  auto t = hal.device.create_texture({"bench-frame",
                                      {kWidth, kHeight, 1},
                                      1,
                                      1,
                                      gpu::TextureDimension::D2,
                                      gpu::TextureFormat::Rgba8Unorm,
                                      gpu::TextureUsage::TextureBinding |
                                          gpu::TextureUsage::RenderAttachment |
                                          gpu::TextureUsage::CopyDst});
  std::vector<std::uint8_t> pixels(std::size_t{kWidth} * kHeight * 4);
  // Byte i gets i × 7 cut to 8 bits, e.g. byte 40 gets 280 mod 256 = 24.
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<std::uint8_t>(i * 7);
  // The row pitch is kWidth × 4 bytes over kHeight rows, which matches the tight packing of the
  // vector above.
  hal.queue.write_texture({&t}, std::as_bytes(std::span(pixels)), {0, kWidth * 4, kHeight},
                          {kWidth, kHeight, 1});
  return t;
}

// Times acquiring and presenting a frame with nothing drawn into it.
void present_empty(benchmark::State& state) {
  prefer_offscreen_video();
  // The last argument, 1, overwrites any value already set, and the variable is set before the
  // surface is created below.
  setenv("TAVOK_PRESENT_MODE", "immediate", 1);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  {
    // The enclosing block ends before SDL_QuitSubSystem, so the hidden window, the Hal and the
    // surface are destroyed while video is still initialised.
    Window window(
        SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN),
        SDL_DestroyWindow);
    auto hal = Hal::new_con_display(window);
    // A failed Hal carries its error into the same expected, so the one check below covers both
    // failures.
    auto surface = hal ? WindowSurface::create(*hal, window) : std::unexpected(hal.error());
    if (!surface) {
      state.SkipWithError(surface.error().display().c_str());
      return;
    }
    for (auto _ : state) {
      auto frame = surface->acquire();
      // A failed acquire ends the timed loop and reports the benchmark as errored.
      if (!frame) {
        state.SkipWithError(frame.error().display().c_str());
        break;
      }
      surface->present(std::move(*frame), *hal);
      hal->device.poll_wait();
    }
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(present_empty)->Name("gpu/present_empty")->Unit(benchmark::kMillisecond);

void blur_full_s20(benchmark::State& state) {
  const auto* context = offscreen::hal();
  if (!context)
    return state.SkipWithError("no GPU context");
  const Hal& hal = *context;
  auto blur = BlurCompositor::create(hal.device);
  auto target = frame_texture(hal);
  auto target_view = target.create_view();
  // An empty submission before timing starts sends the queued pixel upload from frame_texture
  // outside the loop.
  hal.queue.submit(std::span<const gpu::CommandBuffer>{});
  for (auto _ : state) {
    auto encoder = hal.device.create_command_encoder();
    // The region is the whole target, from origin 0,0 at kWidth × kHeight, and 20.0f is the value
    // the name's s20 refers to.
    blur.blur(hal.device, hal.queue, encoder, target_view, kWidth, kHeight, 0, 0, kWidth, kHeight, 20.0f);
    hal.queue.submit(encoder.finish());
    hal.device.poll_wait();
  }
}
BENCHMARK(blur_full_s20)->Name("gpu/blur_full_s20")->Unit(benchmark::kMillisecond);

void overlay_composite(benchmark::State& state) {
  const auto* context = offscreen::hal();
  if (!context)
    return state.SkipWithError("no GPU context");
  const Hal& hal = *context;
  auto overlay = OverlayCompositor::create(hal.device);
  auto target = frame_texture(hal);
  // A second ramp-filled texture serves as the source that is composited over the first.
  auto layers = frame_texture(hal);
  auto target_view = target.create_view();
  auto source_view = layers.create_view();
  hal.queue.submit(std::span<const gpu::CommandBuffer>{});
  for (auto _ : state) {
    auto encoder = hal.device.create_command_encoder();
    overlay.composite(hal.device, hal.queue, encoder, target_view, source_view);
    hal.queue.submit(encoder.finish());
    hal.device.poll_wait();
  }
}
BENCHMARK(overlay_composite)->Name("gpu/overlay_composite")->Unit(benchmark::kMillisecond);

} // namespace

// main comes from offscreen_gpu.h.
OFFSCREEN_BENCHMARK_MAIN()
