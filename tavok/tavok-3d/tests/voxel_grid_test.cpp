/*
 * Exercises VoxelGrid as a value type with no GPU behind it. Writes inside the grid grow an
 * inclusive dirty box that `take_dirty` hands out once, while writes outside it are dropped.
 * Roughness and bevel are packed into two bytes, with out-of-range and non-finite inputs clamped.
 * Every extract (fine boxes, 8³ bricks, coarse occupancy cells) lays voxels out x fastest, then y,
 * then z. The fine extract refuses any box that leaves the grid, while brick extracts pad past the
 * grid's edge with zeros.
 */
#include <tavok_3d/voxel.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace tavok_3d::voxel {
namespace {

TEST(VoxelGrid, WritesGrowTheDirtyBoxAndOutsideWritesChangeNothing) {
  VoxelGrid g({8, 4, 8});
  // x = 8 equals the width, so this write falls outside and leaves no dirty box; the y = 4 write
  // below is outside the same way.
  g.set(8, 0, 0, {1, 2, 3});
  EXPECT_FALSE(g.dirty());
  g.set(1, 2, 3, {1, 2, 3});
  g.set(5, 0, 7, {1, 2, 3});
  g.set(0, 4, 0, {1, 2, 3});
  ASSERT_TRUE(g.dirty());
  // The box spans the inside writes per axis, both ends inclusive: x from 1 to 5, y from 0 to 2, z
  // from 3 to 7.
  EXPECT_EQ(*g.dirty(), (DirtyBox{{1, 0, 3}, {5, 2, 7}}));
  // A plain `set` stores the colour with alpha 255.
  EXPECT_EQ(g.rgba(1, 2, 3), (std::array<std::uint8_t, 4>{1, 2, 3, 255}));
  EXPECT_TRUE(g.take_dirty());
  // The first call returns the box and clears it, so a second call has nothing to return.
  EXPECT_FALSE(g.take_dirty());
  g.set_detail(2, 2, 2, 1.0f, 1.0f); // detail alone is not a change to upload
  EXPECT_FALSE(g.dirty());
}

TEST(VoxelGrid, DetailEncodingAndBrush) {
  struct Case {
    float roughness, bevel;
    Detail bytes;
  } cases[] = {{1.5f, 1.0f, {255, 255}},
               {0.0f, 0.0f, {1, 1}},
               {-3.0f, -1.0f, {1, 1}},
               {0.75f, 0.5f, {128, 128}},
               {9.0f, 2.0f, {255, 255}}};
  // The cases fit the byte 1 + 254 × value / maximum, rounded and clamped, with maximum 1.5 for
  // roughness and 1.0 for bevel: 0.75 gives 1 + 127 = 128, and any value at or below 0 gives 1.
  for (const Case& c : cases)
    EXPECT_EQ(encode_detail(c.roughness, c.bevel), c.bytes) << c.roughness << " " << c.bevel;

  VoxelGrid g({4, 4, 4});
  g.set(1, 1, 1, {9, 9, 9});
  // A write with no brush set leaves the detail at {0, 0}, which no encoded value produces.
  EXPECT_EQ(g.detail_at(1, 1, 1), (Detail{0, 0}));
  g.set_detail_brush(1.5f, 0.0f);
  g.set_rgba(2, 1, 1, {9, 9, 9}, 100);
  // The brush's encoded detail (1.5 → 255, 0 → 1) is stamped on every later write.
  EXPECT_EQ(g.detail_at(2, 1, 1), (Detail{255, 1}));
  g.clear(2, 1, 1);
  EXPECT_EQ(g.detail_at(2, 1, 1), (Detail{0, 0}));
  // Clearing zeroes both the detail and the alpha.
  EXPECT_EQ(g.rgba(2, 1, 1)[3], 0);
}

// Casting a NaN to a byte is undefined: a NaN counts as 0, as a negative value does.
TEST(VoxelGrid, DetailEncodingOfNonFiniteAndOutOfRangeValues) {
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    float roughness, bevel;
    Detail bytes;
  } cases[] = {{kNan, kNan, {1, 1}},     {kNan, 0.5f, {1, 128}},   {0.75f, -kNan, {128, 1}},
               {kInf, kInf, {255, 255}}, {-kInf, -kInf, {1, 1}},   {-0.1f, -0.0f, {1, 1}},
               {1.6f, 1.01f, {255, 255}}, {0.3f, 0.25f, {52, 65}}, {1.5f, 1.0f, {255, 255}}};
  // With the same formula, roughness 0.3 gives 1 + 50.8 → 52 and bevel 0.25 gives 1 + 63.5 → 65.
  for (const Case& c : cases)
    EXPECT_EQ(encode_detail(c.roughness, c.bevel), c.bytes) << c.roughness << " " << c.bevel;

