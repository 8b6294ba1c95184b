#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "velmorin_core/psi_metrics.h"
#include "velmorin_core/world.h"

namespace {

using namespace velmorin_core;

TEST(Polarization, WorkedExamples) {
  EXPECT_EQ(polarization_esteban_ray(std::vector<float>{0, 0, 1, 1}), 0.21875f);
  EXPECT_EQ(polarization_esteban_ray(std::vector<float>{0.3f, 0.3f, 0.3f}), 0.0f);
  EXPECT_EQ(polarization_esteban_ray(std::vector<float>{0.3f}), 0.0f);
  EXPECT_EQ(polarization_esteban_ray(std::vector<float>{}), 0.0f);
  // Three equal shares in bins 0, 3 and 7 of [0, 8]: centres 0.5, 3.5, 7.5.
  const double third = 1.0 / 3.0;
  // The cube is one share squared times the other share. The 2 counts each unordered pair in both
  // orders, and 3, 7 and 4 are the gaps between centres: 0.5 to 3.5, 0.5 to 7.5 and 3.5 to 7.5.
  const double expected = third * third * third * 2 * (3 + 7 + 4);
  EXPECT_FLOAT_EQ(polarization_esteban_ray(std::vector<float>{0, 3.2f, 8}),
                  static_cast<float>(expected));
}

TEST(Polarization, NaNGoesToTheFirstBin) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A NaN is counted in the same bin as 0, so both lists give the same score.
  EXPECT_EQ(polarization_esteban_ray(std::vector<float>{nan, 1, 0, 1}),
            polarization_esteban_ray(std::vector<float>{0, 1, 0, 1}));
}

TEST(MoransI, NeighbourPairsOnly) {
  // Two clusters far apart; values alike within a cluster give I = 1.
  const std::vector<float> xs = {0, 1, 100, 101};
  const std::vector<float> ys = {0, 0, 0, 0};
  const std::vector<float> v = {0, 0, 1, 1};
  // Only pairs (0, 1) and (2, 3) lie within distance 1, and the bound is inclusive. With m = 0.5
  // and deviations (-0.5, -0.5, 0.5, 0.5), N = 4 * 0.25 = 1, W = 4 and S2 = 1, so I = (4 / 4) * (1
  // / 1) = 1.
  EXPECT_FLOAT_EQ(morans_i_for(v, xs, ys, 1.0f), 1.0f);
  // Values opposite within each pair give I = -1.
  EXPECT_FLOAT_EQ(morans_i_for(std::vector<float>{0, 1, 0, 1}, xs, ys, 1.0f), -1.0f);
  // A radius smaller than every distance: no pair, I = 0.
  EXPECT_EQ(morans_i_for(v, xs, ys, 0.5f), 0.0f);
  // No positive radius, no spread or too few values.
  EXPECT_EQ(morans_i_for(v, xs, ys, 0.0f), 0.0f);
  // A NaN radius fails the r > 0 test, like zero does.
  EXPECT_EQ(morans_i_for(v, xs, ys, std::numeric_limits<float>::quiet_NaN()), 0.0f);
  // Every value equals the mean, so S2 is 0 and the division is skipped.
  EXPECT_EQ(morans_i_for(std::vector<float>{2, 2, 2, 2}, xs, ys, 5.0f), 0.0f);
  EXPECT_EQ(morans_i_for(std::vector<float>{1}, std::vector<float>{0}, std::vector<float>{0}, 5.0f),
            0.0f);
  // One value per position: a shorter list would be read past its end.
  EXPECT_DEATH((void)morans_i_for(std::vector<float>{0, 0, 1}, xs, ys, 1.0f), "differ in length");
  EXPECT_DEATH((void)morans_i_for(v, xs, std::vector<float>{0, 0}, 1.0f), "differ in length");
}

