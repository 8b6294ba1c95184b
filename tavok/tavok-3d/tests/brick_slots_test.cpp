#include <tavok_3d/brick_slots.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace tavok_3d::voxel_renderer {
namespace {

using voxel::DirtyBox;
using voxel::VoxelGrid;

// Every slot is either referenced by exactly one cell or free, never both.
void expect_slots_consistent(const BrickSlots& s) {
  std::multiset<std::uint32_t> seen(s.free_slots.begin(), s.free_slots.end());
  for (std::uint32_t e : s.indir)
    if (e != 0)
      seen.insert(e - 1);
  ASSERT_EQ(seen.size(), s.capacity());
  std::uint32_t expected = 0;
  for (std::uint32_t slot : seen)
    EXPECT_EQ(slot, expected++);
}

TEST(BrickSlots, AtlasSizeForOccupiedBricks) {
  struct Case {
    std::uint64_t occupied;
    Vec3u atlas;
  } cases[] = {
      {0, {4, 4, 4}},       // cap 64
      {1, {5, 5, 3}},       // cap 65
      {100, {6, 6, 6}},     // cap 214
      {5400, {21, 21, 19}}, // every brick of a 240 × 48 × 240 grid: cap 8164
  };
  for (const Case& c : cases)
    EXPECT_EQ(atlas_for(c.occupied), c.atlas) << c.occupied;
}

TEST(BrickSlots, SlotOrigins) {
  struct Case {
    std::uint32_t slot;
    Vec3u origin;
  } cases[] = {
      {0, {0, 0, 0}}, {3, {24, 0, 0}}, {4, {0, 8, 0}}, {17, {8, 0, 8}}, {63, {24, 24, 24}}};
  for (const Case& c : cases)
    EXPECT_EQ(slot_origin(c.slot, {4, 4, 4}), c.origin) << c.slot;
}

TEST(BrickSlots, LayoutGivesLowSlotsInZYXOrderAndFreesTheRestLowestOnTop) {
  const VoxelGrid empty({240, 48, 240});
  const InitialBricks none = layout_bricks(empty);
  EXPECT_EQ(none.slots.cdim, (Vec3u{30, 6, 30}));
  EXPECT_EQ(none.slots.atlas, (Vec3u{4, 4, 4}));
  EXPECT_TRUE(none.writes.empty());
  EXPECT_EQ(none.slots.free_slots.back(), 0u);
  expect_slots_consistent(none.slots);

  VoxelGrid g({20, 8, 20});
  g.set(19, 0, 0, {1, 1, 1}); // brick (2, 0, 0)
  g.set(0, 0, 9, {1, 1, 1});  // brick (0, 0, 1)
  const InitialBricks two = layout_bricks(g);
  EXPECT_EQ(two.writes, (std::vector<BrickWrite>{{0, {2, 0, 0}}, {1, {0, 0, 1}}}));
  EXPECT_EQ(two.slots.indir[2], 1u);
  EXPECT_EQ(two.slots.indir[3], 2u);
  EXPECT_EQ(two.slots.free_slots.back(), 2u);
  expect_slots_consistent(two.slots);
}

TEST(BrickSlots, SyncReusesAFreedSlotFirstAndTouchesOnlyTheBox) {
  VoxelGrid g({24, 8, 8});
  g.set(0, 0, 0, {1, 1, 1});
  g.set(8, 0, 0, {1, 1, 1});
  InitialBricks init = layout_bricks(g);
  BrickSlots& s = init.slots;
  g.take_dirty();

  g.clear(0, 0, 0); // brick 0 empties: its slot 0 goes back on top
  SyncPlan plan = plan_sync(s, g, *g.take_dirty());
  EXPECT_TRUE(plan.writes.empty());
  EXPECT_EQ(s.indir[0], 0u);
  EXPECT_EQ(s.free_slots.back(), 0u);

  g.set(17, 3, 3, {2, 2, 2}); // brick 2 takes slot 0 again
  plan = plan_sync(s, g, *g.take_dirty());
  EXPECT_EQ(plan.writes, (std::vector<BrickWrite>{{0, {2, 0, 0}}}));
  EXPECT_EQ(plan.min_brick, (Vec3u{2, 0, 0}));
  EXPECT_EQ(s.indir[2], 1u);

  g.set(9, 1, 1, {3, 3, 3}); // an occupied brick keeps its slot and is re-sent
  plan = plan_sync(s, g, *g.take_dirty());
  EXPECT_EQ(plan.writes, (std::vector<BrickWrite>{{1, {1, 0, 0}}}));
  expect_slots_consistent(s);
}

TEST(BrickSlots, GrowthMakesRoomSoNoNewBrickIsLeftWithoutASlot) {
  VoxelGrid g({8 * 12, 8, 8 * 12}); // 144 cells, atlas of 64 slots when empty
  InitialBricks init = layout_bricks(g);
  BrickSlots& s = init.slots;
  for (std::uint32_t z = 0; z < 12; ++z)
    for (std::uint32_t x = 0; x < 12; ++x)
      g.set(x * 8, 0, z * 8, {1, 1, 1});
  const DirtyBox box = *g.take_dirty();
  const std::uint64_t needed = new_slots_needed(s, g, box);
  EXPECT_EQ(needed, 144u);
  const auto atlas = atlas_holding(s.atlas, s.in_use() + needed, 256);
  EXPECT_EQ(atlas, (Vec3u{4, 4, 12})); // 4 → 12 slices of 16 slots
  resize_atlas(s, *atlas);
  EXPECT_EQ(s.free_slots.back(), 64u); // new slots go on top, lowest first
  const SyncPlan plan = plan_sync(s, g, box);
  EXPECT_EQ(plan.writes.size(), 144u);
  EXPECT_EQ(s.in_use(), 144u);
  expect_slots_consistent(s);
  EXPECT_EQ(atlas_holding(s.atlas, s.in_use(), 256), s.atlas);
}

// Deepening stops at the device's largest 3D texture: past it the side widens, and when no
// atlas within it holds the bricks there is none.
TEST(BrickSlots, AtlasHoldingStaysWithinTheDeviceLimit) {
  struct Case {
    const char* name;
    Vec3u atlas;
    std::uint64_t want;
    std::uint32_t max_slots;
    std::optional<Vec3u> holding;
  } cases[] = {
      {"fits already", {4, 4, 4}, 64, 256, Vec3u{4, 4, 4}},
      {"deeper", {4, 4, 4}, 144, 256, Vec3u{4, 4, 12}},
      {"deeper up to the limit", {4, 4, 4}, 192, 12, Vec3u{4, 4, 12}},
      // 4 → 12 slices would pass 10: a 7 × 7 side with 280 slots' worth of slices.
      {"wider", {4, 4, 4}, 144, 10, Vec3u{7, 7, 6}},
      // The filed case: every brick of a 240 × 48 × 240 grid (30 × 6 × 30 cells) on a device
      // whose 3D textures reach 2048 texels, where a 4 × 4 side needs 338 slices (2704).
      {"whole 240 × 48 × 240 grid", {4, 4, 4}, 5400, 256, Vec3u{21, 21, 19}},
      {"wider, clamped", {4, 4, 4}, 144, 6, Vec3u{6, 6, 6}},
      {"no atlas holds them", {4, 4, 4}, 144, 4, std::nullopt},
      {"no slot fits a texture", {4, 4, 4}, 65, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = atlas_holding(c.atlas, c.want, c.max_slots);
    EXPECT_EQ(got, c.holding) << c.name;
    if (got) {
      EXPECT_GE(std::uint64_t{(*got)[0]} * (*got)[1] * (*got)[2], c.want) << c.name;
      EXPECT_LE(std::max({(*got)[0], (*got)[1], (*got)[2]}), c.max_slots) << c.name;
    }
  }
}

// After a resize every slot keeps its number, so its texels must land where that number lies
// in the new layout.
TEST(BrickSlots, SlotCopiesCarryEverySlotToItsNewPlace) {
  struct Case {
    Vec3u from, to;
    std::size_t copies;
  } cases[] = {
      {{4, 4, 4}, {4, 4, 12}, 1},  // deeper: one copy of the whole pool
      {{4, 4, 4}, {7, 7, 6}, 23},    // wider: runs break at every 4th and every 7th slot
      {{5, 5, 3}, {21, 21, 19}, 18}, // 15 rows of 5, three of them split by a row of 21
      {{4, 4, 6}, {6, 6, 6}, 32},    // 4 runs in every 12 slots
  };
  for (const Case& c : cases) {
    const auto copies = slot_copies(c.from, c.to);
    EXPECT_EQ(copies.size(), c.copies) << c.to[0];
    const std::uint32_t cap = c.from[0] * c.from[1] * c.from[2];
    for (std::uint32_t slot = 0; slot < cap; ++slot) {
      const Vec3u at = slot_origin(slot, c.from);
      int found = 0;
      for (const TexelCopy& copy : copies) {
        bool inside = true;
        for (int a = 0; a < 3; ++a)
          inside = inside && at[a] >= copy.from[a] && at[a] + kBrick <= copy.from[a] + copy.size[a];
        if (!inside)
          continue;
        ++found;
        Vec3u lands{};
        for (int a = 0; a < 3; ++a)
          lands[a] = copy.to[a] + at[a] - copy.from[a];
        EXPECT_EQ(lands, slot_origin(slot, c.to)) << "slot " << slot;
      }
      EXPECT_EQ(found, 1) << "slot " << slot;
    }
  }
}

TEST(BrickSlots, ResizeKeepsSlotNumbersAndFreesTheNewOnes) {
  VoxelGrid g({24, 8, 8});
  g.set(0, 0, 0, {1, 1, 1});
  g.set(16, 0, 0, {1, 1, 1});
  InitialBricks init = layout_bricks(g);
  BrickSlots& s = init.slots;
  const auto indir = s.indir;
  resize_atlas(s, {7, 7, 6});
  EXPECT_EQ(s.indir, indir);
  EXPECT_EQ(s.capacity(), 294u);
  EXPECT_EQ(s.free_slots.back(), 75u); // past the 5 × 5 × 3 slots: the new ones, lowest first
  expect_slots_consistent(s);
}

TEST(BrickSlots, ScrollMovesTheWindowAndRefillsEnteringCells) {
  VoxelGrid g({32, 8, 8}); // 4 × 1 × 1 cells
  g.set(0, 0, 0, {1, 1, 1});
  g.set(24, 0, 0, {1, 1, 1});
  InitialBricks init = layout_bricks(g);
  BrickSlots& s = init.slots;
  EXPECT_EQ(s.physical({-1, 0, 0}), 3u);
  EXPECT_EQ(entering_occupied(s, g, {1, 0, 0}), 1u); // logical cell 3 enters
  const auto writes = plan_scroll(s, g, {1, 0, 0});
  // Cell 3 shows world brick 4, which lands on physical cell 0: its old slot is freed first.
  EXPECT_EQ(s.scroll, (Vec3i{1, 0, 0}));
  EXPECT_EQ(writes, (std::vector<BrickWrite>{{0, {3, 0, 0}}}));
  EXPECT_EQ(s.indir[0], 1u);
  expect_slots_consistent(s);
}

} // namespace
} // namespace tavok_3d::voxel_renderer
