#include <cstdint>
#include <optional>

#include <gtest/gtest.h>

#include "velmorin_core/world.h"

namespace {

using namespace velmorin_core;

// n agents scattered over a size x size grid by a fixed integer hash, on a coarse lattice of
// positions so that equal distances (ties) are common.
World scattered(std::size_t size, std::size_t n, std::uint32_t salt) {
  World w = World::make(size, size);
  std::uint32_t s = salt;
  const auto next = [&] {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
  };
  for (std::size_t i = 0; i < n; ++i) {
    const float x = static_cast<float>(next() % (size * 2)) * 0.5f;
    const float y = static_cast<float>(next() % (size * 2)) * 0.5f;
    w.lemmings.spawn_big5(x < size - 1 ? x : size - 1.0f, y < size - 1 ? y : size - 1.0f,
                          static_cast<float>(next() % 1000) * 0.1f, {}, 0.5f);
  }
  return w;
}

TEST(TickCtx, ThresholdOf256Agents) {
  SimParams p;
  World below = scattered(40, 255, 1);
  below.rebuild_tick_ctx(p);
  EXPECT_FALSE(below.ctx.poorest);
  EXPECT_FALSE(below.ctx.second_poorest);
  EXPECT_EQ(below.ctx.bucket_cell, 0u);

  World at = scattered(40, 256, 1);
  at.rebuild_tick_ctx(p);
  EXPECT_TRUE(at.ctx.poorest);
  EXPECT_TRUE(at.ctx.second_poorest);
  EXPECT_EQ(at.ctx.bucket_cell, 8u);
  EXPECT_EQ(at.ctx.buckets.size(), 25u);
}

TEST(TickCtx, BlockAndBucketSizes) {
  struct Case {
    std::uint32_t block;
    std::uint32_t bucket_cell;
    std::size_t cols;
    std::size_t density_size;
  };
  const Case cases[] = {{0, 8, 30, 0}, {10, 10, 24, 24 * 24}, {7, 7, 35, 35 * 35}};
  for (const Case& c : cases) {
    World w = scattered(240, 300, 2);
    SimParams p;
    p.density_block = c.block;
    w.rebuild_tick_ctx(p);
    EXPECT_EQ(w.ctx.bucket_cell, c.bucket_cell);
    EXPECT_EQ(w.ctx.bucket_cols, c.cols);
    EXPECT_EQ(w.ctx.bucket_rows, c.cols);
    EXPECT_EQ(w.ctx.density.size(), c.density_size);
    EXPECT_EQ(w.ctx.density_block, c.block);
    std::size_t in_buckets = 0;
    for (const auto& b : w.ctx.buckets)
      in_buckets += b.size();
    EXPECT_EQ(in_buckets, 300u);
    std::uint64_t counted = 0;
    for (std::uint32_t d : w.ctx.density)
      counted += d;
    EXPECT_EQ(counted, c.block == 0 ? 0u : 300u);
  }
}

TEST(TickCtx, PoorestTieBreaks) {
  World w = scattered(40, 300, 3);
  for (float& e : w.lemmings.energy)
    e = 50.0f;
  w.lemmings.energy[0] = 5;
  w.lemmings.energy[1] = 5;
  w.lemmings.energy[2] = 3;
  w.rebuild_tick_ctx(SimParams{});
  EXPECT_EQ(w.ctx.poorest, 2u);
  EXPECT_EQ(w.ctx.second_poorest, 0u);
}

TEST(TickCtx, BucketsKeepTheirStorage) {
  World w = scattered(40, 300, 4);
  w.rebuild_tick_ctx(SimParams{});
  const auto* storage = w.ctx.buckets[0].data();
  const auto capacity = w.ctx.buckets[0].capacity();
  w.rebuild_tick_ctx(SimParams{});
  EXPECT_EQ(w.ctx.buckets[0].data(), storage);
  EXPECT_EQ(w.ctx.buckets[0].capacity(), capacity);
}

TEST(Nearest, IndexedSearchEqualsTheFullScanAfterARebuild) {
  for (std::uint32_t salt = 1; salt <= 4; ++salt) {
    for (std::uint32_t block : {0u, 3u, 16u}) {
      World w = scattered(64, 400, salt);
      SimParams p;
      p.density_block = block;
      w.rebuild_tick_ctx(p);
      ASSERT_NE(w.ctx.bucket_cell, 0u);
      for (std::size_t i = 0; i < w.lemmings.size(); ++i) {
        ASSERT_EQ(w.nearest_indexed(i), w.lemmings.nearest(i)) << "agent " << i;
      }
    }
  }
}

TEST(Nearest, TiesGoToTheLowerIndex) {
  for (std::size_t n : {3u, 300u}) {
    World w = World::make(50, 50);
    w.lemmings.spawn_big5(25, 25, 1, {}, 0.5f);
    for (std::size_t i = 1; i + 2 < n; ++i)
      w.lemmings.spawn_big5(0, 49, 1, {}, 0.5f);
    w.lemmings.spawn_big5(27, 25, 1, {}, 0.5f); // distance 2, higher index
    w.lemmings.spawn_big5(23, 25, 1, {}, 0.5f); // distance 2, highest index
    w.rebuild_tick_ctx(SimParams{});
    EXPECT_EQ(w.nearest_indexed(0), n - 2) << n;
    EXPECT_EQ(w.lemmings.nearest(0), n - 2) << n;
    w.lemmings.x[n - 1] = 25; // now standing on agent 0: distance 0 wins
    EXPECT_EQ(w.lemmings.nearest(0), n - 1);
  }
}

TEST(Nearest, AloneOrEmpty) {
  World w = World::make(5, 5);
  EXPECT_EQ(w.lemmings.nearest(0), std::nullopt);
  w.lemmings.spawn_big5(1, 1, 1, {}, 0.5f);
  w.rebuild_tick_ctx(SimParams{});
  EXPECT_EQ(w.nearest_indexed(0), std::nullopt);
}

// Agent 0 at (4, 4), agent 1 at `from`, agent 2 at (20, 4), and a crowd in the far corner to
// reach 256 agents. Buckets are 8 cells wide.
World with_walker(float from_x, float from_y) {
  World w = World::make(64, 64);
  w.lemmings.spawn_big5(4, 4, 1, {}, 0.5f);
  w.lemmings.spawn_big5(from_x, from_y, 1, {}, 0.5f);
  w.lemmings.spawn_big5(20, 4, 1, {}, 0.5f);
  for (int i = 0; i < 297; ++i)
    w.lemmings.spawn_big5(63, 63, 1, {}, 0.5f);
  w.rebuild_tick_ctx(SimParams{});
  // Agent 1 walks next to agent 0 after the rebuild; it stays in its old bucket.
  w.lemmings.x[1] = 5;
  w.lemmings.y[1] = 4;
  return w;
}

TEST(Nearest, AMovedAgentIsFoundThroughItsOldBucket) {
  // Old bucket (0, 2): ring 2, where agent 2 is found too; the current distance decides.
  World w = with_walker(4, 20);
  EXPECT_EQ(w.nearest_indexed(0), 1u);
}

TEST(Nearest, AMovedAgentBeyondTheStoppingRingIsMissedUntilTheRebuild) {
  // Old bucket (7, 7): the search stops after ring 2 with agent 2 at distance 16, so the
  // walker standing one cell away is not seen, though a full scan sees it.
  World w = with_walker(60, 60);
  EXPECT_EQ(w.lemmings.nearest(0), 1u);
  EXPECT_EQ(w.nearest_indexed(0), 2u);
  w.rebuild_tick_ctx(SimParams{});
  EXPECT_EQ(w.nearest_indexed(0), 1u);
}

} // namespace
