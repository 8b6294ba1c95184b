// Phase-diagram sweeps and Betti numbers.
//
//   sweep/default_1t  the lab's default sweep (contagion_rate x homophily_threshold, 10 x 10
//                     cells, 1 replica, 120 ticks, start-up parameters) on one thread
//   sweep/default     the same on every hardware thread
//   sweep/max_1t      the largest sweep the lab offers (24 x 24 cells x 8 replicas x 600
//                     ticks) on one thread; one timed run
//   sweep/max         the same on every hardware thread; one timed run
//   betti/typical     the lab's sample: the psi cloud of the start-up world cut to at most
//                     120 points, at scale 0.35
//   betti/worst       120 points (the most the lab passes) spread uniformly in 4 dimensions,
//                     at the scale where the boundary reduction does most work
//
// The "threads" counter is the worker count and "cpu_s" the processor time of all threads per
// sweep; the scaling of the largest sweep is sweep/max_1t over sweep/max.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>
#include <thread>
#include <vector>

#include "velmorin_fixture/startup_world.h"
#include "velmorin_sim/phase.h"
#include "velmorin_topology/topology.h"

namespace {

using velmorin_sim::phase::OrderParam;
using velmorin_sim::phase::PhaseSpec;

PhaseSpec lab_spec(std::uint32_t steps, std::uint32_t reps, std::uint32_t ticks) {
  return PhaseSpec{
      .x_param = "contagion_rate",
      .y_param = "homophily_threshold",
      .x_steps = steps,
      .y_steps = steps,
      .reps = reps,
      .ticks = ticks,
      .base_seed = velmorin_fixture::kStartupSeed,
      .x_min = 0.0f,
      .x_max = 0.5f,
      .y_min = 0.0f,
      .y_max = 2.0f,
      .order = {OrderParam::PolarOrder},
  };
}

double process_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::size_t all_threads() {
  return std::max(1u, std::thread::hardware_concurrency());
}

void run_sweep(benchmark::State& state, const PhaseSpec& spec, std::size_t threads,
               bool manual_time) {
  const auto params = velmorin_fixture::startup_params();
  const double cpu_start = process_cpu_seconds();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto matrix = velmorin_sim::phase::compute_phase(spec, params, std::nullopt, nullptr, threads);
    const auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(matrix);
    if (manual_time)
      state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  const double runs = static_cast<double>(spec.x_steps) * spec.y_steps * std::max(spec.reps, 1u);
  state.counters["threads"] = static_cast<double>(threads);
  // Work done on all threads, per sweep: with a loaded machine the wall time says little,
  // this says how much the threads add to the work.
  state.counters["cpu_s"] =
      (process_cpu_seconds() - cpu_start) / static_cast<double>(state.iterations());
  state.counters["runs/s"] = benchmark::Counter(runs * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

void BM_sweep_default_1t(benchmark::State& state) {
  run_sweep(state, lab_spec(10, 1, 120), 1, false);
}
void BM_sweep_default(benchmark::State& state) {
  run_sweep(state, lab_spec(10, 1, 120), all_threads(), false);
}
void BM_sweep_max_1t(benchmark::State& state) {
  run_sweep(state, lab_spec(24, 8, 600), 1, true);
}
void BM_sweep_max(benchmark::State& state) {
  run_sweep(state, lab_spec(24, 8, 600), all_threads(), true);
}

void run_betti(benchmark::State& state, const velmorin_topology::PointCloud& cloud, float eps) {
  velmorin_topology::Betti betti;
  for (auto _ : state) {
    betti = velmorin_topology::betti_at(cloud, eps);
    benchmark::DoNotOptimize(betti);
  }
  state.counters["points"] = static_cast<double>(cloud.len);
  state.counters["b0"] = static_cast<double>(betti.b0);
  state.counters["b1"] = static_cast<double>(betti.b1);
}

void BM_betti_typical(benchmark::State& state) {
  const auto world = velmorin_fixture::startup_world();
  run_betti(state,
            velmorin_topology::PointCloud::from_world(world, velmorin_topology::UsePsi::Yes, 120),
            0.35f);
}

// Scanned over 0.2 .. 1.5 for the cloud below: just past the last loop closing, the link
// graph is dense but few vertices are dominated yet.
constexpr float kWorstScale = 0.55f;

// 120 points from a fixed 64-bit linear congruential stream, uniform in the unit 4-cube.
velmorin_topology::PointCloud uniform_cloud() {
  std::uint64_t state = 0x9e3779b97f4a7c15ull;
  std::vector<std::vector<float>> points(120, std::vector<float>(4));
  for (auto& point : points) {
    for (float& c : point) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      c = static_cast<float>(state >> 40) / 16777216.0f;
    }
  }
  return *velmorin_topology::PointCloud::from_points(4, points);
}

void BM_betti_worst(benchmark::State& state) {
  run_betti(state, uniform_cloud(), kWorstScale);
}

} // namespace

BENCHMARK(BM_sweep_default_1t)->Name("sweep/default_1t")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sweep_default)->Name("sweep/default")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_sweep_max_1t)
    ->Name("sweep/max_1t")
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK(BM_sweep_max)
    ->Name("sweep/max")
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK(BM_betti_typical)->Name("betti/typical")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_betti_worst)->Name("betti/worst")->Unit(benchmark::kMicrosecond);
