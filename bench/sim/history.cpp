// The driver's history of the start-up world (240 x 240 cells, start-up parameters), full
// after 200 ticks.
//
//   history/push         what every tick adds to the history: the check that the world was
//                        left as pushed, and the push of a replayable tick (a key, compressed,
//                        once the ticks since the last one reach the replay budget; a tick is
//                        taken to cost 0.7 ms, the start-up world's)
//   history/rewind       reading a position whose key is not the one decoded last and
//                        replaying its ticks: the cost of a jump anywhere in the history
//                        (goal: <= 10 ms; worst_cpu_ms is the slowest read in CPU time, which a
//                        loaded machine does not inflate)
//   Counters: stored_mb, the compressed keys' bytes, against whole_mb, what 200 whole copies
//   of the worlds take; keys, the keys held.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "velmorin_fixture/startup_world.h"
#include "velmorin_sim/sim.h"

#include "../thread_cpu.h"

namespace {

using bench_clock::thread_cpu_ms;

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
  state.counters["keys"] = double(sim.history.key_count());
}

void BM_history_push(benchmark::State& state) {
  velmorin_sim::Sim sim = full_history();
  // The same world each time: what is measured is the work, not what is kept.
  for (auto _ : state) {
    sim.history.tick_starts(sim.world);
    sim.history.push_ticked(sim.world, sim.params, std::chrono::microseconds(700));
  }
  report(state, sim);
}
BENCHMARK(BM_history_push)->Name("history/push")->Unit(benchmark::kMillisecond);

void BM_history_rewind(benchmark::State& state) {
  velmorin_sim::Sim sim = full_history();
  std::size_t i = 0;
  double worst_ms = 0;
  for (auto _ : state) {
    // Steps of 11 positions land anywhere in a key's replays and mostly cross to another key.
    i = (i + 11) % sim.history.size();
    const double start = thread_cpu_ms();
    benchmark::DoNotOptimize(sim.history[i].tick);
    worst_ms = std::max(worst_ms, thread_cpu_ms() - start);
  }
  report(state, sim);
  state.counters["worst_cpu_ms"] = worst_ms;
}
BENCHMARK(BM_history_rewind)->Name("history/rewind")->Unit(benchmark::kMillisecond);

} // namespace