// Moran's I exactly as defined: every ordered pair, i outer, j inner.
float reference_moran(const std::vector<float>& v, const std::vector<float>& xs,
                      const std::vector<float>& ys, float r) {
  const std::size_t n = v.size();
  // The negated test also sends a NaN radius to 0.
  if (n < 2 || !(r > 0))
    return 0;
  double sum = 0;
  for (const float x : v)
    sum += x;
  const double m = sum / static_cast<double>(n);
  double s2 = 0;
  for (const float x : v)
    s2 += (x - m) * (x - m);
  // Constant values give no spread to divide by.
  if (s2 < 1e-12)
    return 0;
  double num = 0;
  double w = 0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      if (j == i)
        continue;
      // Distances are formed and compared in float while the sums run in double. The function
      // under test must match both choices and the loop order for the results to be bit-identical.
      const float dx = xs[j] - xs[i];
      const float dy = ys[j] - ys[i];
      if (dx * dx + dy * dy <= r * r) {
        num += (v[j] - m) * (v[i] - m);
        w += 1;
      }
    }
  }
  if (w < 1e-12)
    return 0;
  // I = (n / W) * (N / S2), where W counts ordered neighbour pairs, so each unordered pair counts
  // twice.
  return static_cast<float>((static_cast<double>(n) / w) * (num / s2));
}

TEST(MoransI, BitIdenticalToTheFullPairScan) {
  std::uint64_t state = 12345;
  const auto draw = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // The top 24 bits of the state, scaled by 2^-24, give a float in [0, 1).
    return static_cast<float>(state >> 40) * 0x1p-24f;
  };
  struct Cloud {
    float extent;
    float radius;
    std::size_t n;
    bool on_lattice; // integer positions: many pairs exactly at the radius
  };
  // Clouds include a radius wider than the extent (every pair neighbours), a zero extent (everyone
  // at one point), a very sparse cloud and a radius below the lattice step.
  const Cloud clouds[] = {{240, 6, 800, false},
                          {240, 6, 600, true},
                          {10, 3, 300, true},
                          {2, 50, 200, false},
                          {1e6f, 0.5f, 300, false},
                          {240, 0.001f, 300, true},
                          {0, 1, 50, false},
                          // The squared radius underflows: squared distances that underflow
                          // to 0 pass the test however many radii apart the agents are.
                          {1e-22f, 1e-30f, 50, false}};
  for (const Cloud& c : clouds) {
    std::vector<float> xs, ys, v;
    for (std::size_t i = 0; i < c.n; ++i) {
      float x = draw() * c.extent;
      float y = draw() * c.extent;
      if (c.on_lattice) {
        x = std::floor(x);
        y = std::floor(y);
      }
      xs.push_back(x);
      ys.push_back(y);
      v.push_back(draw() + x * 0.01f);
    }
    EXPECT_EQ(morans_i_for(v, xs, ys, c.radius), reference_moran(v, xs, ys, c.radius))
        << c.extent << " " << c.radius;
  }
  // Positions that are not finite take the full scan.
  std::vector<float> xs = {0, 1, std::numeric_limits<float>::infinity(), 2, 3};
  std::vector<float> ys = {0, 0, 0, std::numeric_limits<float>::quiet_NaN(), 0};
  std::vector<float> v = {1, 2, 3, 4, 5};
  // A NaN coordinate fails every distance test. Under an infinite radius r * r is infinite, so an
  // infinite distance still passes.
  EXPECT_EQ(morans_i_for(v, xs, ys, 2.0f), reference_moran(v, xs, ys, 2.0f));
  EXPECT_EQ(morans_i_for(v, xs, ys, std::numeric_limits<float>::infinity()),
            reference_moran(v, xs, ys, std::numeric_limits<float>::infinity()));
}

