// 3D renderer: the simulator's 240 × 48 × 240 terrain in the brick atlas, synced after every
// column changed, and ray-marched frames from the simulator's start camera with its look (fog,
// sun shadows, ambient occlusion, 63 agent boxes). Each iteration waits for the GPU. With
// 3d/*.cpp: the simulator's event-loop work per clock tick in 2D and in 3D.
#include <tavok_3d/voxel_renderer.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <optional>

#include "offscreen_gpu.h"

namespace {

namespace gpu = platform::gpu;
using namespace tavok_3d;

// Rolling terrain 2..30 voxels high, coloured by height, shifted by `phase`.
void terrain(voxel::VoxelGrid& grid, float phase) {
  const auto [w, h, d] = grid.dims();
  for (std::uint32_t z = 0; z < d; ++z)
    for (std::uint32_t x = 0; x < w; ++x) {
      const float m = 0.5f + 0.25f * std::sin(0.05f * static_cast<float>(x) + phase) +
                      0.25f * std::cos(0.037f * static_cast<float>(z) - phase);
      const auto top = static_cast<std::uint32_t>(2 + m * 28);
      const auto c = static_cast<std::uint8_t>(60 + 6 * top);
      for (std::uint32_t y = 0; y < h; ++y) {
        if (y < top)
          grid.set(x, y, z, {c, static_cast<std::uint8_t>(200 - 3 * top), 90});
        else
          grid.clear(x, y, z);
      }
    }
}

std::vector<voxel_renderer::Entity3d> agent_boxes() {
  std::vector<voxel_renderer::Entity3d> boxes;
  for (int i = 0; i < 63; ++i)
    boxes.push_back(
        {{static_cast<float>(10 + (i * 37) % 220), 32, static_cast<float>(10 + (i * 53) % 220)},
         {0.6f, 1.2f, 0.6f},
         {230, 200, 80}});
  return boxes;
}

void simulator_look(voxel_renderer::VoxelLook& look) {
  look.fog_density = 0.004f;
  look.sky_zenith = {44, 62, 104};
  look.sky_horizon = {150, 168, 196};
  look.sun_dir = {0.45058614f, 0.8210681f, 0.35045588f};
}

void upload_240(benchmark::State& state) {
  const auto* h = offscreen::hal();
  if (!h)
    return state.SkipWithError("no GL 4.5 device");
  const tavok_hal::Hal& g = *h;
  voxel::VoxelGrid grid({240, 48, 240});
  terrain(grid, 0);
  for (auto _ : state) {
    voxel_renderer::VoxelRenderer r(g.device, g.queue, gpu::TextureFormat::Rgba8Unorm, grid);
    g.queue.submit(std::span<const gpu::CommandBuffer>{});
    g.device.poll_wait();
  }
}
BENCHMARK(upload_240)->Name("voxel/upload_240")->Unit(benchmark::kMillisecond);

// Every column changes height, so the whole grid is dirty and every occupied brick is re-sent.
void sync_240(benchmark::State& state) {
  const auto* h = offscreen::hal();
  if (!h)
    return state.SkipWithError("no GL 4.5 device");
  const tavok_hal::Hal& g = *h;
  voxel::VoxelGrid grid({240, 48, 240});
  terrain(grid, 0);
  grid.take_dirty();
  voxel_renderer::VoxelRenderer r(g.device, g.queue, gpu::TextureFormat::Rgba8Unorm, grid);
  float phase = 0;
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    phase += 0.3f;
    terrain(grid, phase);
    state.ResumeTiming();
    bytes += r.sync(g.queue, grid);
    g.queue.submit(std::span<const gpu::CommandBuffer>{});
    g.device.poll_wait();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(sync_240)->Name("voxel/sync_240")->Unit(benchmark::kMillisecond);

void frame(benchmark::State& state, std::uint32_t width, std::uint32_t height) {
  const auto* h = offscreen::hal();
  if (!h)
    return state.SkipWithError("no GL 4.5 device");
  const tavok_hal::Hal& g = *h;
  voxel::VoxelGrid grid({240, 48, 240});
  terrain(grid, 0);
  voxel_renderer::VoxelRenderer r(g.device, g.queue, gpu::TextureFormat::Rgba8Unorm, grid);
  simulator_look(r.look);
  r.entities = agent_boxes();
  const gpu::Texture target = offscreen::target(g.device, width, height);
  const gpu::TextureView view = target.create_view();
  const auto cam = camera::Camera3d::orbit({0, 0, 0}, 0.6981317f, 0.5585054f, 336.0f);
  const auto draw = [&] {
    auto encoder = g.device.create_command_encoder();
    r.render(g.device, g.queue, encoder, view, width, height, cam);
    g.queue.submit(encoder.finish());
    g.device.poll_wait();
  };
  draw(); // the first frame compiles the program
  for (auto _ : state)
    draw();
}
BENCHMARK_CAPTURE(frame, 1120, 1120, 720)->Name("voxel/frame_1120")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frame, 560, 560, 360)->Name("voxel/frame_560")->Unit(benchmark::kMillisecond);

} // namespace

