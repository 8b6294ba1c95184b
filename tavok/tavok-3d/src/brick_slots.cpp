/*
 * Keeps a sparse set of voxel bricks resident in a 3D atlas of fixed-size slots. An indirection
 * table covers a window of logical brick cells. Each entry is 0 for "no slot" or slot+1, and
 * `physical` finds a cell's entry after a toroidal scroll. `layout_bricks` builds the first table
 * and atlas. After that, `new_slots_needed`/`entering_occupied` count the demand, `atlas_holding`
 * and `resize_atlas` grow the atlas, and `slot_copies` moves texels between layouts. `plan_sync`
 * and `plan_scroll` then claim and release slots through the `free_slots` stack and return the
 * brick writes to upload.
 */
#include <tavok_3d/brick_slots.h>

#include <algorithm>
#include <cmath>

namespace tavok_3d::voxel_renderer {
namespace {

// Modulo that stays in [0, n) for negative v. For example v=-1, n=4 gives (-1+4)%4 = 3. n must be
// positive.
std::int64_t wrap(std::int64_t v, std::int64_t n) {
  return ((v % n) + n) % n;
}

bool occupied(const voxel::VoxelGrid& grid, Vec3u b) {
  return grid.brick_occupied(kBrick, b[0], b[1], b[2]);
}

// Calls f(logical cell c) for each cell that enters the window when the origin moves by delta.
template <typename F> void for_entering(const BrickSlots& s, Vec3i delta, F&& f) {
  for (std::uint32_t z = 0; z < s.cdim[2]; ++z)
    for (std::uint32_t y = 0; y < s.cdim[1]; ++y)
      for (std::uint32_t x = 0; x < s.cdim[0]; ++x) {
        const Vec3u c{x, y, z};
        bool entering = false;
        for (int a = 0; a < 3; ++a) {
          const std::int64_t moved = std::int64_t{c[a]} + delta[a];
          entering = entering || moved < 0 || moved >= std::int64_t{s.cdim[a]};
        }
        if (entering)
          f(c);
      }
}

} // namespace

// Counts table entries holding a slot, since a zero entry has none.
std::uint64_t BrickSlots::in_use() const {
  return static_cast<std::uint64_t>(
      std::count_if(indir.begin(), indir.end(), [](std::uint32_t e) { return e != 0; }));
}

// Adds the scroll, wraps each axis into cdim, then flattens with x fastest. For example, cdim
// {4,4,4}, scroll {1,0,0} and b {3,0,0} give px=wrap(4,4)=0 and index 0.
std::size_t BrickSlots::physical(Vec3i b) const {
  const std::int64_t px = wrap(std::int64_t{b[0]} + scroll[0], cdim[0]);
  const std::int64_t py = wrap(std::int64_t{b[1]} + scroll[1], cdim[1]);
  const std::int64_t pz = wrap(std::int64_t{b[2]} + scroll[2], cdim[2]);
  return static_cast<std::size_t>(px + std::int64_t{cdim[0]} * (py + std::int64_t{cdim[1]} * pz));
}

// Adds 50% plus 64 slots of headroom, takes a cube side of ceil(cbrt(cap)) (at least 1), and adds
// slices until cap fits. For example, 100 bricks give cap 214, side 6 and ceil(214/36)=6 slices,
// so {6,6,6} holds 216.
Vec3u atlas_for(std::uint64_t occupied_bricks) {
  const std::uint64_t cap = occupied_bricks + occupied_bricks / 2 + 64;
  const double root = std::ceil(std::cbrt(static_cast<double>(cap)));
  const auto side =
      std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::clamp(root, 0.0, 4294967295.0)));
  const std::uint64_t per_slice = std::uint64_t{side} * side;
  const auto slices = std::max<std::uint64_t>(1, (cap + per_slice - 1) / per_slice);
  return {side, side, static_cast<std::uint32_t>(slices)};
}

// Slot numbers run x fastest, then y, then slice. For atlas {6,6,6}, slot 40 is brick column 4,
// row 0, slice 1, scaled by kBrick to texels.
Vec3u slot_origin(std::uint32_t slot, Vec3u atlas) {
  return {kBrick * (slot % atlas[0]), kBrick * ((slot / atlas[0]) % atlas[1]),
          kBrick * (slot / (atlas[0] * atlas[1]))};
}

