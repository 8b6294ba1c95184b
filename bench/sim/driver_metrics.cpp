// The simulation driver and the world metrics on the start-up world (240 x 240 cells,
// start-up parameters, default concept pack).
//
//   advance/startup      one Sim::advance with history 200 and trails 24, after 200 ticks
//                        have filled the rings (so every snapshot overwrites the oldest);
//                        no cluster refresh. The world keeps running from call to call.
//   advance/clusters     the same with a k-means refresh on every call (the upper bound of
//                        the tribe view's cost; the simulator refreshes every 30 ticks)
//   stats/2500           WorldStats::from_world of the start-up world
//   psi_metrics/2500     PsiMetrics::from_world of the start-up world (Moran radius 6)
//   psi_metrics/6000     the same on the start-up world generated with 6000 agents
//   kmeans/2500          kmeans_psi of the start-up world

#include <benchmark/benchmark.h>

#include "velmorin_core/worldgen.h"
#include "velmorin_fixture/startup_world.h"
#include "velmorin_core/metrics.h"
#include "velmorin_core/psi_metrics.h"
#include "velmorin_sim/sim.h"

namespace {

using velmorin_core::World;

World world_with(std::size_t agents) {
  return velmorin_core::worldgen::seed(velmorin_fixture::kStartupSeed,
                                       velmorin_fixture::kStartupSize, agents,
                                       velmorin_fixture::default_conceptos());
}

velmorin_sim::Sim startup_sim() {
  velmorin_sim::Sim sim(velmorin_fixture::startup_world(), velmorin_fixture::startup_params(),
                        velmorin_fixture::kStartupSeed, 200, 24, 30, true, [](std::uint64_t seed) {
                          return velmorin_core::worldgen::seed(
                              seed, velmorin_fixture::kStartupSize,
                              velmorin_fixture::kStartupAgents,
                              velmorin_fixture::default_conceptos());
                        });
  // Fill the rings so that the measured calls are the steady state.
  for (std::size_t i = 0; i < sim.history.capacity(); ++i)
    sim.advance(false);
  return sim;
}

void advance(benchmark::State& state, bool clusters) {
  velmorin_sim::Sim sim = startup_sim();
  for (auto _ : state) {
    sim.advance(clusters);
    benchmark::DoNotOptimize(sim.world.lemmings.x.data());
  }
  state.counters["agents"] = static_cast<double>(sim.world.lemmings.size());
  state.counters["epoch"] = static_cast<double>(sim.epoch);
}

void BM_advance_startup(benchmark::State& state) {
  advance(state, false);
}
void BM_advance_clusters(benchmark::State& state) {
  advance(state, true);
}

void BM_stats(benchmark::State& state) {
  const World world = velmorin_fixture::startup_world();
  for (auto _ : state) {
    auto stats = velmorin_core::WorldStats::from_world(world);
    benchmark::DoNotOptimize(stats);
  }
}

void psi_metrics(benchmark::State& state, std::size_t agents) {
  const World world = world_with(agents);
  for (auto _ : state) {
    auto m = velmorin_core::PsiMetrics::from_world(world);
    benchmark::DoNotOptimize(m);
  }
  state.counters["agents"] = static_cast<double>(world.lemmings.size());
}

void BM_psi_metrics_2500(benchmark::State& state) {
  psi_metrics(state, 2500);
}
void BM_psi_metrics_6000(benchmark::State& state) {
  psi_metrics(state, 6000);
}

void BM_kmeans(benchmark::State& state) {
  const World world = velmorin_fixture::startup_world();
  std::uint32_t iterations = 0;
  for (auto _ : state) {
    auto k = velmorin_core::kmeans_psi(world);
    iterations = k->iterations;
    benchmark::DoNotOptimize(k);
  }
  state.counters["passes"] = iterations;
}

} // namespace

BENCHMARK(BM_advance_startup)->Name("advance/startup")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_advance_clusters)->Name("advance/clusters")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_stats)->Name("stats/2500")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_psi_metrics_2500)->Name("psi_metrics/2500")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_psi_metrics_6000)->Name("psi_metrics/6000")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kmeans)->Name("kmeans/2500")->Unit(benchmark::kMicrosecond);
