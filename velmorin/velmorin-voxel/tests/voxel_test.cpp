/*
 * Tests the voxel builders against concrete numbers: column heights from materia alone, the
 * shading ramp, what the column cache rewrites and the dirty box each pass leaves, the full
 * rebuild, and how agents are sampled and placed. Heights are read back through column_top, which
 * turns the topmost solid voxel into a count. The last test checks that the cache and voxelize
 * agree on the startup world.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "velmorin_fixture/startup_world.h"
#include "velmorin_voxel/agent_boxes.h"
#include "velmorin_voxel/columns.h"

namespace velmorin_voxel {
namespace {

using velmorin_core::World;

using tavok_3d::voxel::DirtyBox;
using tavok_3d::voxel::VoxelGrid;
using Vec3u = tavok_3d::voxel::Vec3u;

// Voxels in column (x, z): one above its topmost solid voxel, 0 when empty.
std::uint32_t column_top(const VoxelGrid& g, std::uint32_t x, std::uint32_t z) {
  // height_at is empty for a column with no solid voxel, which counts as 0.
  const auto top = g.height_at(x, z);
  return top ? *top + 1 : 0;
}

// The simulator's 3D settings: height from materia alone.
const VoxelConfig kSim{};
const velmorin_iso::ZWeights kMateria{1, 0, 0, 0, 0};

World one_cell(float materia) {
  World w = World::make(1, 1);
  w.grid.materia[0] = materia;
  return w;
}

TEST(ColumnHeight, RoundsClampsAndIgnoresNegativeSums) {
  struct Case {
    const char* name;
    float materia;
    VoxelConfig config;
    std::uint32_t want;
  };
  VoxelConfig flat = kSim;
  flat.base = 0;
  flat.scale = 0;
  VoxelConfig low = kSim;
  low.max_height = 0;
  // max_height 0 gives grid_cap(0) = 1, so both clamp bounds are 1. 1000 × 0.35 + 2 = 352 stops at
  // grid_cap(48) = 47.
  const Case cases[] = {
      {"nothing gives the base", 0, kSim, 2},
      {"negative counts as nothing", -40, kSim, 2},
      {"NaN counts as nothing", std::numeric_limits<float>::quiet_NaN(), kSim, 2},
      {"10 x 0.35 + 2 = 5.5 rounds up", 10, kSim, 6},
      {"capped below the top layer", 1000, kSim, 47},
      {"never below one voxel", 0, flat, 1},
      {"max height 0 still allows one", 50, low, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(column_height(one_cell(c.materia), kMateria, c.config, 0), c.want) << c.name;
}

TEST(Shaded, BottomAtFiftyFivePercentTopAtFull) {
  const Rgba c{1, 0.5f, 2, 1};
  // At factor 1, 0.5 × 255 = 127.5 rounds to 128, and 2 is clamped to 1 before scaling, giving
  // 255.
  EXPECT_EQ(shaded(c, 0, 1), (Rgb8{255, 128, 255}));
  // Level 0 of 3 uses 0.55: 0.55 × 255 = 140.25 gives 140 and 0.275 × 255 = 70.125 gives 70, while
  // blue stays clamped at 255.
  EXPECT_EQ(shaded(c, 0, 3), (Rgb8{140, 70, 255}));
  EXPECT_EQ(shaded(c, 2, 3), (Rgb8{255, 128, 255}));
  // NaN and −1 both become 0; 0.2 × 255 = 51.
  EXPECT_EQ(shaded({std::nanf(""), -1, 0.2f, 1}, 0, 1), (Rgb8{0, 0, 51}));
}

TEST(ColumnCache, FirstPassWritesEverythingThenOnlyChanges) {
  World w = World::make(4, 3);
  for (std::size_t i = 0; i < 12; ++i)
    w.grid.materia[i] = float(i) * 3;
  VoxelGrid grid({4, 48, 3});
  auto cache = ColumnCache::make(4, 3);
  // Every entry starts invalid, so the first pass writes all 12 columns.
  EXPECT_EQ(cache.apply(grid, w, kMateria, kSim), 12u);
  ASSERT_TRUE(grid.dirty());
  EXPECT_EQ(grid.dirty()->min, (Vec3u{0, 0, 0}));
  // Cell 11 holds materia 33: 33 × 0.35 + 2 = 13.55, a column of 14.
  EXPECT_EQ(column_top(grid, 3, 2), column_height(w, kMateria, kSim, 11));
  (void)grid.take_dirty();

  // Every entry matches its column, so no voxel is touched and no dirty box appears.
  EXPECT_EQ(cache.apply(grid, w, kMateria, kSim), 0u);
  EXPECT_FALSE(grid.dirty());

  w.grid.psique[5] = 1; // same height, another colour: column (1, 1) only
  EXPECT_EQ(cache.apply(grid, w, kMateria, kSim), 1u);
  ASSERT_TRUE(grid.dirty());
  // Only column x = 1, z = 1 is rewritten, so the box spans just that column from y 0 upward.
  EXPECT_EQ(grid.dirty()->min, (Vec3u{1, 0, 1}));
  EXPECT_EQ(grid.dirty()->max[0], 1u);
  EXPECT_EQ(grid.dirty()->max[2], 1u);
}

TEST(ColumnCache, ShrinkingClearsTheTopAndGrowingRewritesTheShading) {
  World w = one_cell(0);
  VoxelConfig cfg = kSim;
  cfg.scale = 1;
  cfg.base = 0;
  VoxelGrid grid({1, 48, 1});
  auto cache = ColumnCache::make(1, 1);
  w.grid.materia[0] = 10;
  cache.apply(grid, w, kMateria, cfg);
  EXPECT_EQ(column_top(grid, 0, 0), 10u);

  (void)grid.take_dirty();
  w.grid.materia[0] = 6;
  // Scale 1 and base 0 make the height equal the materia, 10 then 6, so voxels 6 to 9 are cleared.
  EXPECT_EQ(cache.apply(grid, w, kMateria, cfg), 1u);
  EXPECT_EQ(column_top(grid, 0, 0), 6u);
  EXPECT_EQ(grid.dirty()->max[1], 9u); // voxels 6..9 cleared
  EXPECT_EQ(grid.rgba(0, 5, 0)[0], shaded(cache.entries[0].color, 5, 6)[0]);

  (void)grid.take_dirty();
  w.grid.materia[0] = 10;
  cache.apply(grid, w, kMateria, cfg);
  // Growing from 6 back to 10 rewrites the whole column, because every level's shading factor
  // depends on the height.
  EXPECT_EQ(grid.dirty()->min[1], 0u); // every level re-shaded
  EXPECT_EQ(grid.dirty()->max[1], 9u);
  EXPECT_EQ(grid.rgba(0, 5, 0)[0], shaded(cache.entries[0].color, 5, 10)[0]);
}

TEST(ColumnCache, HeightsStayBelowTheGridTop) {
  World w = one_cell(1000);
  VoxelGrid grid({1, 10, 1});
  auto cache = ColumnCache::make(1, 1);
  cache.apply(grid, w, kMateria, kSim);
  // column_height gives 47, but a 10-voxel grid caps at 9, and the cache records the capped value.
  EXPECT_EQ(column_top(grid, 0, 0), 9u);
  EXPECT_EQ(cache.entries[0].height, 9u);
}

TEST(VoxelizeInto, ClearsTheWholeGridThenWritesEveryColumn) {
  World w = World::make(2, 2);
  w.grid.materia = {0, 10, 20, 30};
  VoxelGrid grid({3, 16, 3});
  grid.set(2, 15, 2, {1, 2, 3}); // outside the world: cleared
  (void)grid.take_dirty();
  voxelize_into(grid, w, kMateria, kSim);
  // The clear pass touches every voxel of the 3 × 16 × 3 grid, so the dirty box spans all of it,
  // past the 2 × 2 world.
  EXPECT_EQ(grid.dirty(), (DirtyBox{{0, 0, 0}, {2, 15, 2}}));
  EXPECT_EQ(grid.rgba(2, 15, 2)[3], 0);
  EXPECT_EQ(column_top(grid, 1, 1), 13u); // 30 x 0.35 + 2 = 12.5 rounds to 13
  // Column x = 2 lies outside the world, so it stays empty.
  EXPECT_EQ(column_top(grid, 2, 0), 0u);
}

TEST(AgentBoxes, AtMostSixtyFourAtAnEvenStride) {
  struct Case {
    std::size_t agents, boxes, hidden, stride;
  };
  const Case cases[] = {
      {2500, 63, 2437, 40}, {64, 64, 0, 1}, {65, 33, 32, 2}, {1, 1, 0, 1}, {0, 0, 0, 1}};
  for (const Case& c : cases) {
    World w = World::make(8, 8);
    for (std::size_t i = 0; i < c.agents; ++i)
      w.lemmings.spawn(float(i % 8), float(i % 5), 10, {});
    const auto [boxes, hidden] = lemming_entities(w, kMateria, kSim);
    EXPECT_EQ(boxes.size(), c.boxes) << c.agents;
    EXPECT_EQ(hidden, c.hidden) << c.agents;
    if (boxes.size() > 1) {
      // Box 1 is agent number stride, spawned at x = stride mod 8. At 2500 agents the stride is
      // 40, so x is 0.5.
      EXPECT_EQ(boxes[1].pos[0], float(c.stride % 8) + 0.5f) << c.agents;
    }
  }
}

TEST(AgentBoxes, StandOnTheirColumnInTheColourOfTheirAction) {
  World w = World::make(4, 4);
  w.grid.materia[3 + 0 * 4] = 20;        // 20 x 0.35 + 2 = 9
  w.lemmings.spawn(9.0f, -2.0f, 10, {}); // outside: column (3, 0), drawn where it is
  for (std::uint8_t a : {1, 2, 3, 4, 5, 9}) {
    w.lemmings.spawn(1, 1, 10, {});
    w.lemmings.action.back() = a;
  }
  const auto [boxes, hidden] = lemming_entities(w, kMateria, kSim);
  ASSERT_EQ(boxes.size(), 7u);
  EXPECT_EQ(hidden, 0u);
  // The agent at (9, −2) takes the height 9 of column (3, 0) but keeps its own x and z: 9.5, 9 +
  // 0.85, −1.5.
  EXPECT_EQ(boxes[0].pos, (std::array<float, 3>{9.5f, 9.85f, -1.5f}));
  EXPECT_EQ(boxes[0].half, (std::array<float, 3>{0.42f, 0.85f, 0.42f}));
  EXPECT_EQ(boxes[0].color, (Rgb8{235, 235, 240}));
  const Rgb8 want[] = {{205, 140, 70}, {90, 150, 230}, {90, 205, 130},
                       {240, 215, 90}, {220, 80, 75},  {150, 150, 155}};
  for (std::size_t k = 0; k < 6; ++k)
    EXPECT_EQ(boxes[k + 1].color, want[k]) << k;
  // Agents at (1, 1) stand on a materia-0 column of height 2, so their centre is at 2.85.
  EXPECT_FLOAT_EQ(boxes[1].pos[1], 2.85f);
}

} // namespace
} // namespace velmorin_voxel

namespace velmorin_voxel {
namespace {

TEST(Voxelize, StartupWorldInTheSimulatorsGrid) {
  const World w = velmorin_fixture::startup_world();
  VoxelGrid grid({240, 48, 240});
  auto cache = ColumnCache::make(240, 240);
  // A fresh cache writes all 57,600 columns of the 240 × 240 world.
  EXPECT_EQ(cache.apply(grid, w, kMateria, kSim), 240u * 240u);
  const auto full = voxelize(w, kMateria, kSim);
  EXPECT_EQ(full.dims(), (Vec3u{240, 48, 240}));
  EXPECT_FALSE(full.dirty());
  EXPECT_EQ(full.colors(), grid.colors()); // the same columns either way
  (void)grid.take_dirty();
  EXPECT_EQ(cache.apply(grid, w, kMateria, kSim), 0u);
  EXPECT_FALSE(grid.dirty());
  const auto [boxes, hidden] = lemming_entities(w, kMateria, kSim);
  // These counts match 2500 agents at stride 40: agents 0 to 2480 give 63 boxes, leaving 2437
  // hidden.
  EXPECT_EQ(boxes.size(), 63u);
  EXPECT_EQ(hidden, 2437u);
}

} // namespace
} // namespace velmorin_voxel
