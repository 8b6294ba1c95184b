/*
 * Checks the linkage functions on one-dimensional clouds, whose merge scales are simply the gaps
 * between sorted values.
 */
#include <gtest/gtest.h>

#include <vector>

#include "velmorin_topology/betti.h"
#include "velmorin_topology/linkage.h"

namespace velmorin_topology {
namespace {

PointCloud line(const std::vector<float>& xs) {
  std::vector<std::vector<float>> points;
  for (float x : xs)
    points.push_back({x});
  // Points built from a single value always have dimension 1, so dereferencing without a check is
  // sound here.
  return *PointCloud::from_points(1, points);
}

TEST(Linkage, EmptyCloud) {
  const PointCloud empty = line({});
  EXPECT_EQ(betti_at(empty, 1.0f), (Betti{0, 0}));
  EXPECT_EQ(num_components_at(empty, 1.0f), 0u);
  EXPECT_EQ(largest_component_fraction(empty, 1.0f), 0.0f);
  EXPECT_TRUE(merge_scales(empty).empty());
  EXPECT_EQ(suggested_clusters(empty), 0u);
}

TEST(Linkage, ZeroScaleKeepsEveryPointApart) {
  const PointCloud same = line({2, 2, 2, 2});
  EXPECT_EQ(num_components_at(same, 0.0f), 4u);
  // At scale 0 each of the 4 points is its own group, so the largest group is 1 / 4.
  EXPECT_EQ(largest_component_fraction(same, 0.0f), 0.25f);
  // A scale of 0.5 links the coincident points, which are at distance 0.
  EXPECT_EQ(num_components_at(same, 0.5f), 1u);
  EXPECT_EQ(largest_component_fraction(same, 0.5f), 1.0f);
}

TEST(Linkage, ComponentsAndLargestGroup) {
  const PointCloud cloud = line({0, 1, 2, 10, 11, 30});
  EXPECT_EQ(num_components_at(cloud, 1.0f), 3u); // closed ball: gaps of exactly 1 link
  EXPECT_EQ(largest_component_fraction(cloud, 1.0f), 0.5f);
  // At eps 8 the closed ball joins 2 and 10, giving groups {0..11} and {30}.
  EXPECT_EQ(num_components_at(cloud, 8.0f), 2u);
  EXPECT_EQ(num_components_at(cloud, 0.99f), 6u);
}

TEST(Linkage, MergeScalesAreTheSpanningTreeEdges) {
  // Sorted, the points are 0, 1, 3, 7, and the tree edges are their gaps 1, 2, 4.
  EXPECT_EQ(merge_scales(line({7, 0, 3, 1})), (std::vector<float>{1, 2, 4}));
  EXPECT_EQ(merge_scales(line({5})), std::vector<float>{});
  // Coincident points merge at scale 0, len - 1 times.
  EXPECT_EQ(merge_scales(line({1, 1, 1})), (std::vector<float>{0, 0}));
}

TEST(Linkage, SuggestedClusters) {
  struct Case {
    std::vector<float> xs;
    std::size_t expected;
  };
  // {0, 1, 100} merges at 1 and 99, so the single gap leaves 2 groups. The 8-point case has merges
  // 1, 1, 1, 1, 1, 38, 38, whose widest gap follows the fifth merge, giving 8 - 5 = 3.
  const std::vector<Case> cases = {
      {{4}, 1},
      {{0, 9}, 1},
      {{0, 1, 100}, 2},
      {{0, 50, 51}, 2},
      {{0, 1, 2, 40, 41, 42, 80, 81}, 3},
      {{0, 1, 3, 4}, 2}, // merges 1, 1, 2: the gap 1 -> 2 splits into two groups
      {{0, 1, 3, 6}, 3}, // merges 1, 2, 3: the first of equal gaps wins
  };
  for (const Case& c : cases)
    EXPECT_EQ(suggested_clusters(line(c.xs)), c.expected);
}

} // namespace
} // namespace velmorin_topology
