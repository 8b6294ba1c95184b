// The driver's history of the start-up world (240 x 240 cells, start-up parameters), full
// after 200 ticks.
//
//   history/push         one WorldHistory::push of the live world (what every tick adds)
//   history/rewind       reading a position whose key is not the one decoded last: the cost
//                        of a jump anywhere in the history (goal: <= 10 ms)
//   Counters: stored_mb, the compressed entries' bytes, against whole_mb, what 200 whole
//   copies of the worlds take (the goal is half the program's peak memory of 600 MB).

#include <benchmark/benchmark.h>

#include "velmorin_fixture/startup_world.h"
#include "velmorin_sim/sim.h"

namespace {

velmorin_sim::Sim full_history() {
  velmorin_sim::Sim sim(velmorin_fixture::startup_world(), velmorin_fixture::startup_params(),
                        velmorin_fixture::kStartupSeed, 200, 24, 30, true,
                        [](std::uint64_t) { return velmorin_fixture::startup_world(); });
  for (int i = 0; i < 200; ++i)
    sim.advance(false);
  return sim;
}

void report(benchmark::State& state, const velmorin_sim::Sim& sim) {
  const auto& w = sim.world;
  const double whole = double(5 * w.grid.cell_count() * sizeof(float)) +
                       double(w.lemmings.size() * (7 * 4 + 16 + 1));
  state.counters["stored_mb"] = double(sim.history.stored_bytes()) / 1e6;
  state.counters["whole_mb"] = whole * double(sim.history.size()) / 1e6;
}

void BM_history_push(benchmark::State& state) {
  velmorin_sim::Sim sim = full_history();
  for (auto _ : state)
    sim.history.push(sim.world);
  report(state, sim);
}
BENCHMARK(BM_history_push)->Name("history/push")->Unit(benchmark::kMillisecond);

void BM_history_rewind(benchmark::State& state) {
  velmorin_sim::Sim sim = full_history();
  std::size_t i = 0;
  for (auto _ : state) {
    // Steps of 11 positions cross a key group on every read.
    i = (i + 11) % sim.history.size();
    benchmark::DoNotOptimize(sim.history[i].tick);
  }
  report(state, sim);
}
BENCHMARK(BM_history_rewind)->Name("history/rewind")->Unit(benchmark::kMillisecond);

} // namespace