  VoxelGrid g({2, 2, 2});
  g.set_detail(1, 1, 1, kNan, kNan);
  EXPECT_EQ(g.detail_at(1, 1, 1), (Detail{1, 1}));
  g.set_detail_brush(kNan, kInf);
  g.set(0, 0, 0, {1, 1, 1});
  // A NaN in the brush clamps like a direct NaN write, to 1, and infinity clamps to 255.
  EXPECT_EQ(g.detail_at(0, 0, 0), (Detail{1, 255}));
}

// A box that leaves the grid is refused whole rather than read past the colours' end.
TEST(VoxelGrid, ExtractFineReadsOnlyBoxesInsideTheGrid) {
  VoxelGrid g({4, 4, 4});
  for (std::uint32_t z = 0; z < 4; ++z)
    for (std::uint32_t y = 0; y < 4; ++y)
      for (std::uint32_t x = 0; x < 4; ++x)
        g.set_rgba(x, y, z, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                             static_cast<std::uint8_t>(z)},
                   static_cast<std::uint8_t>(100 + x + 4 * y + 16 * z));
  // The last three cases make origin + size, or the byte count, overflow 32 bits.
  constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
  struct Case {
    const char* name;
    Vec3u origin, size;
    bool inside;
  } cases[] = {
      {"inside", {1, 1, 1}, {2, 2, 2}, true},
      {"whole grid", {0, 0, 0}, {4, 4, 4}, true},
      {"touching the far corner", {2, 3, 3}, {2, 1, 1}, true},
      {"empty box", {4, 4, 4}, {0, 0, 0}, true},
      {"crossing x", {2, 3, 3}, {4, 1, 1}, false},
      {"crossing y", {0, 3, 0}, {1, 2, 1}, false},
      {"crossing z", {1, 1, 3}, {1, 1, 2}, false},
      {"wholly outside", {4, 0, 0}, {1, 1, 1}, false},
      {"far outside", {9, 9, 9}, {2, 2, 2}, false},
      {"origin plus size wraps to 0", {1, 0, 0}, {kMax, 1, 1}, false},
      {"size wraps the byte count", {0, 0, 0}, {kMax, kMax, kMax}, false},
      {"huge origin", {kMax, kMax, kMax}, {1, 1, 1}, false},
  };
  for (const Case& c : cases) {
    // An empty result is the refusal, so the empty box passes either way.
    const auto fine = g.extract_fine(c.origin, c.size);
    if (!c.inside) {
      EXPECT_TRUE(fine.empty()) << c.name;
      continue;
    }
    std::vector<std::uint8_t> expected;
    for (std::uint32_t z = 0; z < c.size[2]; ++z)
      for (std::uint32_t y = 0; y < c.size[1]; ++y)
        for (std::uint32_t x = 0; x < c.size[0]; ++x) {
          const auto p = g.rgba(c.origin[0] + x, c.origin[1] + y, c.origin[2] + z);
          expected.insert(expected.end(), p.begin(), p.end());
        }
    EXPECT_EQ(fine, expected) << c.name;
  }
}