TEST(MoransI, SamePositionCountsAsNeighbour) {
  const std::vector<float> xs = {3, 3, 3};
  const std::vector<float> ys = {4, 4, 4};
  // m = 1, deviations (-1, 0, 1): N = 2 * (0 + -1 + 0) = -2 over W = 6 pairs, S2 = 2.
  EXPECT_FLOAT_EQ(morans_i_for(std::vector<float>{0, 1, 2}, xs, ys, 0.001f),
                  static_cast<float>((3.0 / 6.0) * (-2.0 / 2.0)));
}

// Positions fall in [0, 64) and trait values in [0, 1). Actions cycle through 0 to 6.
World scattered_world(std::size_t n) {
  World w = World::make(64, 64);
  for (std::size_t i = 0; i < n; ++i) {
    const float f = static_cast<float>(i);
    w.lemmings.spawn_big5(std::fmod(f * 7.31f, 64.0f), std::fmod(f * 3.17f, 64.0f), 10,
                          {std::fmod(f * 0.37f, 1.0f), std::fmod(f * 0.61f, 1.0f),
                           std::fmod(f * 0.13f, 1.0f), std::fmod(f * 0.89f, 1.0f)},
                          std::fmod(f * 0.29f, 1.0f));
    w.lemmings.action.back() = static_cast<std::uint8_t>(i % 7);
  }
  return w;
}

TEST(PsiMetrics, EachTraitMatchesTheSingleTraitFunctions) {
  const World w = scattered_world(300);
  const PsiMetrics m = PsiMetrics::from_world(w);
  const auto& a = w.lemmings;
  for (std::size_t d = 0; d < 4; ++d) {
    std::vector<float> trait;
    for (const auto& p : a.psi)
      trait.push_back(p[d]);
    EXPECT_EQ(m.polar[d], polarization_esteban_ray(trait)) << d;
    // from_world uses a Moran radius of 6.
    EXPECT_EQ(m.moran[d], morans_i_for(trait, a.x, a.y, 6.0f)) << d;
  }
  EXPECT_EQ(m.polar5, polarization_esteban_ray(a.psi5));
  EXPECT_EQ(m.moran5, morans_i_for(a.psi5, a.x, a.y, 6.0f));
  // A nonzero value shows the fifth trait really is measured.
  EXPECT_NE(m.moran5, 0.0f);

  const PsiMetrics wide = PsiMetrics::from_world_with_moran_radius(w, 20.0f);
  // The radius changes only Moran's I, never polarization.
  EXPECT_EQ(wide.polar, m.polar);
  EXPECT_NE(wide.moran, m.moran);
}

TEST(PsiMetrics, FifthTraitOnlyWhenComplete) {
  World w = scattered_world(50);
  // One value short of the agent count, so the fifth trait is skipped.
  w.lemmings.psi5.pop_back();
  const PsiMetrics m = PsiMetrics::from_world(w);
  EXPECT_EQ(m.polar5, 0.0f);
  EXPECT_EQ(m.moran5, 0.0f);
}

TEST(PsiMetrics, FewerThanTwoAgentsGiveZero) {
  World w = scattered_world(1);
  EXPECT_EQ(PsiMetrics::from_world(w), PsiMetrics{});
  EXPECT_EQ(PsiMetrics::from_world(World::make(4, 4)), PsiMetrics{});
}

TEST(PsiMetrics, Correlations) {
  World w = World::make(8, 8);
  // Trait 0 is 1 exactly for the agents doing action 1.
  for (int i = 0; i < 8; ++i) {
    const bool extracts = i < 2;
    w.lemmings.spawn(static_cast<float>(i), 0, 10, {extracts ? 1.0f : 0.0f, 0.5f, 0, 0});
    w.lemmings.action.back() = extracts ? 1 : 0;
  }
  const PsiMetrics m = PsiMetrics::from_world(w);
  // p = 1/4, mean 0.25, sigma 0.4330127: sqrt(1/3) * 0.75 / sigma = 1.
  EXPECT_FLOAT_EQ(m.corr[0][1], 1.0f);
  // Action 0 is done by exactly the agents that do not do action 1, so its correlation is the
  // mirror image.
  EXPECT_FLOAT_EQ(m.corr[0][0], -1.0f);
  for (std::size_t a = 2; a < 6; ++a)
    EXPECT_EQ(m.corr[0][a], 0.0f); // p = 0
  for (std::size_t a = 0; a < 6; ++a)
    EXPECT_EQ(m.corr[1][a], 0.0f); // no variance
}

