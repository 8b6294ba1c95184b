// World presentation benchmarks on the simulator's start-up world (seed 0xd0313107,
// 240 x 240 cells, 2500 agents, the default concepts), with texture, three terraces and a
// full ring of 24 trail frames:
//   plan/build_startup/<mode>   building the plan as the plan job does (builder + trails, into
//                               the storage of a plan no longer shown)
//   canvas/paint_startup/gpu    the default path: the GPU painter, flushed and waited for on
//                               the device, and the over painter's scene. The painter takes the
//                               adapter's path: on a software one it uploads the plan's
//                               picture (a new one every iteration, as every frame a tick
//                               brings) and composites it; else (or VELMORIN_MAP_RASTER=gpu) it
//                               draws the triangles
//   canvas/picture_startup      the plan job's picture of the canvas and its margin (into the
//                               pixels of a picture no longer shown)
//   canvas/paint_startup/emit   only the culled triangles going into the batch
//   canvas/paint_startup/vector the vector-only path, recorded and rasterised by Cairo
// The allocator runs with glibc's default settings, as in the program.
// The canvas fills a 1120 x 720 target. `start` paints the plan of the simulator's start
// settings (no texture, no terraces, no trails); `full` the textured, terraced plan with trails.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vector/cairo_rasterizer.h"
#include "tavok_text/typesetter.h"
#include "velmorin_canvas_tavok/painter.h"
#include "velmorin_canvas_tavok/picture.h"
#include "velmorin_fixture/startup_world.h"
#include "velmorin_render_plan/render_plan.h"

#include "offscreen_gpu.h"

namespace {

using namespace velmorin_render_plan;
using velmorin_core::World;

constexpr Rgba kTribeColors[3] = {
    {0.96f, 0.30f, 0.72f, 1}, {0.30f, 0.90f, 0.90f, 1}, {0.96f, 0.92f, 0.30f, 1}};

struct Startup {
  World world = velmorin_fixture::startup_world();
  velmorin_iso::IsoProjector projector = velmorin_iso::IsoProjector::make(3.0f, 0.55f);
  velmorin_iso::ZWeights weights{0.02f, -0.075f, 0.4f, 0.0f, 1.3f};
  std::vector<TrailFrame> trails;
  std::vector<std::uint8_t> tribes;

  Startup() {
    // 24 frames of slowly drifting agents, as after 24 ticks.
    for (int f = 0; f < 24; ++f) {
      TrailFrame frame;
      for (std::size_t i = 0; i < world.lemmings.size(); ++i)
        frame.emplace_back(world.lemmings.x[i] - 0.1f * float(24 - f),
                           world.lemmings.y[i] + 0.05f * float(24 - f));
      trails.push_back(std::move(frame));
    }
    for (std::size_t i = 0; i < world.lemmings.size(); ++i)
      tribes.push_back(std::uint8_t(i % 3));
  }

  PlanConfig config(RenderMode mode) const {
    PlanConfig c;
    c.mode = mode;
    c.texture = true;
    c.terrace_levels = 3;
    return c;
  }

  // What the simulator's plan job does: agents in tribe colours in the tribes mode, then
  // the trails.
  RenderPlan cook(const PlanConfig& c, RenderPlan storage = {}) const {
    const bool by_tribe = std::holds_alternative<render_mode::Tribes>(c.mode);
    RenderPlan plan = build_plan_inner(
        world, projector, weights, c,
        [&](std::size_t i) {
          return by_tribe && i < tribes.size() && tribes[i] < 3 ? kTribeColors[tribes[i]]
                                                                : c.agent_color;
        },
        std::move(storage));
    overlay_trails_con(plan, trails, c, projector);
    return plan;
  }
};

const Startup& startup() {
  static const Startup s;
  return s;
}

void BM_build_startup(benchmark::State& state, RenderMode mode) {
  const Startup& s = startup();
  const PlanConfig c = s.config(mode);
  std::size_t items = 0;
  // As in the program: the plan on show stays while the next is built, into the storage of
  // the one shown before it.
  PlanRecycler recycler;
  std::shared_ptr<const RenderPlan> shown;
  for (auto _ : state) {
    auto plan = recycler.share(s.cook(c, recycler.take()));
    items = plan->quads.size() + plan->polygons.size();
    benchmark::DoNotOptimize(plan);
    shown = std::move(plan);
  }
  state.counters["items"] = double(items);
}

BENCHMARK_CAPTURE(BM_build_startup, composite, RenderMode{render_mode::Composite{}})
    ->Name("plan/build_startup/composite")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_build_startup, heatmap, RenderMode{render_mode::Heatmap{RenderLayer::Oro}})
    ->Name("plan/build_startup/heatmap")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_build_startup, tribes, RenderMode{render_mode::Tribes{}})
    ->Name("plan/build_startup/tribes")
    ->Unit(benchmark::kMillisecond);

