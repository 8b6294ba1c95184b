#include <cstdint>
#include <deque>
#include <random>

#include <gtest/gtest.h>

#include "velmorin_core/worldgen.h"
#include "velmorin_fixture/startup_world.h"
#include "velmorin_physics/tick.h"
#include "velmorin_sim/history.h"
#include "velmorin_sim/sim.h"

namespace {

using velmorin_core::World;
using velmorin_sim::WorldHistory;
using namespace std::chrono_literals;

// A full-copy ring, the reference the compressed history must match.
struct ReferenceRing {
  std::size_t capacity;
  std::deque<World> worlds;
  void push(const World& w) {
    if (worlds.size() == capacity)
      worlds.pop_front();
    worlds.push_back(w);
  }
};

// Worlds that change the way live ones do: layers drift, agents are born and die (so the
// arrays change length against their key), concepts come and go, and now and then the grid
// itself changes size.
World next_world(const World& prev, std::mt19937& rng, int step) {
  World w = prev;
  std::uniform_real_distribution<float> jitter(-0.5f, 0.5f);
  if (step % 23 == 22)
    w = World::make(prev.grid.width + 3, prev.grid.height + 1);
  for (std::size_t l = 0; l < 5; ++l)
    for (float& v : w.grid.layer(l))
      v += jitter(rng);
  const std::size_t births = rng() % 4, deaths = rng() % 4;
  for (std::size_t i = 0; i < births; ++i)
    w.lemmings.spawn(jitter(rng) + 4, jitter(rng) + 4, 30, {0.1f, 0.2f, 0.3f, jitter(rng)});
  for (std::size_t i = 0; i < deaths && !w.lemmings.empty(); ++i)
    w.lemmings.remove(rng() % w.lemmings.size());
  for (float& x : w.lemmings.x)
    x += jitter(rng);
  if (step % 5 == 0)
    w.conceptos.add({.id = "c" + std::to_string(step), .pos_x = float(step), .radius = 2});
  if (step % 7 == 0 && !w.conceptos.items.empty())
    w.conceptos.remove(0);
  w.ctx.density.assign(rng() % 5, 7u);
  w.tick = prev.tick + 1;
  return w;
}

TEST(WorldHistory, EveryPositionReadsBackTheWorldPushed) {
  for (std::size_t capacity : {1u, 2u, 7u, 8u, 9u, 20u}) {
    SCOPED_TRACE(capacity);
    std::mt19937 rng(static_cast<std::uint32_t>(capacity));
    WorldHistory history(capacity);
    ReferenceRing reference{capacity, {}};
    World w = World::make(12, 10);
    for (int step = 0; step < 70; ++step) {
      if (step == 40) { // a new epoch empties both
        history.clear();
        reference.worlds.clear();
      }
      w = next_world(w, rng, step);
      history.push(w);
      reference.push(w);
      ASSERT_EQ(history.size(), reference.worlds.size());
      // Newest, oldest and a random position after every push; read order matters to the
      // decode cache.
      ASSERT_EQ(history.back(), reference.worlds.back());
      ASSERT_EQ(history.front(), reference.worlds.front());
      const std::size_t i = rng() % history.size();
      ASSERT_EQ(history[i], reference.worlds[i]) << "step " << step << " position " << i;
    }
    for (std::size_t i = history.size(); i-- > 0;)
      ASSERT_EQ(history[i], reference.worlds[i]);
  }
}

// The simulator's own world, with the inputs a user gives between ticks: parameters,
// concepts added, moved and removed, and an edit of the agents themselves. Rewinding to any
// offset shows the same world, bit for bit, as a ring of whole copies.
TEST(WorldHistory, RewindingMatchesFullSnapshotsOfTheLiveWorld) {
  velmorin_sim::Sim sim(velmorin_fixture::startup_world(), velmorin_fixture::startup_params(),
                        velmorin_fixture::kStartupSeed, 200, 24, 30, true,
                        [](std::uint64_t) { return velmorin_fixture::startup_world(); });
  ReferenceRing reference{200, {}};
  for (int t = 1; t <= 230; ++t) {
    if (t == 60)
      sim.params.extract_rate *= 1.5f;
    if (t == 90)
      sim.world.conceptos.items.at(0).pos_x += 7;
    if (t == 120)
      sim.world.conceptos.remove(1);
    if (t == 150 && !sim.world.lemmings.empty())
      sim.world.lemmings.hack_timer[0] = 5;
    sim.advance(false);
    reference.push(sim.world);
  }
  ASSERT_EQ(sim.history.size(), 200u);
  for (std::uint32_t scrub = 0; scrub < 200; ++scrub) {
    sim.scrub = scrub;
    const World& shown = sim.displayed_world();
    const World& expected = reference.worlds[199 - scrub];
    ASSERT_EQ(velmorin_fixture::world_checksum(shown), velmorin_fixture::world_checksum(expected))
        << "scrub " << scrub;
    ASSERT_EQ(shown, expected) << "scrub " << scrub;
  }
}

// Ticks pushed for replay, read back against whole copies, for each way the history lays
// them out: long replays (ticks that cost nothing), short ones, none (every tick over the
// budget), and inputs between ticks: parameters and concepts (still replayed), an agent's
// edit (kept whole), a new epoch. Small capacities drop a key whose replays are still read.
struct ReplayCase {
  const char* name;
  std::size_t capacity;
  std::chrono::nanoseconds tick_cost;
};

TEST(WorldHistory, ReplayedTicksReadBackTheWorldsPushed) {
  const ReplayCase cases[] = {
      {"free ticks, long replays", 50, 0ns},
      {"free ticks, capacity under a replay", 7, 0ns},
      {"capacity 1", 1, 0ns},
      {"ticks of a fifth of the budget", 40, WorldHistory::kReplayBudget / 5},
      {"ticks over the budget", 12, WorldHistory::kReplayBudget + 1ns},
  };
  for (const ReplayCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(7);
    World world = velmorin_core::worldgen::seed(99, 32, 150, velmorin_fixture::default_conceptos());
    velmorin_core::SimParams params = velmorin_fixture::startup_params();
    WorldHistory history(c.capacity);
    ReferenceRing reference{c.capacity, {}};
    for (int step = 0; step < 110; ++step) {
      if (step == 20)
        params.extract_rate *= 1.5f;
      if (step == 30 || step == 31)
        world.conceptos.items.at(0).pos_x += 3;
      if (step == 45)
        world.lemmings.energy.at(0) += 1;
      if (step == 70) { // a new epoch
        history.clear();
        reference.worlds.clear();
      }
      history.tick_starts(world);
      velmorin_physics::tick::tick(world, params);
      history.push_ticked(world, params, c.tick_cost);
      reference.push(world);
      ASSERT_EQ(history.size(), reference.worlds.size());
      // Newest, oldest and a random position after every push: each read starts from the
      // decode cache the one before left.
      ASSERT_EQ(history.back(), reference.worlds.back()) << "step " << step;
      ASSERT_EQ(history.front(), reference.worlds.front()) << "step " << step;
      const std::size_t i = rng() % history.size();
      ASSERT_EQ(history[i], reference.worlds[i]) << "step " << step << " position " << i;
    }
    for (std::size_t i = history.size(); i-- > 0;)
      ASSERT_EQ(history[i], reference.worlds[i]) << "position " << i;
  }
}

// Replayed ticks take no world of their own: only keys are stored, one per replay run.
TEST(WorldHistory, KeysAreKeptOnlyWhereATickCannotBeReplayed) {
  World world = velmorin_core::worldgen::seed(5, 24, 80, velmorin_fixture::default_conceptos());
  const velmorin_core::SimParams params = velmorin_fixture::startup_params();
  const auto run = [&](std::chrono::nanoseconds cost, bool edit_every_tick) {
    WorldHistory history(100);
    World w = world;
    for (int step = 0; step < 100; ++step) {
      if (edit_every_tick)
        w.lemmings.age.at(0) = 0;
      history.tick_starts(w);
      velmorin_physics::tick::tick(w, params);
      history.push_ticked(w, params, cost);
    }
    return history.key_count();
  };
  const std::size_t run_length = WorldHistory::kMaxReplayed + 1;
  EXPECT_EQ(run(0ns, false), (100 + run_length - 1) / run_length);
  EXPECT_EQ(run(WorldHistory::kReplayBudget / 4, false), 100u / 5);
  EXPECT_EQ(run(0ns, true), 100u);
  EXPECT_EQ(run(WorldHistory::kReplayBudget + 1ns, false), 100u);
}

} // namespace
