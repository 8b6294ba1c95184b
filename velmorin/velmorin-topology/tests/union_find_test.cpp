/*
 * Checks UnionFind through its public arrays: how unite picks the new root by rank and counts
 * components, how find shortens a chain by path halving, and that an out-of-range index aborts.
 */
#include <gtest/gtest.h>

#include "velmorin_topology/union_find.h"

namespace velmorin_topology {
namespace {

TEST(UnionFind, EqualRanksPutBsRootUnderAs) {
  UnionFind uf = UnionFind::make(4);
  EXPECT_EQ(uf.components, 4u);
  EXPECT_TRUE(uf.unite(2, 3));
  EXPECT_EQ(uf.parent[3], 2u);
  EXPECT_EQ(uf.rank[2], 1u);
  EXPECT_EQ(uf.rank[3], 0u);
  EXPECT_EQ(uf.components, 3u);

  // Lower rank goes under higher, whichever side it is on.
  EXPECT_TRUE(uf.unite(0, 3));
  // The root of 0 is 0 with rank 0 and the root of 3 is 2 with rank 1, so 0 hangs under 2 and rank
  // 2 stays 1.
  EXPECT_EQ(uf.parent[0], 2u);
  EXPECT_EQ(uf.rank[2], 1u);
  EXPECT_FALSE(uf.unite(3, 0));
  EXPECT_EQ(uf.components, 2u);
}

TEST(UnionFind, FindHalvesThePath) {
  UnionFind uf = UnionFind::make(5);
  // A hand-built chain 4 -> 3 -> 2 -> 1 -> 0.
  for (std::uint32_t i = 1; i < 5; ++i)
    uf.parent[i] = i - 1;
  EXPECT_EQ(uf.find(4), 0u);
  // Halving points each visited node at its grandparent: 4 goes to 2, then 2 goes to 0, the root.
  EXPECT_EQ(uf.parent[4], 2u);
  EXPECT_EQ(uf.parent[2], 0u);
  EXPECT_EQ(uf.parent[3], 2u); // skipped, not visited
}

TEST(UnionFindDeathTest, IndexOutOfRangeAborts) {
  UnionFind uf = UnionFind::make(2);
  EXPECT_DEATH(uf.unite(0, 2), "out of range");
}

} // namespace
} // namespace velmorin_topology