// Walks cells in the same x-fastest order that `i` indexes. Occupied bricks get consecutive slots
// 0..next-1 and one write each. The rest of the atlas is pushed from the top down, so `back()` is
// always the lowest free slot, `next`.
InitialBricks layout_bricks(const voxel::VoxelGrid& grid) {
  InitialBricks out;
  BrickSlots& s = out.slots;
  const Vec3u dims = grid.dims();
  for (int a = 0; a < 3; ++a)
    s.cdim[a] = (dims[a] + kBrick - 1) / kBrick;
  s.indir.assign(std::size_t{s.cdim[0]} * s.cdim[1] * s.cdim[2], 0);
  std::uint32_t next = 0;
  std::size_t i = 0;
  for (std::uint32_t z = 0; z < s.cdim[2]; ++z)
    for (std::uint32_t y = 0; y < s.cdim[1]; ++y)
      for (std::uint32_t x = 0; x < s.cdim[0]; ++x, ++i)
        if (occupied(grid, {x, y, z})) {
          s.indir[i] = next + 1;
          out.writes.push_back({next, {x, y, z}});
          ++next;
        }
  s.atlas = atlas_for(next);
  const auto cap = static_cast<std::uint32_t>(s.capacity());
  for (std::uint32_t slot = cap; slot-- > next;)
    s.free_slots.push_back(slot);
  return out;
}

namespace {

// Multiplies in 64 bits so large sides cannot wrap.
std::uint64_t capacity_of(Vec3u atlas) {
  return std::uint64_t{atlas[0]} * atlas[1] * atlas[2];
}

// The depth, in slices, once `atlas` has been deepened step by step until it holds `want`.
std::uint64_t deepened(Vec3u atlas, std::uint64_t want) {
  // Each step adds half the current depth, and at least 8 slices. For example, {6,6,6} asked for
  // 300 goes 6→14 slices (504 slots).
  std::uint64_t slices = atlas[2];
  const std::uint64_t per_slice = std::uint64_t{atlas[0]} * atlas[1];
  while (per_slice * slices < want)
    slices += std::max<std::uint64_t>(slices / 2, 8);
  return slices;
}

} // namespace

// Returns the atlas unchanged if it already fits. Otherwise it keeps the side and deepens, as long
// as the depth stays within max_slots. Failing that, it picks a new cube side capped by max_slots.
// For example, {6,6,6}, want 300 and max_slots 10 deepen to 14>10. cap is 514, side is 9, slices
// are ceil(514/81)=7, so the result is {9,9,7}. It gives nullopt when even the capped shape holds
// fewer than `want`.
std::optional<Vec3u> atlas_holding(Vec3u atlas, std::uint64_t want, std::uint32_t max_slots) {
  if (capacity_of(atlas) >= want)
    return atlas;
  if (const std::uint64_t slices = deepened(atlas, want); slices <= max_slots)
    return Vec3u{atlas[0], atlas[1], static_cast<std::uint32_t>(slices)};
  // A deeper column would pass the device's limit: spread the bricks over a wider side, with
  // the headroom a new atlas gets.
  const std::uint64_t cap = want + want / 2 + 64;
  const std::uint64_t side = std::min<std::uint64_t>(atlas_for(want)[0], max_slots);
  if (side == 0)
    return std::nullopt;
  const std::uint64_t slices = std::min<std::uint64_t>((cap + side * side - 1) / (side * side),
                                                       max_slots);
  if (side * side * slices < want)
    return std::nullopt;
  return Vec3u{static_cast<std::uint32_t>(side), static_cast<std::uint32_t>(side),
               static_cast<std::uint32_t>(slices)};
}

// Only growth adds slots. The new ones are pushed from the top down, so they are popped lowest
// first, ahead of older free slots.
void resize_atlas(BrickSlots& slots, Vec3u atlas) {
  const auto old_cap = static_cast<std::uint32_t>(slots.capacity());
  slots.atlas = atlas;
  const auto new_cap = static_cast<std::uint32_t>(slots.capacity());
  for (std::uint32_t slot = new_cap; slot-- > old_cap;)
    slots.free_slots.push_back(slot);
}

// With equal x and y sides, slot numbers map to the same texels in both layouts, so one block copy
// from the origin moves all of them. Otherwise, each copy is a run of slots that stays in one row
// of both layouts. For {6,6,6}→{9,9,7}, slot 0 runs 6, slot 6 runs 3 (end of the new row) and slot
// 9 runs 3.
std::vector<TexelCopy> slot_copies(Vec3u from, Vec3u to) {
  if (from[0] == to[0] && from[1] == to[1])
    return {{{0, 0, 0}, {0, 0, 0}, {from[0] * kBrick, from[1] * kBrick, from[2] * kBrick}}};
  std::vector<TexelCopy> copies;
  const auto cap = static_cast<std::uint32_t>(capacity_of(from));
  for (std::uint32_t slot = 0; slot < cap;) {
    // Slots stay side by side up to the end of a row in either layout.
    const std::uint32_t run =
        std::min({from[0] - slot % from[0], to[0] - slot % to[0], cap - slot});
    copies.push_back({slot_origin(slot, from), slot_origin(slot, to),
                      {run * kBrick, kBrick, kBrick}});
    slot += run;
  }
  return copies;
}

