/*
 * Tests the Sim driver. It advances a world tick by tick and keeps fixed-capacity rings of world
 * snapshots and agent-position trails. It refreshes cluster labels on a tick period when asked. It
 * starts a new epoch from a factory-made world on extinction or on reseed. scrub picks which
 * stored snapshot displayed_world returns. Once the rings are full, snapshots and advances must
 * reuse storage rather than allocate.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "../../velmorin-physics/tests/allocation_counter.h"
#include "velmorin_core/world.h"
#include "velmorin_sim/sim.h"

namespace {

using velmorin_core::SimParams;
using velmorin_core::World;
using velmorin_fixture::g_allocations;
using velmorin_fixture::g_counting;
using velmorin_sim::Sim;

// A world of idle agents (action 9) that never die under `lasting_params`.
World idle_world(std::size_t agents, float offset = 0) {
  World w = World::make(16, 16);
  for (std::size_t i = 0; i < agents; ++i) {
    const float f = static_cast<float>(i);
    w.lemmings.spawn(
        std::fmod(f * 3.7f + offset, 16.0f), std::fmod(f * 1.9f, 16.0f), 50,
        {std::fmod(f * 0.37f, 1.0f), std::fmod(f * 0.61f, 1.0f), 0.5f, std::fmod(f * 0.89f, 1.0f)});
    w.lemmings.action.back() = 9;
  }
  return w;
}

// A very large max_edad keeps agents from dying of age during any test.
SimParams lasting_params() {
  SimParams p;
  p.max_edad = 1'000'000;
  return p;
}

SimParams deadly_params() {
  SimParams p;
  p.max_edad = 0; // every agent dies at the end of its first tick
  return p;
}

// A factory that records the seeds it is asked for.
struct Recorder {
  std::vector<std::uint64_t> seeds;
  std::size_t agents = 12;
  // The lambda captures this, so the Recorder must outlive the Sim that holds the factory.
  velmorin_sim::WorldFactory factory() {
    return [this](std::uint64_t seed) {
      seeds.push_back(seed);
      return idle_world(agents, static_cast<float>(seed % 7));
    };
  }
};

TEST(Sim, StartsEmpty) {
  Recorder rec;
  // The numbers after the seed set the history capacity (10), the trail capacity (4) and the
  // cluster period (30). Construction does not call the factory.
  const Sim sim(idle_world(5), lasting_params(), 42, 10, 4, 30, true, rec.factory());
  EXPECT_EQ(sim.ticks, 0u);
  EXPECT_EQ(sim.epoch, 0u);
  EXPECT_EQ(sim.scrub, 0u);
  EXPECT_TRUE(sim.history.empty());
  EXPECT_TRUE(sim.trails.empty());
  EXPECT_TRUE(sim.labels.empty());
  EXPECT_EQ(sim.history.capacity(), 10u);
  EXPECT_EQ(sim.trails.capacity(), 4u);
  EXPECT_TRUE(sim.running);
  EXPECT_EQ(&sim.displayed_world(), &sim.world);
  EXPECT_TRUE(rec.seeds.empty());
}

// After 250 ticks, a history of capacity 200 holds ticks 51 to 250, oldest first. The last
// snapshot equals the live world, and each trail frame holds one position per agent.
TEST(Sim, HistoryKeepsTheLatestSnapshots) {
  Recorder rec;
  Sim sim(idle_world(5), lasting_params(), 1, 200, 24, 30, true, rec.factory());
  for (int i = 0; i < 250; ++i)
    sim.advance(false);
  ASSERT_EQ(sim.history.size(), 200u);
  for (std::size_t k = 0; k < 200; ++k)
    EXPECT_EQ(sim.history[k].tick, 51 + k);
  EXPECT_EQ(sim.history.back(), sim.world);
  EXPECT_EQ(sim.trails.size(), 24u);
  EXPECT_EQ(sim.trails.back().size(), 5u);
  EXPECT_EQ(sim.trails.back()[3], (std::pair{sim.world.lemmings.x[3], sim.world.lemmings.y[3]}));
  EXPECT_EQ(sim.ticks, 250u);
  EXPECT_EQ(sim.epoch, 0u);
}

// scrub counts back from the newest snapshot and is clamped at the oldest. scrub 0 returns the
// live world itself, not a copy.
TEST(Sim, DisplayedWorldFollowsScrub) {
  Recorder rec;
  Sim sim(idle_world(5), lasting_params(), 1, 10, 4, 30, true, rec.factory());
  for (int i = 0; i < 3; ++i)
    sim.advance(false);
  EXPECT_EQ(sim.displayed_world().tick, 3u);
  sim.scrub = 1;
  EXPECT_EQ(sim.displayed_world().tick, 2u);
  sim.scrub = 2;
  EXPECT_EQ(sim.displayed_world().tick, 1u);
  sim.scrub = 5; // beyond the oldest: the oldest
  EXPECT_EQ(sim.displayed_world().tick, 1u);
  sim.scrub = 0;
  EXPECT_EQ(&sim.displayed_world(), &sim.world);
}

// advance(true) refreshes clusters when ticks reaches a multiple of the period: 30, 60 and 90
// within 95 ticks. advance(false) never refreshes, but refresh_clusters can still be called
// directly and stamps the current tick.
TEST(Sim, ClustersRefreshOnTheirPeriod) {
  Recorder rec;
  Sim sim(idle_world(30), lasting_params(), 1, 5, 5, 30, true, rec.factory());
  std::vector<std::uint64_t> refreshed;
  for (int i = 0; i < 95; ++i) {
    const std::uint64_t before = sim.last_cluster_tick;
    sim.advance(true);
    if (sim.last_cluster_tick != before)
      refreshed.push_back(sim.ticks);
  }
  EXPECT_EQ(refreshed, (std::vector<std::uint64_t>{30, 60, 90}));
  EXPECT_EQ(sim.labels.size(), 30u);

  // Never asked: labels change only through refresh_clusters.
  Sim quiet(idle_world(30), lasting_params(), 1, 5, 5, 30, true, rec.factory());
  for (int i = 0; i < 95; ++i)
    quiet.advance(false);
  EXPECT_TRUE(quiet.labels.empty());
  EXPECT_EQ(quiet.last_cluster_tick, 0u);
  quiet.refresh_clusters();
  EXPECT_EQ(quiet.labels.size(), 30u);
  EXPECT_EQ(quiet.last_cluster_tick, 95u);
}

// With too few agents, a refresh clears the labels but still records the tick.
TEST(Sim, RefreshOnTwoAgentsEmptiesLabels) {
  Recorder rec;
  Sim sim(idle_world(9), lasting_params(), 1, 5, 5, 30, true, rec.factory());
  sim.advance(false);
  sim.refresh_clusters();
  ASSERT_EQ(sim.labels.size(), 9u);
  sim.world = idle_world(2);
  sim.advance(false);
  sim.refresh_clusters();
  EXPECT_TRUE(sim.labels.empty());
  EXPECT_EQ(sim.last_cluster_tick, 2u);
}

// Every agent dies in the first tick. The new seed is seed · 2862933555777941757 + 1, and the
// factory is called once with it. ticks returns to 0, and the rings hold only the new world.
// Labels are cleared, but last_cluster_tick and scrub are kept.
TEST(Sim, ExtinctionOpensANewEpoch) {
  Recorder rec;
  const std::uint64_t seed = 0xd0313107ull;
  Sim sim(idle_world(5), deadly_params(), seed, 10, 4, 30, true, rec.factory());
  sim.labels = {1, 2, 0};
  sim.last_cluster_tick = 77;
  sim.scrub = 3;
  sim.advance(false);
  const std::uint64_t next = seed * 2862933555777941757ull + 1;
  ASSERT_EQ(rec.seeds, (std::vector<std::uint64_t>{next}));
  EXPECT_EQ(sim.seed, next);
  EXPECT_EQ(sim.epoch, 1u);
  EXPECT_EQ(sim.ticks, 0u);
  EXPECT_EQ(sim.history.size(), 1u);
  EXPECT_EQ(sim.trails.size(), 1u);
  EXPECT_EQ(sim.history.back(), sim.world);
  EXPECT_EQ(sim.world.lemmings.size(), 12u);
  EXPECT_TRUE(sim.labels.empty());
  EXPECT_EQ(sim.last_cluster_tick, 77u);
  EXPECT_EQ(sim.scrub, 3u);

  // The multiplier wraps modulo 2^64.
  sim.seed = std::numeric_limits<std::uint64_t>::max();
  sim.advance(false);
  // The hex constant is the same multiplier. The product wraps in uint64 arithmetic.
  EXPECT_EQ(sim.seed, std::numeric_limits<std::uint64_t>::max() * 0x27BB2EE687B0B0FDull + 1);
  EXPECT_EQ(sim.epoch, 2u);
}

// reseed adds 0x9E3779B9 with wraparound, so the maximum seed becomes 0x9E3779B8. It starts a new
// epoch and empties the rings and scrub, but keeps the labels and last_cluster_tick.
TEST(Sim, ReseedFromTheUser) {
  Recorder rec;
  Sim sim(idle_world(9), lasting_params(), std::numeric_limits<std::uint64_t>::max(), 10, 4, 30,
          true, rec.factory());
  for (int i = 0; i < 5; ++i)
    sim.advance(false);
  sim.refresh_clusters();
  const auto labels = sim.labels;
  sim.scrub = 2;
  sim.reseed();
  EXPECT_EQ(rec.seeds, (std::vector<std::uint64_t>{0x9E3779B8ull})); // wrapped
  EXPECT_EQ(sim.seed, 0x9E3779B8ull);
  EXPECT_EQ(sim.epoch, 1u);
  EXPECT_EQ(sim.ticks, 0u);
  EXPECT_EQ(sim.scrub, 0u);
  EXPECT_TRUE(sim.history.empty());
  EXPECT_TRUE(sim.trails.empty());
  EXPECT_EQ(sim.labels, labels); // kept until the next refresh
  EXPECT_EQ(sim.last_cluster_tick, 5u);
  EXPECT_EQ(sim.world.lemmings.size(), 12u);
  // After a reseed the history is empty until the next advance stores one snapshot.
  sim.advance(false);
  EXPECT_EQ(sim.history.size(), 1u);
}

TEST(Sim, FactoryMayKeepState) {
  int calls = 0;
  // The factory may be a mutable lambda with its own state. The second extinction calls it a
  // second time, so the world has 2 agents.
  Sim sim(idle_world(3), deadly_params(), 5, 4, 4, 30, true, [&calls](std::uint64_t) mutable {
    ++calls;
    return idle_world(static_cast<std::size_t>(calls));
  });
  sim.advance(false);
  sim.advance(false);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(sim.world.lemmings.size(), 2u);
}

// The first rounds fill both rings with both kinds of snapshot. After that, storage must be
// recycled.
TEST(Sim, SnapshotsReuseStorageOnceTheRingsAreFull) {
  Recorder rec;
  Sim sim(idle_world(40), lasting_params(), 1, 8, 8, 30, true, rec.factory());
  // Two rounds of both kinds of snapshot: replayed ticks, then whole worlds, whose keys take
  // a buffer each until the first is dropped.
  for (int i = 0; i < 16; ++i)
    sim.advance(false);
  for (int i = 0; i < 16; ++i)
    sim.push_snapshot();
  // The counter is reset before counting is turned on, so only allocations made in the measured
  // loops are counted.
  g_allocations = 0;
  g_counting = true;
  for (int i = 0; i < 20; ++i) {
    sim.push_snapshot();
    sim.push_trail_frame();
  }
  for (int i = 0; i < 40; ++i)
    sim.advance(false);
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0u);
  EXPECT_EQ(sim.history.size(), 8u);
}

} // namespace