// The first frame after a feature is switched on against a steady frame with it on, at
// 560 × 360. Each iteration of the first-frame benchmark starts from a fresh renderer whose
// plain program is built, has it warm the feature's set on the device's compile thread and
// waits for that, as a host that warms ahead does; the goal is first ≤ 2 × steady. A software
// rasteriser builds a program's code per context, at its first draw: the compile thread's
// warm-up draw reaches the frame's context through Mesa's shader disk cache, so the process
// runs on a private, empty cache of its own (MESA_SHADER_CACHE_DIR, unless given) and must not
// run with MESA_SHADER_CACHE_DISABLE.
const bool kPrivateShaderCache = [] {
  if (std::getenv("MESA_SHADER_CACHE_DIR") != nullptr)
    return false;
  std::string dir = (std::filesystem::temp_directory_path() / "bench-3d-cache.XXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr)
    return false;
  ::setenv("MESA_SHADER_CACHE_DIR", dir.c_str(), 1);
  return true;
}();

namespace switched {

enum class Feature { Bevel, Lights, Night, GodRays, Creatures, Detail };

void turn_on(voxel_renderer::VoxelRenderer& r, Feature f) {
  switch (f) {
  case Feature::Bevel:
    r.look.bevel = 0.6f;
    break;
  case Feature::Lights:
    r.lights = {{{120, 40, 120}, {2, 1.6f, 1.2f}, 60, 0}};
    break;
  case Feature::Night:
    r.look.night = 0.8f;
    r.look.stars = 0.5f;
    break;
  case Feature::GodRays:
    r.look.god_rays = 0.6f;
    break;
  case Feature::Creatures: {
    ser::SdfSer s;
    s.pos = {120, 34, 120};
    s.prims = {{{0, 0, 0}, 4, {0, 0, 0}, 0, {0.8f, 0.5f, 0.4f}, 0, ser::PrimKind::Sphere}};
    r.sers = {s};
    break;
  }
  case Feature::Detail:
    break; // the grid carries authored detail
  }
}

enum class Start { Warmed, Steady };

void frame_with(benchmark::State& state, Feature f, Start start) {
  const auto* h = offscreen::hal();
  if (!h)
    return state.SkipWithError("no GL 4.5 device");
  const tavok_hal::Hal& g = *h;
  voxel::VoxelGrid grid({240, 48, 240});
  if (f == Feature::Detail)
    grid.set_detail_brush(0.8f, 0.4f);
  terrain(grid, 0);
  const gpu::Texture target = offscreen::target(g.device, 560, 360);
  const gpu::TextureView view = target.create_view();
  const auto cam = camera::Camera3d::orbit({0, 0, 0}, 0.6981317f, 0.5585054f, 336.0f);
  std::optional<voxel_renderer::VoxelRenderer> r;
  const auto draw = [&] {
    auto encoder = g.device.create_command_encoder();
    r->render(g.device, g.queue, encoder, view, 560, 360, cam);
    g.queue.submit(encoder.finish());
    g.device.poll_wait();
  };
  const auto fresh = [&] {
    voxel::VoxelGrid plain = grid;
    if (f == Feature::Detail)
      plain = voxel::VoxelGrid({240, 48, 240}); // detail arrives with the next sync
    r.emplace(g.device, g.queue, gpu::TextureFormat::Rgba8Unorm, plain);
    simulator_look(r->look);
    r->entities = agent_boxes();
    draw(); // the plain program
    if (f == Feature::Detail) {
      voxel::VoxelGrid detailed = grid;
      detailed.set(0, 0, 0, {1, 1, 1}); // a dirty box over the whole terrain
      detailed.set(239, 47, 239, {1, 1, 1});
      r->sync(g.queue, detailed);
    }
    turn_on(*r, f);
    if (start == Start::Warmed) {
      r->warm(std::array{r->features_in_use()});
      r->warm_wait()();
      if (!r->warmed())
        state.SkipWithError("the program is not ready after its wait");
    }
  };
  if (start != Start::Steady) {
    for (auto _ : state) {
      state.PauseTiming();
      fresh();
      state.ResumeTiming();
      draw();
    }
    return;
  }
  fresh();
  draw();
  for (auto _ : state)
    draw();
}

#define SWITCHED(name, feature)                                                                  \
  BENCHMARK_CAPTURE(frame_with, name##_first, Feature::feature, Start::Warmed)                     \
      ->Name("voxel/first_frame/" #name)                                                         \
      ->Unit(benchmark::kMillisecond)                                                            \
      ->Iterations(3);                                                                           \
  BENCHMARK_CAPTURE(frame_with, name##_steady, Feature::feature, Start::Steady)                    \
      ->Name("voxel/steady_frame/" #name)                                                        \
      ->Unit(benchmark::kMillisecond)

SWITCHED(bevel, Bevel);
SWITCHED(lights, Lights);
SWITCHED(night, Night);
SWITCHED(god_rays, GodRays);
SWITCHED(creatures, Creatures);
SWITCHED(detail, Detail);

} // namespace switched

OFFSCREEN_BENCHMARK_MAIN()