// ---- canvas ---------------------------------------------------------------------------

using velmorin_canvas_tavok::CanvasRect;

constexpr std::uint32_t kWidth = 1120, kHeight = 720;
constexpr CanvasRect kCanvas{0, 0, float(kWidth), float(kHeight)};

const RenderPlan& painted_plan(bool full) {
  static const RenderPlan start = [] {
    const Startup& s = startup();
    return build_plan(s.world, s.projector, s.weights, PlanConfig{});
  }();
  static const RenderPlan textured = startup().cook(startup().config(render_mode::Composite{}));
  return full ? textured : start;
}

tavok_text::Typesetter& typesetter() {
  static tavok_text::Typesetter ts;
  return ts;
}

void BM_paint_gpu(benchmark::State& state, bool full) {
  const auto* h = offscreen::hal();
  if (!h)
    return state.SkipWithError("no GPU context");
  offscreen::keep(velmorin_canvas_tavok::pipelines_for(h->device));
  const RenderPlan& plan = painted_plan(full);
  auto tex = offscreen::target(h->device, kWidth, kHeight);
  auto view = tex.create_view();
  platform::vector::Scene over;
  const auto shared = std::make_shared<const RenderPlan>(plan);
  // Two equal pictures in turn: each frame uploads the one it was given.
  const auto picture = velmorin_canvas_tavok::draw_pane_picture(plan, kCanvas, 0, 0);
  const std::shared_ptr<const velmorin_canvas_tavok::PlanPicture> pictures[2] = {
      std::make_shared<const velmorin_canvas_tavok::PlanPicture>(picture),
      std::make_shared<const velmorin_canvas_tavok::PlanPicture>(picture)};
  std::size_t frame = 0;
  for (auto _ : state) {
    auto enc = h->device.create_command_encoder();
    velmorin_canvas_tavok::paint_gpu_or_picture(shared, pictures[frame++ % 2], h->device, h->queue,
                                                enc, view, kCanvas, kWidth, kHeight, 0, 0);
    h->queue.submit(enc.finish());
    h->device.poll_wait();
    over.reset();
    velmorin_canvas_tavok::paint_over(plan, over, typesetter(), kCanvas, 0, 0);
  }
  state.counters["items"] = double(plan.quads.size() + plan.polygons.size());
}

void BM_picture(benchmark::State& state, bool full) {
  const RenderPlan& plan = painted_plan(full);
  const auto offset = velmorin_canvas_tavok::plan_offset(plan, kCanvas, 0, 0);
  const auto area = velmorin_canvas_tavok::picture_area(plan, offset, kCanvas);
  // As the plan job draws them: into the pixels of the picture shown before the last.
  Recycler<velmorin_canvas_tavok::PlanPicture> recycler;
  std::shared_ptr<const velmorin_canvas_tavok::PlanPicture> shown;
  for (auto _ : state) {
    auto picture =
        recycler.share(velmorin_canvas_tavok::draw_plan_picture(plan, offset, area, recycler.take()));
    benchmark::DoNotOptimize(picture->rgba.data());
    shown = std::move(picture);
  }
  state.counters["pixels"] = double(area.width) * area.height;
}

void BM_emit(benchmark::State& state, bool full) {
  const RenderPlan& plan = painted_plan(full);
  for (auto _ : state) {
    tavok_raster::gpu::GpuBatch batch(nullptr);
    velmorin_canvas_tavok::emit_geometry_tris(plan, kCanvas, batch, 0, 0);
    benchmark::DoNotOptimize(batch.triangles.data());
  }
}

void BM_paint_vector(benchmark::State& state, bool full) {
  const RenderPlan& plan = painted_plan(full);
  platform::vector::Scene scene;
  platform::vector::CairoRasterizer cairo;
  for (auto _ : state) {
    scene.reset();
    velmorin_canvas_tavok::paint_vector_full(plan, scene, typesetter(), kCanvas, 0, 0);
    auto image = cairo.render(scene, {kWidth, kHeight, {0, 0, 0, 1}});
    benchmark::DoNotOptimize(image);
  }
}

BENCHMARK_CAPTURE(BM_paint_gpu, start, false)
    ->Name("canvas/paint_startup/gpu/start")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_paint_gpu, full, true)
    ->Name("canvas/paint_startup/gpu/full")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_picture, start, false)
    ->Name("canvas/picture_startup/start")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_picture, full, true)
    ->Name("canvas/picture_startup/full")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_emit, start, false)
    ->Name("canvas/paint_startup/emit/start")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_emit, full, true)
    ->Name("canvas/paint_startup/emit/full")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_paint_vector, start, false)
    ->Name("canvas/paint_startup/vector/start")
    ->Unit(benchmark::kMillisecond);

} // namespace

OFFSCREEN_BENCHMARK_MAIN()
