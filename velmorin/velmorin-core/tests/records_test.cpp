/*
 * Tests small building blocks: the season factor, grid storage and cell clamping, saturating
 * float-to-integer casts, the agent store's swap removal and fifth-trait length, the conceptos
 * list and world relief. Bad indices and empty grids are expected to abort with the named
 * messages.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "velmorin_core/conceptos.h"
#include "velmorin_core/grid.h"
#include "velmorin_core/lemmings.h"
#include "velmorin_core/params.h"
#include "velmorin_core/saturate.h"
#include "velmorin_core/world.h"

namespace {

using namespace velmorin_core;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(SeasonFactor, OffWhenPeriodOrAmplitudeIsZero) {
  SimParams p;
  p.season_amplitude = 2.0f;
  for (std::uint64_t t : {0ull, 25ull, 1234567ull})
    EXPECT_EQ(p.season_factor(t), 1.0f);
  p.season_period = 100;
  p.season_amplitude = 0.0f;
  EXPECT_EQ(p.season_factor(25), 1.0f);
}

TEST(SeasonFactor, ClampsTheCycle) {
  SimParams p;
  p.season_period = 100;
  p.season_amplitude = 2.0f;
  EXPECT_EQ(p.season_factor(0), 1.0f);
  // At a quarter period the factor is 1 + amplitude = 3, held to the range [0, 2]. At three
  // quarters it is 1 - 2 = -1, raised to 0.
  EXPECT_EQ(p.season_factor(25), 2.0f); // 3, clamped
  EXPECT_EQ(p.season_factor(75), 0.0f); // -1, clamped
  EXPECT_EQ(p.season_factor(125), p.season_factor(25));
  EXPECT_EQ(p.season_factor(std::numeric_limits<std::uint64_t>::max()),
            p.season_factor(std::numeric_limits<std::uint64_t>::max() % 100));
  p.season_amplitude = kNaN;
  EXPECT_TRUE(std::isnan(p.season_factor(10)));
}

TEST(Grid, MakeHoldsZeros) {
  const Grid g = Grid::make(3, 2);
  for (std::size_t l = 0; l < 5; ++l) {
    // Each of the five layers holds width * height = 6 cells.
    ASSERT_EQ(g.layer(l).size(), 6u);
    for (float v : g.layer(l))
      EXPECT_EQ(v, 0.0f);
  }
}

TEST(Grid, ClampCell) {
  const Grid g = Grid::make(10, 10);
  struct Case {
    float x, y;
    std::size_t cx, cy;
  };
  // Coordinates are floored, then held to [0, 9]. NaN goes to 0 and infinities go to the nearest
  // edge.
  const Case cases[] = {
      {-0.5f, 3.7f, 0, 3}, {12.0f, 9.999f, 9, 9}, {kNaN, 2.0f, 0, 2},
      {kInf, -kInf, 9, 0}, {1e30f, -1e30f, 9, 0}, {4.0f, 5.99f, 4, 5},
  };
  for (const Case& c : cases) {
    const auto [cx, cy] = g.clamp_cell(c.x, c.y);
    EXPECT_EQ(cx, c.cx) << c.x;
    EXPECT_EQ(cy, c.cy) << c.y;
  }
}

TEST(GridDeathTest, ClampCellOnAnEmptyGridAborts) {
  const Grid g = Grid::make(0, 5);
  EXPECT_DEATH((void)g.clamp_cell(0.0f, 0.0f), "no cells");
}

TEST(Saturate, HandlesNaNAndRange) {
  EXPECT_EQ(saturating_i64(kNaN), 0);
  EXPECT_EQ(saturating_i64(1e30f), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(saturating_i64(-1e30f), std::numeric_limits<std::int64_t>::min());
  // Conversion truncates toward zero, as does 7.9 to 7 below.
  EXPECT_EQ(saturating_i64(-2.7f), -2);
  // The literal rounds to 2^63, one past the largest int64, so it saturates.
  EXPECT_EQ(saturating_i64(9223372036854775807.0), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(saturating_usize(-3.0f), 0u);
  EXPECT_EQ(saturating_usize(kNaN), 0u);
  EXPECT_EQ(saturating_usize(kInf), std::numeric_limits<std::size_t>::max());
  EXPECT_EQ(saturating_usize(7.9f), 7u);
  EXPECT_EQ(saturating_u32(5e9f), std::numeric_limits<std::uint32_t>::max());
  EXPECT_EQ(saturating_u32(kNaN), 0u);
}

Lemmings three_agents() {
  Lemmings a;
  a.spawn_big5(1, 1, 10, {0.1f, 0, 0, 0}, 0.1f);
  a.spawn_big5(2, 2, 20, {0.2f, 0, 0, 0}, 0.2f);
  a.spawn_big5(3, 3, 30, {0.3f, 0, 0, 0}, 0.3f);
  return a;
}

TEST(Lemmings, SpawnAppendsAFreshAgent) {
  Lemmings a;
  EXPECT_EQ(a.spawn_big5(1.5f, 2.5f, 9.0f, {1, 2, 3, 4}, 0.7f), 0u);
  EXPECT_EQ(a.age[0], 0u);
  EXPECT_EQ(a.action[0], 0u);
  EXPECT_EQ(a.hack_timer[0], 0u);
  EXPECT_EQ(a.psi5[0], 0.7f);
  EXPECT_EQ(a.spawn(0, 0, 1, {}), 1u);
  EXPECT_EQ(a.psi5[1], 0.5f);
}

TEST(Lemmings, SwapRemoval) {
  Lemmings a = three_agents();
  a.remove(0);
  ASSERT_EQ(a.size(), 2u);
  // Removing index 0 moves the last agent into its slot.
  EXPECT_EQ(a.energy[0], 30.0f); // c, b
  EXPECT_EQ(a.energy[1], 20.0f);
  EXPECT_EQ(a.psi5[0], 0.3f);
  a.remove(1);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a.energy[0], 30.0f);

  Lemmings without_psi5 = three_agents();
  without_psi5.psi5.clear();
  // An empty fifth-trait list is allowed and stays empty.
  without_psi5.remove(2);
  EXPECT_EQ(without_psi5.size(), 2u);
  EXPECT_TRUE(without_psi5.psi5.empty());
}

TEST(LemmingsDeathTest, RemoveOutOfRangeAborts) {
  Lemmings a = three_agents();
  EXPECT_DEATH(a.remove(3), "out of range");
  a.psi5.resize(2);
  // With psi5 one short, index 2 is out of range even though there are three agents.
  EXPECT_DEATH(a.remove(2), "out of range");
}

TEST(Lemmings, EnsurePsi5Len) {
  Lemmings a;
  for (int i = 0; i < 5; ++i)
    a.spawn(0, 0, 1, {});
  a.psi5.clear();
  a.ensure_psi5_len();
  ASSERT_EQ(a.psi5.size(), 5u);
  for (float v : a.psi5)
    EXPECT_EQ(v, 0.5f);
  a.psi5 = {1, 2, 3, 4, 5, 6, 7};
  a.ensure_psi5_len();
  // Missing entries are filled with 0.5 and extra entries are cut off.
  EXPECT_EQ(a.psi5, (std::vector<float>{1, 2, 3, 4, 5}));
}

TEST(Conceptos, ListOperations) {
  Conceptos pack;
  EXPECT_EQ(pack.add(Concepto{.id = "A"}), 0u);
  pack.add(Concepto{.id = "B"});
  pack.add(Concepto{.id = "C"});
  // Removal swaps the last item into the gap, as with agents.
  pack.remove(0);
  ASSERT_EQ(pack.items.size(), 2u);
  EXPECT_EQ(pack.items[0].id, "C");
  EXPECT_EQ(pack.items[1].id, "B");
  pack.remove(1);
  ASSERT_EQ(pack.items.size(), 1u);
  EXPECT_EQ(pack.items[0].id, "C");
  pack.clear();
  EXPECT_TRUE(pack.items.empty());
}

TEST(ConceptosDeathTest, RemoveOutOfRangeAborts) {
  Conceptos pack;
  pack.add(Concepto{.id = "A"});
  EXPECT_DEATH(pack.remove(1), "out of range");
}

TEST(World, MakeAndRelief) {
  World w = World::make(4, 3);
  EXPECT_EQ(w.grid.width, 4u);
  EXPECT_EQ(w.tick, 0u);
  EXPECT_FALSE(w.ctx.poorest);
  EXPECT_EQ(w.ctx.bucket_cell, 0u);
  const std::size_t k = 5;
  w.grid.materia[k] = 1;
  w.grid.psique[k] = 2;
  w.grid.poder[k] = 3;
  w.grid.oro[k] = 4;
  w.grid.degradacion[k] = 5;
  SimParams p;
  p.relieve = {1.0f, 0.5f, -1.0f, 0.25f, 2.0f};
  // The relief is the weighted sum of the five layers: 1 * 1 + 0.5 * 2 - 1 * 3 + 0.25 * 4 + 2 * 5
  // = 10.
  EXPECT_EQ(w.relieve_at(k, p), 1.0f + 1.0f - 3.0f + 1.0f + 10.0f);
  World copy = w;
  EXPECT_EQ(copy, w);
}

} // namespace
