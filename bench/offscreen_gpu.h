// The GPU context the benchmarks draw into: the toolkit's own bring-up on SDL's offscreen video
// driver, so a benchmark measures the device the program itself would get.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/gpu/gpu.h"
#include "tavok_hal/hal.h"

namespace offscreen {

// The context and what the benchmarks keep beside it, as a runtime keeps its device's batch
// pipelines: kept between benchmarks, and let go by release() before main returns, since a
// device torn down by the process's exit would race the driver's own teardown.
struct Context {
  tavok_hal::Hal hal;
  std::vector<std::shared_ptr<const void>> kept;
};

inline std::optional<std::unique_ptr<Context>>& context_slot() {
  static std::optional<std::unique_ptr<Context>> slot; // empty until first asked for
  return slot;
}

// Brought up once per process on first use; null when no GPU context could be made.
inline const tavok_hal::Hal* hal() {
  auto& slot = context_slot();
  if (!slot) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto made = tavok_hal::Hal::new_generico(
        [](platform::gpu::Backends b) { return tavok_hal::instancia(b); });
    slot = made ? std::make_unique<Context>(Context{*made, {}}) : nullptr;
  }
  return *slot ? &(*slot)->hal : nullptr;
}

// Kept with the context until release().
inline void keep(std::shared_ptr<const void> object) {
  auto& slot = context_slot();
  if (!slot || !*slot)
    return;
  auto& kept = (*slot)->kept;
  if (std::ranges::find(kept, object) == kept.end())
    kept.push_back(std::move(object));
}

inline void release() {
  if (auto& slot = context_slot(); slot && *slot)
    slot->reset();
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

// The main of a benchmark that draws with the offscreen context: Google Benchmark's own, then
// the context let go.
#define OFFSCREEN_BENCHMARK_MAIN()                                                                 \
  int main(int argc, char** argv) {                                                                \
    benchmark::Initialize(&argc, argv);                                                            \
    if (benchmark::ReportUnrecognizedArguments(argc, argv))                                        \
      return 1;                                                                                    \
    benchmark::RunSpecifiedBenchmarks();                                                           \
    benchmark::Shutdown();                                                                         \
    offscreen::release();                                                                          \
    return 0;                                                                                      \
  }
