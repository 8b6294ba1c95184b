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
  const std::uint32_t slices = slices_needed(s, needed);
  EXPECT_EQ(slices, 8u); // 4 → 12 slices of 16 slots
  add_slices(s, slices);
  EXPECT_EQ(s.free_slots.back(), 64u); // new slots go on top, lowest first
  const SyncPlan plan = plan_sync(s, g, box);
  EXPECT_EQ(plan.writes.size(), 144u);
  EXPECT_EQ(s.in_use(), 144u);
  expect_slots_consistent(s);
  EXPECT_EQ(slices_needed(s, 0), 0u);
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