namespace {

Vec3u brick_of(Vec3u v) {
  return {v[0] / kBrick, v[1] / kBrick, v[2] / kBrick};
}

// The box is inclusive in voxels, so its brick range is inclusive too.
template <typename F> void for_box_bricks(const voxel::DirtyBox& box, F&& f) {
  const Vec3u lo = brick_of(box.min), hi = brick_of(box.max);
  for (std::uint32_t z = lo[2]; z <= hi[2]; ++z)
    for (std::uint32_t y = lo[1]; y <= hi[1]; ++y)
      for (std::uint32_t x = lo[0]; x <= hi[0]; ++x)
        f(Vec3u{x, y, z});
}

Vec3i as_signed(Vec3u b) {
  return {static_cast<std::int32_t>(b[0]), static_cast<std::int32_t>(b[1]),
          static_cast<std::int32_t>(b[2])};
}

} // namespace

// Counts occupied bricks in the box that hold no slot yet. This is the free-slot demand
// `plan_sync` would meet.
std::uint64_t new_slots_needed(const BrickSlots& slots, const voxel::VoxelGrid& grid,
                               const voxel::DirtyBox& box) {
  std::uint64_t n = 0;
  for_box_bricks(box, [&](Vec3u b) {
    if (slots.indir[slots.physical(as_signed(b))] == 0 && occupied(grid, b))
      ++n;
  });
  return n;
}

// Every occupied brick is written, even one that already had a slot, so edited contents reach the
// atlas. An emptied brick returns its slot to the stack. The plan also records the box's brick
// range.
SyncPlan plan_sync(BrickSlots& slots, const voxel::VoxelGrid& grid, const voxel::DirtyBox& box) {
  SyncPlan plan{{}, brick_of(box.min), brick_of(box.max)};
  for_box_bricks(box, [&](Vec3u b) {
    std::uint32_t& entry = slots.indir[slots.physical(as_signed(b))];
    if (occupied(grid, b)) {
      if (entry == 0) {
        if (slots.free_slots.empty())
          return; // no pool the device allows holds it: left undrawn
        entry = slots.free_slots.back() + 1;
        slots.free_slots.pop_back();
      }
      plan.writes.push_back({entry - 1, b});
    } else if (entry != 0) {
      slots.free_slots.push_back(entry - 1);
      entry = 0;
    }
  });
  return plan;
}

// Must be called before `plan_scroll`, because the delta is taken against the current scroll.
std::uint64_t entering_occupied(const BrickSlots& slots, const voxel::VoxelGrid& grid,
                                Vec3i new_scroll) {
  const Vec3i delta{new_scroll[0] - slots.scroll[0], new_scroll[1] - slots.scroll[1],
                    new_scroll[2] - slots.scroll[2]};
  std::uint64_t n = 0;
  for_entering(slots, delta, [&](Vec3u c) { n += occupied(grid, c) ? 1 : 0; });
  return n;
}

// Sets the scroll first, so `physical` resolves each entering cell to the entry it now reuses. The
// stale brick's slot is released before the new one is claimed, which lets that slot be taken
// again at once.
std::vector<BrickWrite> plan_scroll(BrickSlots& slots, const voxel::VoxelGrid& grid,
                                    Vec3i new_scroll) {
  const Vec3i delta{new_scroll[0] - slots.scroll[0], new_scroll[1] - slots.scroll[1],
                    new_scroll[2] - slots.scroll[2]};
  slots.scroll = new_scroll;
  std::vector<BrickWrite> writes;
  for_entering(slots, delta, [&](Vec3u c) {
    std::uint32_t& entry = slots.indir[slots.physical(as_signed(c))];
    if (entry != 0) {
      slots.free_slots.push_back(entry - 1);
      entry = 0;
    }
    if (occupied(grid, c) && !slots.free_slots.empty()) {
      entry = slots.free_slots.back() + 1;
      slots.free_slots.pop_back();
      writes.push_back({entry - 1, c});
    }
  });
  return writes;
}

} // namespace tavok_3d::voxel_renderer
