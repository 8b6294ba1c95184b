/*
 * Checks world generation from outside: the same seed gives bit-identical worlds, a one-bit change
 * of seed changes terrain and agents, and noise samples agree across field sizes. It also checks
 * the repeating pattern of starting actions, tiny and empty populations, and how river carving
 * treats psique and degenerate half-widths. Two helpers support these checks: one compares float
 * layers byte for byte, and one counts non-finite cells over the grid's five layers.
 */
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "velmorin_core/worldgen.h"

namespace {

using namespace velmorin_core;

// Compares raw bytes, not float values, so NaNs in the same place count as equal and -0.0 differs
// from 0.0.
bool same_bits(const std::vector<float>& a, const std::vector<float>& b) {
  // The empty case is handled first, so memcmp never receives the data() pointer of an empty
  // vector.
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

std::size_t non_finite(const Grid& g) {
  std::size_t count = 0;
  // Walks layers 0 to 4 and counts every NaN and infinity; the tests expect zero of them.
  for (std::size_t l = 0; l < 5; ++l) {
    for (float v : g.layer(l))
      count += std::isfinite(v) ? 0 : 1;
  }
  return count;
}

TEST(Worldgen, SameSeedSameWorld) {
  Conceptos pack;
  pack.add(Concepto{.id = "iglesia", .pos_x = 16, .pos_y = 16, .radius = 10});
  const World a = worldgen::seed(0xd0313107, 60, 200, pack);
  const World b = worldgen::seed(0xd0313107, 60, 200, pack);
  EXPECT_EQ(a, b);
  // EXPECT_EQ on the worlds is followed by a bitwise check of each layer, so even sign-of-zero or
  // NaN-pattern differences would fail.
  for (std::size_t l = 0; l < 5; ++l)
    EXPECT_TRUE(same_bits(a.grid.layer(l), b.grid.layer(l)));
  EXPECT_EQ(a.conceptos, pack);
  EXPECT_EQ(a.tick, 0u);
  EXPECT_EQ(a.ctx, TickCtx{});
  EXPECT_EQ(a.lemmings.size(), 200u);
  EXPECT_EQ(non_finite(a.grid), 0u);
}

TEST(Worldgen, OneBitOfSeedChangesTerrainAndAgents) {
  // The two seeds differ only in their lowest bit.
  const World a = worldgen::seed(0xd0313107, 60, 50, {});
  const World b = worldgen::seed(0xd0313106, 60, 50, {});
  EXPECT_NE(a.grid.materia, b.grid.materia);
  EXPECT_NE(a.grid.psique, b.grid.psique);
  EXPECT_NE(a.lemmings.x, b.lemmings.x);
}

TEST(Worldgen, NoiseLatticesDoNotDependOnSize) {
  // Every lattice coordinate of a 24-cell field at an even sample equals that of the
  // 12-cell field at half the index, exactly, so the outlines coincide value for value.
  const auto small = worldgen::fbm_noise(77, 12, 12);
  // Example: small[3 * 12 + 5] must equal large[6 * 24 + 10], the sample at twice both
  // coordinates.
  const auto large = worldgen::fbm_noise(77, 24, 24);
  for (std::size_t y = 0; y < 12; ++y) {
    for (std::size_t x = 0; x < 12; ++x) {
      EXPECT_EQ(small[y * 12 + x], large[(2 * y) * 24 + 2 * x]) << x << "," << y;
    }
  }
  // Every sample of the octave sum must stay within [-1, 1].
  for (float v : large)
    EXPECT_LE(std::fabs(v), 1.0f);
}

TEST(Worldgen, StartingActionsRepeatEveryTwentyAgents) {
  // 40 agents are exactly two periods of 20.
  const World w = worldgen::seed(5, 30, 40, {});
  std::array<int, 6> counts{};
  for (std::size_t i = 0; i < 20; ++i)
    ++counts[w.lemmings.action[i]];
  // The counts add up to 20, and action 5 never occurs among the first twenty agents.
  EXPECT_EQ(counts, (std::array<int, 6>{4, 6, 1, 6, 3, 0}));
  for (std::size_t i = 0; i < 20; ++i)
    EXPECT_EQ(w.lemmings.action[i], w.lemmings.action[i + 20]);
  for (std::size_t i = 0; i < 40; ++i) {
    EXPECT_EQ(w.lemmings.psi5[i], 0.5f);
    // Starting energy lies in the half-open range [40, 80).
    EXPECT_GE(w.lemmings.energy[i], 40.0f);
    EXPECT_LT(w.lemmings.energy[i], 80.0f);
    EXPECT_EQ(w.lemmings.age[i], 0u);
    EXPECT_EQ(w.lemmings.hack_timer[i], 0u);
  }
}

TEST(Worldgen, TinyAndEmptyPopulations) {
  // In a one-cell world, every agent must sit at (0, 0).
  const World one = worldgen::seed(9, 1, 3, {});
  ASSERT_EQ(one.lemmings.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(one.lemmings.x[i], 0.0f);
    EXPECT_EQ(one.lemmings.y[i], 0.0f);
  }
  const World none = worldgen::seed(9, 40, 0, {});
  EXPECT_TRUE(none.lemmings.empty());
  EXPECT_EQ(non_finite(none.grid), 0u);
}

TEST(Worldgen, DeepCellsOutsideTheRivers) {
  // Only unstamped deep cells keep psique above 180: they hold no materia and degradacion 2.
  const World w = worldgen::seed(0xd0313107, 240, 10, {});
  int deep = 0;
  for (std::size_t k = 0; k < w.grid.psique.size(); ++k) {
    if (w.grid.psique[k] <= 180.0f)
      continue;
    ++deep;
    EXPECT_LT(w.grid.psique[k], 210.0f);
    EXPECT_EQ(w.grid.materia[k], 0.0f);
    EXPECT_EQ(w.grid.degradacion[k], 2.0f);
  }
  EXPECT_GT(deep, 0);
}

TEST(Worldgen, RiversCapPsiqueAt180) {
  // A world of deep cells (psique 180..210) crossed by a river: stamped cells end at 180.
  World w = World::make(30, 30);
  for (float& v : w.grid.psique)
    v = 200.0f;
  // carve_river takes the generator state by reference and advances it.
  std::uint64_t state = 3;
  worldgen::carve_river(w, state, worldgen::RiverDirection::Vertical, 30, 2.4f, 5.0f);
  int lowered = 0;
  for (float v : w.grid.psique) {
    // Each cell is either untouched at 200 or capped at exactly 180; no value falls in between.
    EXPECT_TRUE(v == 200.0f || v == 180.0f) << v;
    lowered += v == 180.0f ? 1 : 0;
  }
  // More than 30 of the 900 cells must have been lowered.
  EXPECT_GT(lowered, 30);
}

TEST(Worldgen, RiverOfZeroHalfWidthStampsNothing) {
  // Covers zero, negative zero, a negative width and NaN; none of them may stamp a cell or produce
  // a non-finite value.
  for (float half_width : {0.0f, -0.0f, -0.5f, std::nanf("")}) {
    World w = World::make(10, 10);
    for (float& v : w.grid.materia)
      v = 50.0f;
    // This copy of the world is compared with the grid after the call.
    const World before = w;
    std::uint64_t state = 11;
    worldgen::carve_river(w, state, worldgen::RiverDirection::Horizontal, 10, half_width, 2.0f);
    EXPECT_EQ(non_finite(w.grid), 0u) << half_width;
    EXPECT_EQ(w.grid, before.grid) << half_width;
    std::uint64_t expected = 11;
    // Recomputes three steps of a 64-bit multiply-and-add generator from the same start, with
    // unsigned arithmetic wrapping mod 2^64.
    for (int i = 0; i < 3; ++i)
      expected = expected * 6364136223846793005ull + 1442695040888963407ull;
    EXPECT_EQ(state, expected); // the three draws happen whatever the arguments
  }
}

} // namespace
