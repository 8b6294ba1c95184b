/*
 * Checks betti_at on hand-worked clouds, on a 12-point circle at three scales, and on random
 * clouds. In the random case b0 is compared with num_components_at and b1 with a dense GF(2)
 * elimination of every triangle boundary.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "velmorin_topology/betti.h"
#include "velmorin_topology/linkage.h"

namespace velmorin_topology {
namespace {

PointCloud cloud_of(std::size_t dim, const std::vector<std::vector<float>>& points) {
  // value() throws when the points are refused, so the case fails instead of reading an
  // empty result.
  return PointCloud::from_points(dim, points).value();
}

struct BettiCase {
  const char* name;
  std::size_t dim;
  std::vector<std::vector<float>> points;
  float eps;
  Betti expected;
};

TEST(BettiAt, WorkedCases) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<std::vector<float>> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // Worked example: the unit square at eps 1 links its four sides but not the diagonals (about
  // 1.414), which gives 4 edges, 4 - 1 tree edges and no triangles, so b1 = 1. At 1.5 all 6 edges
  // and 4 triangles exist, with a rank of 3, so b1 = 6 - 3 - 3 = 0.
  const std::vector<BettiCase> cases = {
      {"empty", 2, {}, 1.0f, {0, 0}},
      {"zero scale keeps coincident points apart", 2, {{0, 0}, {0, 0}, {0, 0}}, 0.0f, {3, 0}},
      {"negative scale", 2, {{0, 0}, {0, 0}}, -1.0f, {2, 0}},
      {"nan scale links nothing", 2, {{0, 0}, {0, 0}}, nan, {2, 0}},
      {"exactly eps apart is linked", 2, {{0, 0}, {3, 4}}, 5.0f, {1, 0}},
      {"just beyond eps", 2, {{0, 0}, {3, 4}}, 4.999f, {2, 0}},
      {"three mutually linked points", 2, {{0, 0}, {1, 0}, {0.5f, 0.5f}}, 1.0f, {1, 0}},
      {"square: a loop", 2, square, 1.0f, {1, 1}},
      {"square at its diagonal: filled", 2, square, 1.5f, {1, 0}},
      {"no dimensions: all at distance 0", 0, {{}, {}, {}}, 0.1f, {1, 0}},
      {"two far squares",
       2,
       {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {10, 0}, {11, 0}, {11, 1}, {10, 1}},
       1.0f,
       {2, 2}},
  };
  // Each failure is tagged with its case name.
  for (const BettiCase& c : cases) {
    EXPECT_EQ(betti_at(cloud_of(c.dim, c.points), c.eps), c.expected) << c.name;
  }
}

TEST(BettiAt, CircleHasOneLoopUntilItsChordsFillIt) {
  std::vector<std::vector<float>> points;
  const int n = 12;
  for (int k = 0; k < n; ++k) {
    const double t = 2.0 * 3.14159265358979 * k / n;
    points.push_back({static_cast<float>(std::cos(t)), static_cast<float>(std::sin(t))});
  }
  const PointCloud circle = cloud_of(2, points);
  // Neighbour chord 2 sin(15 deg) ~ 0.518, second-neighbour chord 1.0.
  EXPECT_EQ(betti_at(circle, 0.5f), (Betti{12, 0}));
  // At 0.6 only neighbours link, forming a 12-cycle with no triangles. At 2.5, which is above the
  // diameter of 2, the graph is complete and every loop is filled.
  EXPECT_EQ(betti_at(circle, 0.6f), (Betti{1, 1}));
  EXPECT_EQ(betti_at(circle, 2.5f), (Betti{1, 0}));
}

// b1 from a plain dense Gaussian elimination of the boundary matrix, for comparison.
std::size_t reference_b1(const PointCloud& cloud, float eps, std::size_t b0) {
  const std::size_t n = cloud.len;
  const float eps_sq = eps * eps;
  // id[i][j] is the edge number of a linked pair, or -1 when the pair is not linked.
  std::vector<std::vector<int>> id(n, std::vector<int>(n, -1));
  int edges = 0;
  auto linked = [&](std::size_t i, std::size_t j) {
    float s = 0;
    for (std::size_t k = 0; k < cloud.dim; ++k) {
      const float d = cloud.data[i * cloud.dim + k] - cloud.data[j * cloud.dim + k];
      s += d * d;
    }
    return s <= eps_sq;
  };
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      if (linked(i, j))
        id[i][j] = id[j][i] = edges++;
  // Each row is the boundary of one triangle, with a 1 at each of its three edges.
  std::vector<std::vector<std::uint8_t>> rows; // one row per triangle
  for (std::size_t a = 0; a < n; ++a)
    for (std::size_t u = a + 1; u < n; ++u)
      for (std::size_t w = u + 1; w < n; ++w)
        if (id[a][u] >= 0 && id[a][w] >= 0 && id[u][w] >= 0) {
          std::vector<std::uint8_t> row(edges, 0);
          row[id[a][u]] = row[id[a][w]] = row[id[u][w]] = 1;
          rows.push_back(row);
        }
  std::size_t rank = 0;
  // Gauss-Jordan elimination over GF(2): each column that has a pivot raises the rank, and XOR
  // clears that column from every other row.
  for (int col = 0; col < edges && rank < rows.size(); ++col) {
    std::size_t pivot = rank;
    while (pivot < rows.size() && rows[pivot][col] == 0)
      ++pivot;
    if (pivot == rows.size())
      continue;
    std::swap(rows[pivot], rows[rank]);
    for (std::size_t r = 0; r < rows.size(); ++r)
      if (r != rank && rows[r][col])
        for (int c = 0; c < edges; ++c)
          rows[r][c] ^= rows[rank][c];
    ++rank;
  }
  // This is b1 = E - (n - b0) - rank. For the unit square at eps 1 that is 4 - 3 - 0 = 1. Negative
  // values are clamped to 0.
  const long b1 = static_cast<long>(edges) - static_cast<long>(n - b0) - static_cast<long>(rank);
  return b1 > 0 ? static_cast<std::size_t>(b1) : 0;
}

TEST(BettiAt, MatchesDenseEliminationOnRandomClouds) {
  // From sparse to near-complete link graphs, where most vertices are dominated.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coord(0.0f, 1.0f);
  for (int trial = 0; trial < 60; ++trial) {
    // n runs from 4 to 23 and the dimension alternates between 2 and 3 across trials.
    const std::size_t n = 4 + trial % 20;
    const std::size_t dim = 2 + trial % 2;
    std::vector<std::vector<float>> points(n, std::vector<float>(dim));
    for (auto& p : points)
      for (float& c : p)
        c = coord(rng);
    const PointCloud cloud = cloud_of(dim, points);
    // The scales run up to 1.3, which is close to the unit square's diagonal of about 1.414, so
    // the later scales approach complete graphs.
    for (float eps : {0.15f, 0.25f, 0.35f, 0.5f, 0.8f, 1.1f, 1.3f}) {
      const Betti got = betti_at(cloud, eps);
      // b0 is checked against linkage's union of the same pairs.
      EXPECT_EQ(got.b0, num_components_at(cloud, eps));
      EXPECT_EQ(got.b1, reference_b1(cloud, eps, got.b0)) << "trial " << trial << " eps " << eps;
    }
  }
}

} // namespace
} // namespace velmorin_topology
