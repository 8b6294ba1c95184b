/*
 * Tests social contagion, in which agents within social_radius pull their psi (and psi5 in
 * five-trait mode) towards each other's at contagion_rate. Pairs too far apart in psi for a
 * nonzero homophily_threshold are skipped. Updates read the old values of all agents, so a rate of
 * 1 swaps two lone partners. The neighbour search by cell index is checked on its own and against
 * a plain scan over crowds on a half-cell lattice. The scan, the index and the default choice
 * between them must give identical bits.
 */
#include <cstdint>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "velmorin_physics/social.h"
#include "velmorin_physics/spatial.h"

namespace {

using namespace velmorin_core;
using velmorin_physics::social::apply_social_contagion;
using velmorin_physics::social::NeighbourSearch;
using velmorin_physics::spatial::CellIndex;

// A homophily of 0, the default here, filters nobody.
SimParams contagion(float radius, float rate, float homophily = 0.0f) {
  SimParams p;
  p.social_radius = radius;
  p.contagion_rate = rate;
  p.homophily_threshold = homophily;
  return p;
}

TEST(Contagion, NeighboursExchangeTheirPsi) {
  World w = World::make(10, 10);
  // spawn_big5 takes x, y, energy, psi and the agent's psi5 value.
  w.lemmings.spawn_big5(2, 2, 1, {1, 0, 0, 0}, 0.5f);
  w.lemmings.spawn_big5(3, 2, 1, {0, 1, 0, 0}, 0.5f);
  w.lemmings.spawn_big5(9, 9, 1, {5, 5, 5, 5}, 0.5f); // nobody within reach
  World swapped = w;
  apply_social_contagion(swapped, contagion(2, 1));
  EXPECT_EQ(swapped.lemmings.psi[0], (Psi{0, 1, 0, 0}));
  EXPECT_EQ(swapped.lemmings.psi[1], (Psi{1, 0, 0, 0}));
  EXPECT_EQ(swapped.lemmings.psi[2], (Psi{5, 5, 5, 5}));
  // At rate 0.5 each agent moves halfway, so (1,0,0,0) and (0,1,0,0) both become (0.5,0.5,0,0).
  apply_social_contagion(w, contagion(2, 0.5f));
  EXPECT_EQ(w.lemmings.psi[0], (Psi{0.5f, 0.5f, 0, 0}));
  EXPECT_EQ(w.lemmings.psi[1], (Psi{0.5f, 0.5f, 0, 0}));
}

TEST(Contagion, RadiusIsInclusive) {
  World w = World::make(10, 10);
  w.lemmings.spawn_big5(2, 2, 1, {0, 0, 0, 0}, 0.5f);
  // This agent stands exactly 3 units from agent 0 along x.
  w.lemmings.spawn_big5(5, 2, 1, {1, 1, 1, 1}, 0.5f);
  World exact = w;
  apply_social_contagion(exact, contagion(3, 1));
  EXPECT_EQ(exact.lemmings.psi[0], (Psi{1, 1, 1, 1}));
  // 2.9999998f is the float just below 3, which leaves the pair out.
  apply_social_contagion(w, contagion(2.9999998f, 1));
  EXPECT_EQ(w.lemmings.psi[0], (Psi{0, 0, 0, 0}));
}

TEST(Contagion, HomophilyFilter) {
  World w = World::make(10, 10);
  w.lemmings.spawn_big5(2, 2, 1, {0, 0, 0, 0}, 0.5f);
  w.lemmings.spawn_big5(3, 2, 1, {0.6f, 0, 0, 0}, 0.5f);
  World filtered = w;
  // The two agents differ by 0.6 in one trait, more than the threshold of 0.5 allows, so nothing
  // is exchanged.
  apply_social_contagion(filtered, contagion(2, 1, 0.5f));
  EXPECT_EQ(filtered.lemmings.psi[0], (Psi{0, 0, 0, 0}));
  apply_social_contagion(w, contagion(2, 1, 0.0f));
  EXPECT_EQ(w.lemmings.psi[0], (Psi{0.6f, 0, 0, 0}));
}

TEST(Contagion, FiveTraitModeOnlyWithACompleteList) {
  World w = World::make(10, 10);
  w.lemmings.spawn_big5(2, 2, 1, {0, 0, 0, 0}, 0.0f);
  w.lemmings.spawn_big5(3, 2, 1, {1, 0, 0, 0}, 1.0f);
  SimParams p = contagion(2, 0.5f);
  p.big_five = true;
  World complete = w;
  // psi5 values of 0 and 1 meet at 0.5 with rate 0.5.
  apply_social_contagion(complete, p);
  EXPECT_EQ(complete.lemmings.psi5, (std::vector<float>{0.5f, 0.5f}));
  w.lemmings.spawn_big5(9, 9, 1, {}, 0.5f);
  // Now there are three agents but only two psi5 values. Five-trait mixing is skipped, yet psi
  // still mixes, as the last check shows.
  w.lemmings.psi5.pop_back(); // incomplete: psi5 stays
  apply_social_contagion(w, p);
  EXPECT_EQ(w.lemmings.psi5, (std::vector<float>{0.0f, 1.0f}));
  EXPECT_EQ(w.lemmings.psi[0][0], 0.5f);
}

TEST(Contagion, OffSwitches) {
  World w = World::make(10, 10);
  w.lemmings.spawn_big5(2, 2, 1, {0, 0, 0, 0}, 0.5f);
  w.lemmings.spawn_big5(3, 2, 1, {1, 0, 0, 0}, 0.5f);
  const World before = w;
  // A radius of 0, a rate of 0 and a negative radius each leave the whole world equal to before.
  for (const SimParams& p : {contagion(0, 1), contagion(2, 0), contagion(-1, 1)}) {
    apply_social_contagion(w, p);
    EXPECT_EQ(w, before);
  }
}

// n agents with varied psi; positions on a half-cell lattice so that many distances equal
// the radius exactly.
World crowd(std::size_t n, std::size_t size, std::uint32_t salt) {
  World w = World::make(size, size);
  std::uint32_t s = salt;
  const auto next = [&] {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
  };
  for (std::size_t i = 0; i < n; ++i) {
    // next() % (2 × size − 1) lies in 0..2 × size − 2. Halved, that gives 0..size − 1 in steps of
    // 0.5, always inside the grid.
    const float x = static_cast<float>(next() % (2 * size - 1)) * 0.5f;
    const float y = static_cast<float>(next() % (2 * size - 1)) * 0.5f;
    Psi psi;
    for (float& t : psi)
      t = static_cast<float>(next() % 100000) * 1e-5f;
    w.lemmings.spawn_big5(x, y, 1, psi, static_cast<float>(next() % 1000) * 1e-3f);
  }
  return w;
}

bool same_psi(const World& a, const World& b) {
  // psi is compared byte by byte, so -0 against +0 counts as a difference, as bit-for-bit
  // agreement requires.
  return a.lemmings.psi.size() == b.lemmings.psi.size() &&
         std::memcmp(a.lemmings.psi.data(), b.lemmings.psi.data(),
                     a.lemmings.psi.size() * sizeof(Psi)) == 0 &&
         a.lemmings.psi5 == b.lemmings.psi5;
}

TEST(Contagion, CellIndexAndPlainScanGiveTheSameBits) {
  for (std::size_t n : {255u, 256u, 300u}) {
    for (float radius : {0.25f, 1.0f, 2.5f, 6.0f, 30.0f, 100.0f}) {
      for (bool five : {false, true}) {
        // Homophily applies only from radius 5 on, so crowds both with and without the filter are
        // covered.
        SimParams p = contagion(radius, 0.05f, radius < 5 ? 0.0f : 0.7f);
        p.big_five = five;
        // The salt depends only on n, so all three copies start from the same world.
        World base = crowd(n, 40, static_cast<std::uint32_t>(n) + 17);
        World scanned = base;
        World indexed = base;
        World chosen = base;
        apply_social_contagion(scanned, p, NeighbourSearch::PlainScan);
        apply_social_contagion(indexed, p, NeighbourSearch::CellIndex);
        apply_social_contagion(chosen, p);
        EXPECT_TRUE(same_psi(scanned, indexed)) << n << " agents, radius " << radius;
        EXPECT_TRUE(same_psi(scanned, chosen)) << n << " agents, radius " << radius;
        // This guards against a vacuous pass: contagion must have changed something.
        EXPECT_FALSE(same_psi(scanned, base)) << n << " agents, radius " << radius;
      }
    }
  }
}

TEST(Contagion, TinyRadiusWithManyAgentsStaysSmall) {
  // A cell of the index is at least one grid cell: with a radius of 1e-6 on a 240-cell
  // grid, cells of the radius's width would be 5.76e16 lists.
  World w = crowd(400, 240, 5);
  w.lemmings.x[1] = w.lemmings.x[0];
  w.lemmings.y[1] = w.lemmings.y[0]; // the only pair within reach
  World scanned = w;
  // Saved before the call, because rate 1 overwrites agent 1's psi with agent 0's.
  const Psi partner = w.lemmings.psi[1];
  const SimParams p = contagion(1e-6f, 1.0f);
  apply_social_contagion(w, p);
  apply_social_contagion(scanned, p, NeighbourSearch::PlainScan);
  EXPECT_TRUE(same_psi(w, scanned));
  EXPECT_EQ(w.lemmings.psi[0], partner);
}

TEST(CellIndex, BuildAndCandidates) {
  const std::vector<float> xs{0.5f, 9.5f, 5.0f, 2.0f, 9.9f, -3.0f, 50.0f};
  const std::vector<float> ys{0.5f, 9.5f, 5.0f, 8.0f, 0.1f, 1.0f, 50.0f};
  // An extent of 9 with cells of 3 gives 3 × 3. Positions outside are clamped to the nearest
  // border cell: (-3, 1) joins cell 0, (9.9, 0.1) goes to cell 2 and (50, 50) to cell 8.
  const CellIndex index = CellIndex::build(xs, ys, 0, 0, 9, 9, 3);
  EXPECT_EQ(index.cols, 3u);
  EXPECT_EQ(index.rows, 3u);
  EXPECT_EQ(index.cells[0], (std::vector<std::uint32_t>{0, 5})); // outside: border cell
  EXPECT_EQ(index.cells[8], (std::vector<std::uint32_t>{1, 6}));
  // out starts with a stray 99 to show that it is replaced, not appended to.
  std::vector<std::uint32_t> out{99};
  // Cell 0 and its neighbours 1, 3 and 4 are searched. Only cell 4 adds an agent (number 2),
  // giving {0, 2, 5}.
  index.candidates_sorted(0.1f, 0.1f, 0, 0, out); // corner: 2 x 2 cells
  EXPECT_EQ(out, (std::vector<std::uint32_t>{0, 2, 5}));
  // The centre cell's neighbourhood spans all nine cells, so every agent is a candidate.
  index.candidates_sorted(4.5f, 4.5f, 0, 0, out);
  EXPECT_EQ(out, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6}));
}

