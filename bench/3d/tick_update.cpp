// The event-loop thread's work per clock tick of the simulator on its start-up world (240 × 240
// cells, 2500 agents), in 2D and with the 3D view shown: the tick's update and the updates of
// the worker results that land before the next tick, 90 ms later as on the program's clock.
// Each iteration is one tick period; its time is the event-loop thread's busy time in it.
// The benchmark's CPU time is that thread's. Counters: worst_tick_ms, the busiest period, and
// the thread's CPU per period after a third tick (when the 3D view revoxelises) and after
// the others: third_tick_cpu_ms, other_tick_cpu_ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "velmorin_app_tavok/packs.h"
#include "velmorin_app_tavok/velmorin.h"
#include "velmorin_app_tavok/worldgen.h"
#include "velmorin_core/worldgen.h"

#include "../thread_cpu.h"

namespace {

using bench_clock::thread_cpu_ms;

using namespace velmorin_app_tavok;
using Clock = std::chrono::steady_clock;

constexpr auto kTickPeriod = std::chrono::milliseconds(90);

// What the workers post, for the benchmark's own loop to apply.
struct Mailbox {
  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<Msg> messages;

  std::optional<Msg> take_until(Clock::time_point deadline) {
    std::unique_lock lock(mutex);
    if (!arrived.wait_until(lock, deadline, [&] { return !messages.empty(); }))
      return std::nullopt;
    Msg m = std::move(messages.front());
    messages.pop_front();
    return m;
  }
};

velmorin_core::World start_world(std::uint64_t seed) {
  return velmorin_core::worldgen::seed(seed, worldgen::kSide, worldgen::kAgents,
                                       packs::default_conceptos());
}

Model start_model() {
  velmorin_sim::Sim sim(start_world(worldgen::kStartSeed), start_params(), worldgen::kStartSeed,
                        200, 24, 30, true, start_world);
  return make_model(std::move(sim), start_zweights(), tavok_theme::Theme::default_theme());
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void tick_update(benchmark::State& state, bool shown_3d) {
  auto mailbox = std::make_shared<Mailbox>();
  const auto handle = Handle::lifted(std::make_shared<const std::function<void(Msg)>>(
      [mailbox](Msg m) {
        std::lock_guard lock(mailbox->mutex);
        mailbox->messages.push_back(std::move(m));
        mailbox->arrived.notify_all();
      }));
  Model model = start_model();
  const auto apply = [&](Msg m) { model = Velmorin::update(std::move(model), std::move(m), handle); };
  if (shown_3d) {
    apply(Msg::ToggleMode3d{});
    // The first view, made by its job.
    const auto limit = Clock::now() + std::chrono::seconds(60);
    while (!model.view3d->view && Clock::now() < limit)
      if (auto m = mailbox->take_until(limit))
        apply(std::move(*m));
    if (!model.view3d->view)
      return state.SkipWithError("the 3D view did not arrive");
  }
  double worst = 0;
  double cpu_ms[2] = {0, 0}; // after other ticks, after third ones
  int periods[2] = {0, 0};
  for (auto _ : state) {
    const double cpu_start = thread_cpu_ms();
    const auto period_start = Clock::now();
    const auto next_tick = period_start + kTickPeriod;
    Clock::duration busy{};
    apply(Msg::Tick{});
    busy += Clock::now() - period_start;
    while (auto m = mailbox->take_until(next_tick)) {
      const auto t = Clock::now();
      apply(std::move(*m));
      busy += Clock::now() - t;
    }
    const int third = model.sim.ticks % 3 == 0 ? 1 : 0;
    cpu_ms[third] += thread_cpu_ms() - cpu_start;
    ++periods[third];
    std::this_thread::sleep_until(next_tick);
    state.SetIterationTime(seconds(busy));
    worst = std::max(worst, seconds(busy) * 1e3);
  }
  state.counters["worst_tick_ms"] = worst;
  state.counters["third_tick_cpu_ms"] = cpu_ms[1] / std::max(periods[1], 1);
  state.counters["other_tick_cpu_ms"] = cpu_ms[0] / std::max(periods[0], 1);
  // Jobs still running own what they use; their messages go nowhere once the mailbox is gone.
}

} // namespace

BENCHMARK_CAPTURE(tick_update, 2d, false)
    ->Name("app/tick_update_2d")
    ->Iterations(90)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tick_update, 3d, true)
    ->Name("app/tick_update_3d")
    ->Iterations(90)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
