// World presentation benchmarks on the simulator's start-up world (seed 0xd0313107,
// 240 x 240 cells, 2500 agents, the default concepts), with texture, three terraces and a
// full ring of 24 trail frames:
//   plan/build_startup/<mode>   building the plan as the plan job does (builder + trails)
//   canvas/paint_startup/...    painting that plan (see the canvas section)
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "../velmorin/velmorin-physics/tests/startup_world.h"
#include "velmorin_render_plan/render_plan.h"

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
  RenderPlan cook(const PlanConfig& c) const {
    const bool by_tribe = std::holds_alternative<render_mode::Tribes>(c.mode);
    RenderPlan plan = build_plan_inner(world, projector, weights, c, [&](std::size_t i) {
      return by_tribe && i < tribes.size() && tribes[i] < 3 ? kTribeColors[tribes[i]]
                                                            : c.agent_color;
    });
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
  for (auto _ : state) {
    RenderPlan plan = s.cook(c);
    items = plan.quads.size() + plan.polygons.size();
    benchmark::DoNotOptimize(plan);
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

} // namespace