TEST(VoxelGrid, HeightAndBrickExtracts) {
  VoxelGrid g({10, 6, 10});
  g.set(3, 0, 4, {10, 20, 30});
  // Height is the top solid y of a column. An empty column, or one outside the grid, has none.
  EXPECT_EQ(g.height_at(3, 4), 0u);
  EXPECT_EQ(g.height_at(0, 0), std::nullopt);
  EXPECT_EQ(g.height_at(10, 0), std::nullopt);

  g.set(9, 5, 9, {1, 2, 3});
  g.set_detail(9, 5, 9, 0.0f, 1.0f);
  // Voxel (9, 5, 9) lies in brick (1, 0, 1) when bricks are 8 voxels on a side.
  EXPECT_TRUE(g.brick_occupied(8, 1, 0, 1));
  EXPECT_FALSE(g.brick_occupied(8, 1, 0, 0));
  EXPECT_FALSE(g.brick_occupied(8, 2, 0, 0));
  const auto brick = g.extract_brick(8, 1, 0, 1); // reaches past the grid on every axis
  // The brick is a full 8³ even where the 10 × 6 × 10 grid ends, so the cells past the grid read
  // as alpha 0.
  ASSERT_EQ(brick.size(), 8u * 8 * 8 * 4);
  // The local voxel (1, 5, 1) sits at x + 8 × (y + 8 × z), times 4 bytes.
  const std::size_t at = (1 + 8 * (5 + 8 * 1)) * 4;
  EXPECT_EQ(brick[at], 1);
  EXPECT_EQ(brick[at + 3], 255);
  std::size_t solid = 0;
  for (std::size_t i = 3; i < brick.size(); i += 4)
    solid += brick[i] != 0;
  EXPECT_EQ(solid, 1u);
  const auto detail = g.extract_brick_detail(8, 1, 0, 1);
  ASSERT_EQ(detail.size(), 8u * 8 * 8 * 2);
  // Detail has 2 bytes per voxel, so it sits at half the colour offset, holding roughness 0 → 1
  // and bevel 1 → 255.
  EXPECT_EQ(detail[at / 2], 1);
  EXPECT_EQ(detail[at / 2 + 1], 255);
}

TEST(VoxelGrid, CoarseOccupancyAndRegions) {
  const VoxelGrid big({240, 48, 240});
  EXPECT_EQ(big.coarse_occupancy(8).dims, (Vec3u{30, 6, 30}));

  VoxelGrid g({9, 3, 5});
  g.set(8, 2, 4, {1, 1, 1});
  const auto occ = g.coarse_occupancy(0); // 0 counts as 1
  EXPECT_EQ(occ.dims, (Vec3u{9, 3, 5}));
  const auto by4 = g.coarse_occupancy(4);
  // Dimensions round up: 9/4 → 3, 3/4 → 1, 5/4 → 2. Voxel (8, 2, 4) falls in cell (2, 0, 1), at
  // index 2 + 3 × 1 = 5.
  EXPECT_EQ(by4.dims, (Vec3u{3, 1, 2}));
  EXPECT_EQ(by4.cells, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 255}));
  // Cell (3, 0, 1) lies past the 3-cell width and reads 0.
  EXPECT_EQ(g.coarse_region(4, {2, 0, 1}, {2, 1, 1}), (std::vector<std::uint8_t>{255, 0}));
  const auto fine = g.extract_fine({7, 2, 4}, {2, 1, 1});
  EXPECT_EQ(fine, (std::vector<std::uint8_t>{0, 0, 0, 0, 1, 1, 1, 255}));
}

TEST(VoxelGrid, DemoSceneHasFloorSphereAndPillarsAndNoDirtyBox) {
  const VoxelGrid g = VoxelGrid::demo_scene({32, 32, 32});
  EXPECT_FALSE(g.dirty());
  EXPECT_EQ(g.rgba(0, 0, 0), (std::array<std::uint8_t, 4>{70, 78, 86, 255}));
  EXPECT_EQ(g.rgba(4, 1, 0), (std::array<std::uint8_t, 4>{95, 103, 111, 255}));
  EXPECT_EQ(g.rgba(0, 2, 0)[3], 0);
  // Sphere centre voxel (16, 17, 16), coloured by position.
  EXPECT_EQ(g.rgba(16, 17, 16), (std::array<std::uint8_t, 4>{131, 139, 131, 255}));
  // Pillar 1 from (6, 8), 22 voxels high from y = 2.
  EXPECT_EQ(g.height_at(7, 9), 23u);
  EXPECT_EQ(g.rgba(8, 10, 10), (std::array<std::uint8_t, 4>{200, 120, 90, 255}));

  const VoxelGrid flat = VoxelGrid::demo_scene({4, 1, 4});
  // A grid one voxel high still gets its floor at y = 0.
  EXPECT_EQ(flat.height_at(1, 1), 0u);
}

} // namespace
} // namespace tavok_3d::voxel
