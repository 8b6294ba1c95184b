// Simulation benchmarks on the simulator's start-up world (240 x 240 cells, 2500 agents,
// start-up parameters, default concept pack).
//
//   tick/startup       one tick of the start-up world
//   tick/contagion6    the same with social radius 6 and contagion rate 0.05
//   tick/contagion30   the same with social radius 30
//   tick/agents6000    one tick of a start-up world generated with 6000 agents
//   worldgen/startup   generating the start-up world
//   world_copy/startup copying the whole start-up world (every field layer, agent list and
//                      concept) into a world that already has the storage: the memory
//                      traffic that a tick, which reads and rewrites the layers and the
//                      agents, cannot beat. A copy into fresh storage measures the allocator
//                      instead: glibc maps and unmaps the quarter-megabyte layers, and the page
//                      faults cost tens of times the copy.
//
// Each tick iteration starts from the same world, restored by assignment outside the
// timed region; its context is built once beforehand so the restore re-uses the bucket
// storage as a running simulation does (the tick rebuilds the context before reading it).

#include <benchmark/benchmark.h>

#include "velmorin_core/worldgen.h"
#include "velmorin_fixture/startup_world.h"
#include "velmorin_physics/tick.h"

namespace {

using velmorin_core::SimParams;
using velmorin_core::World;

void tick_from(benchmark::State& state, World start, const SimParams& params) {
  start.rebuild_tick_ctx(params);
  World world = start;
  for (auto _ : state) {
    state.PauseTiming();
    world = start;
    state.ResumeTiming();
    velmorin_physics::tick::tick(world, params);
    benchmark::DoNotOptimize(world.lemmings.energy.data());
  }
  state.counters["agents_after"] = static_cast<double>(world.lemmings.size());
}

SimParams with_contagion(float radius) {
  SimParams params = velmorin_fixture::startup_params();
  params.social_radius = radius;
  params.contagion_rate = 0.05f;
  return params;
}

void BM_tick_startup(benchmark::State& state) {
  tick_from(state, velmorin_fixture::startup_world(), velmorin_fixture::startup_params());
}

void BM_tick_contagion6(benchmark::State& state) {
  tick_from(state, velmorin_fixture::startup_world(), with_contagion(6.0f));
}

void BM_tick_contagion30(benchmark::State& state) {
  tick_from(state, velmorin_fixture::startup_world(), with_contagion(30.0f));
}

void BM_tick_agents6000(benchmark::State& state) {
  World world =
      velmorin_core::worldgen::seed(velmorin_fixture::kStartupSeed, velmorin_fixture::kStartupSize,
                                    6000, velmorin_fixture::default_conceptos());
  tick_from(state, std::move(world), velmorin_fixture::startup_params());
}

void BM_worldgen_startup(benchmark::State& state) {
  for (auto _ : state) {
    World world = velmorin_fixture::startup_world();
    benchmark::DoNotOptimize(world.grid.materia.data());
  }
}

void BM_world_copy_startup(benchmark::State& state) {
  const World start = velmorin_fixture::startup_world();
  World copy = start;
  for (auto _ : state) {
    copy = start;
    benchmark::DoNotOptimize(copy.grid.materia.data());
    benchmark::DoNotOptimize(copy.lemmings.x.data());
    benchmark::ClobberMemory();
  }
}

} // namespace

BENCHMARK(BM_tick_startup)->Name("tick/startup")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_tick_contagion6)->Name("tick/contagion6")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_tick_contagion30)->Name("tick/contagion30")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_tick_agents6000)->Name("tick/agents6000")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_worldgen_startup)->Name("worldgen/startup")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_world_copy_startup)->Name("world_copy/startup")->Unit(benchmark::kMicrosecond);
