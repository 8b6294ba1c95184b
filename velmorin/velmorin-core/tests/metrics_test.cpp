/*
 * Checks the summary statistics taken from a world and the epoch label chosen from them. gini_of
 * is tested on worked lists of values. WorldStats::from_world is tested on small worlds whose
 * agent columns are overwritten after spawning. epoch::classify is tested on WorldStats filled in
 * directly, with rows placed on either side of each threshold.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "velmorin_core/epoch.h"
#include "velmorin_core/metrics.h"
#include "velmorin_core/world.h"

namespace {

using namespace velmorin_core;

// Spawns one agent per energy on a 4 × 4 grid, all with the same psi.
World world_with_energies(std::initializer_list<float> energies) {
  World w = World::make(4, 4);
  float x = 0;
  for (const float e : energies)
    w.lemmings.spawn(x, 0, e, {0.5f, 0.5f, 0.5f, 0.5f});
  return w;
}

TEST(Gini, WorkedValues) {
  struct Case {
    std::vector<float> values;
    float gini;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The values match the mean absolute difference over twice the mean. For (3, 1) the two ordered
  // pairs differ by 2 each, so 4 / (2 × 2² × 2) = 0.25, and (0, 0, 0, 4) gives 24 / (2 × 16 × 1) =
  // 0.75. The cases show NaN and negatives counting as 0, so (−1, −4) is all zeros and gives 0.
  const Case cases[] = {
      {{3, 1}, 0.25f},       {{1, 3}, 0.25f},     {{5, 5, 5}, 0.0f},
      {{0, 0, 0}, 0.0f},     {{-1, -4}, 0.0f},    {{}, 0.0f},
      {{0, 0, 0, 4}, 0.75f}, {{nan, 3, 1}, 0.5f}, // NaN counts as 0: (0, 1, 3)
      {{-2, 3, 1}, 0.5f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(gini_of(c.values), c.gini) << c.values.size();
}

TEST(WorldStats, EmptyWorld) {
  World w = World::make(3, 2);
  w.grid.materia[1] = 2.5f;
  w.grid.degradacion[5] = 1.0f;
  const WorldStats s = WorldStats::from_world(w);
  EXPECT_EQ(s.population, 0u);
  EXPECT_EQ(s.action_counts, (std::array<std::uint32_t, 6>{}));
  EXPECT_EQ(s.psi_var, (std::array<float, 4>{}));
  EXPECT_EQ(s.gini, 0.0f);
  EXPECT_EQ(s.mean_age, 0.0f);
  EXPECT_EQ(s.total_energy, 0.0f);
  // A 3 × 2 grid has cells 0 to 5. Layer totals sum whole layers, materia first and degradacion
  // last, even with no agents present.
  EXPECT_EQ(s.layer_totals, (std::array<float, 5>{2.5f, 0, 0, 0, 1.0f}));
  EXPECT_EQ(epoch::classify(s), Epoch::Colapso);
}

TEST(WorldStats, GiniNeedsTwoAgents) {
  EXPECT_EQ(WorldStats::from_world(world_with_energies({7})).gini, 0.0f);
  EXPECT_EQ(WorldStats::from_world(world_with_energies({3, 1})).gini, 0.25f);
}

TEST(WorldStats, CountsAndMoments) {
  World w = world_with_energies({10, 20, 30, 40});
  auto& a = w.lemmings;
  a.action = {1, 1, 5, 9}; // 9 is not counted
  a.age = {1, 2, 3, 6};
  a.psi[0] = {0, 1, 0.5f, 0};
  a.psi[1] = {1, 1, 0.5f, 0};
  a.psi[2] = {0, 1, 0.5f, 2};
  a.psi[3] = {1, 1, 0.5f, 2};
  // Action 9 falls outside the six bins. psi_var is the population variance per trait: trait 0 is
  // (0, 1, 0, 1) with variance 0.25, and trait 3 is (0, 0, 2, 2) with variance 1. The Gini of (10,
  // 20, 30, 40) is 200 / (2 × 16 × 25) = 0.25.
  const WorldStats s = WorldStats::from_world(w);
  EXPECT_EQ(s.population, 4u);
  EXPECT_EQ(s.action_counts, (std::array<std::uint32_t, 6>{0, 2, 0, 0, 0, 1}));
  EXPECT_EQ(s.psi_var, (std::array<float, 4>{0.25f, 0, 0, 1}));
  EXPECT_EQ(s.mean_age, 3.0f);
  EXPECT_EQ(s.total_energy, 100.0f);
  EXPECT_FLOAT_EQ(s.gini, 0.25f);
}

TEST(WorldStats, TraitsThatAreNotFiniteGiveZeroVariance) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  World w = world_with_energies({1, 1});
  auto& a = w.lemmings;
  a.psi[0] = {nan, inf, -inf, 0};
  a.psi[1] = {0.5f, 0.5f, 0.5f, 1};
  const WorldStats s = WorldStats::from_world(w);
  // A trait with any NaN or infinity among the agents reports variance 0. The finite fourth trait,
  // (0, 1), still gives 0.25.
  EXPECT_EQ(s.psi_var, (std::array<float, 4>{0, 0, 0, 0.25f}));
}

TEST(Epoch, Labels) {
  EXPECT_EQ(epoch::label(Epoch::Colapso), "colapso");
  EXPECT_EQ(epoch::label(Epoch::Hambruna), "hambruna");
  EXPECT_EQ(epoch::label(Epoch::Imperio), "imperio");
  EXPECT_EQ(epoch::label(Epoch::EdadDeOro), "edad-de-oro");
  EXPECT_EQ(epoch::label(Epoch::Auge), "auge");
  EXPECT_EQ(epoch::label(Epoch::Equilibrio), "equilibrio");
}

TEST(Epoch, RulesInOrder) {
  struct Case {
    std::uint64_t n;
    float energy_per_agent, materia_per_agent, gini;
    Epoch expected;
  };
  // Totals are set as the per-agent value times the population, so each row reads as per-agent
  // energy, per-agent materia and gini. Fewer than five agents gives Colapso whatever the other
  // values are.
  const Case cases[] = {
      {0, 100, 100, 0, Epoch::Colapso},    {4, 100, 100, 0, Epoch::Colapso},
      {5, 1, 1, 0.9f, Epoch::Hambruna},   // hunger is tested before inequality
      {5, 8, 1, 0.1f, Epoch::Equilibrio}, // E = 8 is not below 8
      {5, 7, 30, 0.1f, Epoch::Equilibrio}, {5, 30, 100, 0.56f, Epoch::Imperio},
      {5, 30, 100, 0.55f, Epoch::Auge}, // 0.55 is not above 0.55, nor below 0.35
      {5, 30, 70, 0.2f, Epoch::EdadDeOro}, {5, 25, 70, 0.2f, Epoch::Equilibrio},
      {5, 20, 90, 0.2f, Epoch::Auge},      {5, 20, 80, 0.2f, Epoch::Equilibrio},
  };
  for (const Case& c : cases) {
    WorldStats s;
    s.population = c.n;
    const float n = static_cast<float>(c.n);
    s.total_energy = c.energy_per_agent * n;
    s.layer_totals[0] = c.materia_per_agent * n;
    s.gini = c.gini;
    EXPECT_EQ(epoch::classify(s), c.expected)
        << c.n << " " << c.energy_per_agent << " " << c.materia_per_agent << " " << c.gini;
  }
}

} // namespace
