/*
 * Checks PointCloud::from_world's stride, its choice of dimension and its coordinate order, and
 * from_points' order and its error on a wrong length.
 */
#include <gtest/gtest.h>

#include <vector>

#include "velmorin_topology/point_cloud.h"

namespace velmorin_topology {
namespace {

using velmorin_core::World;

// A world of n agents whose traits and positions encode their index.
World world_with(std::size_t n) {
  World world = World::make(8, 8);
  for (std::size_t i = 0; i < n; ++i) {
    const float f = static_cast<float>(i);
    // As the expected data below show, agent i gets position (i, i + 0.5), traits i .. i + 0.3 and
    // fifth trait -i.
    world.lemmings.spawn_big5(f, f + 0.5f, 10.0f, {f, f + 0.1f, f + 0.2f, f + 0.3f}, -f);
  }
  return world;
}

TEST(PointCloudFromWorld, SubsamplesWithTheCeilingStride) {
  World world = world_with(250);
  // With the fifth traits cleared, the expected cloud has four coordinates per point.
  world.lemmings.psi5.clear();
  const PointCloud cloud = PointCloud::from_world(world, UsePsi::Yes, 120);
  EXPECT_EQ(cloud.dim, 4u);
  ASSERT_EQ(cloud.len, 84u);
  ASSERT_EQ(cloud.data.size(), 84u * 4u);
  // With stride 3, point 1 is agent 3 and point 83 is agent 249, whose fourth trait is 249.3.
  EXPECT_EQ(cloud.point(1)[0], 3.0f);
  EXPECT_EQ(cloud.point(83)[3], 249.3f);
}

TEST(PointCloudFromWorld, StrideOneCases) {
  const World world = world_with(10);
  // A limit of 0, or one at least the population, gives stride 1. A limit of 9 gives ceil(10 / 9)
  // = 2, which is 5 points.
  for (std::size_t max_points : {0u, 10u, 11u}) {
    EXPECT_EQ(PointCloud::from_world(world, UsePsi::Yes, max_points).len, 10u) << max_points;
  }
  EXPECT_EQ(PointCloud::from_world(world, UsePsi::Yes, 9).len, 5u); // stride 2
}

TEST(PointCloudFromWorld, FifthTraitOnlyWhenEveryAgentHasOne) {
  World world = world_with(3);
  const PointCloud five = PointCloud::from_world(world, UsePsi::Yes, 0);
  EXPECT_EQ(five.dim, 5u);
  EXPECT_EQ(five.data, (std::vector<float>{0, 0.1f, 0.2f, 0.3f, -0.0f, 1, 1.1f, 1.2f, 1.3f, -1, 2,
                                           2.1f, 2.2f, 2.3f, -2}));
  // Once one agent lacks a fifth trait, the cloud drops back to four coordinates.
  world.lemmings.psi5.pop_back();
  EXPECT_EQ(PointCloud::from_world(world, UsePsi::Yes, 0).dim, 4u);

  // An empty world gives dimension 4, not 5, because the fifth trait also needs at least one
  // agent.
  const PointCloud empty = PointCloud::from_world(World::make(4, 4), UsePsi::Yes, 120);
  EXPECT_EQ(empty.dim, 4u);
  EXPECT_EQ(empty.len, 0u);
}

TEST(PointCloudFromWorld, PositionsGiveTwoDimensions) {
  const PointCloud cloud = PointCloud::from_world(world_with(2), UsePsi::No, 0);
  EXPECT_EQ(cloud.dim, 2u);
  EXPECT_EQ(cloud.data, (std::vector<float>{0, 0.5f, 1, 1.5f}));
}

TEST(PointCloudFromPoints, KeepsOrderAndRefusesAWrongLength) {
  const std::vector<std::vector<float>> good = {{1, 2}, {3, 4}};
  const auto cloud = PointCloud::from_points(2, good);
  ASSERT_TRUE(cloud.has_value());
  EXPECT_EQ(cloud->len, 2u);
  EXPECT_EQ(cloud->data, (std::vector<float>{1, 2, 3, 4}));

  const std::vector<std::vector<float>> bad = {{1, 2}, {3}};
  const auto refused = PointCloud::from_points(2, bad);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "punto con dimensión incorrecta");
}

} // namespace
} // namespace velmorin_topology
