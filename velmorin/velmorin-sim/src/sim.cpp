#include "velmorin_sim/sim.h"

#include <ctime>

#include "velmorin_core/psi_metrics.h"
#include "velmorin_physics/tick.h"

namespace velmorin_sim {

namespace {

// CPU time of the calling thread: what replaying a tick costs, without the time the thread
// waited for a core.
std::chrono::nanoseconds thread_cpu_time() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

} // namespace

Sim::Sim(velmorin_core::World world_, velmorin_core::SimParams params_, std::uint64_t seed_,
         std::size_t history_cap, std::size_t trail_cap, std::uint32_t cluster_period_,
         bool running_, WorldFactory factory_)
    : world(std::move(world_)), params(params_), seed(seed_), history(history_cap),
      trails(trail_cap), cluster_period(cluster_period_), running(running_),
      factory(std::move(factory_)) {}

void Sim::advance(bool clusters) {
  history.tick_starts(world);
  const auto started = thread_cpu_time();
  velmorin_physics::tick::tick(world, params);
  const auto tick_cost = thread_cpu_time() - started;
  ++ticks;

  if (world.lemmings.empty()) {
    ++epoch;
    seed = seed * kExtinctionMultiplier + 1;
    world = factory(seed);
    ticks = 0;
    history.clear();
    trails.clear();
    labels.clear();
  }

  // The snapshot step, told what the tick was so that the history can replay it instead of
  // keeping the whole world (after an extinction it keeps the new world whole).
  history.push_ticked(world, params, tick_cost);
  push_trail_frame();

  const std::uint64_t since = ticks > last_cluster_tick ? ticks - last_cluster_tick : 0;
  if (clusters && since >= cluster_period)
    refresh_clusters();
}

void Sim::reseed() {
  seed += kReseedIncrement;
  world = factory(seed);
  ticks = 0;
  ++epoch;
  history.clear();
  trails.clear();
  scrub = 0;
}

const velmorin_core::World& Sim::displayed_world() const {
  if (scrub == 0 || history.empty())
    return world;
  const std::size_t back = history.size() - 1;
  return history[scrub >= back ? 0 : back - scrub];
}

void Sim::refresh_clusters() {
  if (auto k = velmorin_core::kmeans_psi(world)) {
    labels = std::move(k->labels);
  } else {
    labels.clear();
  }
  last_cluster_tick = ticks;
}

void Sim::push_snapshot() {
  // The history reuses its storage: no allocation once it is full while the world's sizes
  // stay within what its slots already hold.
  history.push(world);
}

void Sim::push_trail_frame() {
  TrailFrame& frame = trails.push_slot();
  const auto& a = world.lemmings;
  frame.resize(a.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    frame[i] = {a.x[i], a.y[i]};
}

} // namespace velmorin_sim