TEST(PsiMetrics, OneActionForAllGivesZeroCorrelation) {
  World w = scattered_world(40);
  for (auto& act : w.lemmings.action)
    act = 3;
  // With one action for all, the action indicator has no variance, so every entry stays 0.
  const PsiMetrics m = PsiMetrics::from_world(w);
  for (const auto& row : m.corr) {
    for (const float c : row)
      EXPECT_EQ(c, 0.0f);
  }
}

TEST(KMeans, AbsentBelowThreeAgents) {
  EXPECT_FALSE(kmeans_psi(scattered_world(2)).has_value());
  EXPECT_FALSE(kmeans_psi(World::make(2, 2)).has_value());
}

TEST(KMeans, ThreeDistinctAgentsKeepTheirClusters) {
  World w = World::make(4, 4);
  w.lemmings.spawn(0, 0, 1, {0, 0, 0, 0});
  w.lemmings.spawn(0, 0, 1, {1, 0, 0, 0});
  w.lemmings.spawn(0, 0, 1, {0, 1, 0, 1});
  const auto k = kmeans_psi(w);
  ASSERT_TRUE(k);
  EXPECT_EQ(k->labels, (std::vector<std::uint8_t>{0, 1, 2}));
  EXPECT_EQ(k->counts, (std::array<std::uint32_t, 3>{1, 1, 1}));
  EXPECT_EQ(k->inertia, 0.0f);
  // Even with nothing to move, the count is 2 here.
  EXPECT_EQ(k->iterations, 2u);
  EXPECT_EQ(k->centroids[2], (std::array<float, 4>{0, 1, 0, 1}));
}

TEST(KMeans, SeparatesGroupsAndBreaksTiesLow) {
  World w = World::make(4, 4);
  const Psi groups[3] = {{0, 0, 0, 0}, {5, 5, 5, 5}, {-5, 5, -5, 5}};
  // Round-robin start mixes the groups; k-means must pull them apart.
  for (int i = 0; i < 12; ++i)
    w.lemmings.spawn(0, 0, 1, groups[(i / 4) % 3]);
  const auto k = kmeans_psi(w);
  ASSERT_TRUE(k);
  for (int g = 0; g < 3; ++g) {
    for (int i = 1; i < 4; ++i)
      EXPECT_EQ(k->labels[g * 4 + i], k->labels[g * 4]) << g << i;
  }
  EXPECT_NE(k->labels[0], k->labels[4]);
  EXPECT_NE(k->labels[4], k->labels[8]);
  EXPECT_NE(k->labels[0], k->labels[8]);
  EXPECT_EQ(k->counts, (std::array<std::uint32_t, 3>{4, 4, 4}));
  EXPECT_EQ(k->inertia, 0.0f);
  EXPECT_GE(k->iterations, 2u);
  EXPECT_LE(k->iterations, 20u);

  // Identical agents: every distance ties, so everyone joins cluster 0.
  World same = World::make(4, 4);
  for (int i = 0; i < 6; ++i)
    same.lemmings.spawn(0, 0, 1, {0.5f, 0.5f, 0.5f, 0.5f});
  const auto t = kmeans_psi(same);
  ASSERT_TRUE(t);
  // All distances tie, so the lowest cluster index wins.
  EXPECT_EQ(t->labels, std::vector<std::uint8_t>(6, 0));
  EXPECT_EQ(t->counts, (std::array<std::uint32_t, 3>{6, 0, 0}));
}

} // namespace