TEST(CellIndex, FarCornerCloserThanOneCell) {
  const std::vector<float> xs{0.0f};
  // An extent of 0.5 × 0.1 with cells of 4 still gives one cell, not zero.
  const CellIndex index = CellIndex::build(xs, xs, 0, 0, 0.5f, 0.1f, 4);
  EXPECT_EQ(index.cols, 1u);
  EXPECT_EQ(index.rows, 1u);
}

TEST(CellIndexDeathTest, CellSizeMustBePositive) {
  const std::vector<float> xs{0.0f};
  EXPECT_DEATH((void)CellIndex::build(xs, xs, 0, 0, 5, 5, 0.0f), "cell_size debe ser positivo");
  EXPECT_DEATH((void)CellIndex::build(xs, xs, 0, 0, 5, 5, -1.0f), "cell_size debe ser positivo");
  EXPECT_DEATH((void)CellIndex::build(xs, xs, 0, 0, 5, 5, std::nanf("")),
               "cell_size debe ser positivo");
  const float inf = std::numeric_limits<float>::infinity();
  // An infinite extent would need unbounded cells, so the build aborts instead.
  EXPECT_DEATH((void)CellIndex::build(xs, xs, 0, 0, inf, inf, 1.0f), "too many cells");
}

} // namespace
