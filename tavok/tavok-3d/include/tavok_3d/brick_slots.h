// Which coarse cell of a voxel grid lives in which slot of the renderer's brick atlas: the
// CPU bookkeeping of the voxel renderer, kept apart from the GPU so it can be checked alone.
#pragma once

#include <tavok_3d/voxel.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavok_3d::voxel_renderer {

using voxel::Vec3u;
using Vec3i = std::array<std::int32_t, 3>;

inline constexpr std::uint32_t kBrick = 8;
inline constexpr std::uint32_t kBrickBytes = kBrick * kBrick * kBrick * 4;       // RGBA8
inline constexpr std::uint32_t kBrickDetailBytes = kBrick * kBrick * kBrick * 2; // RG8

struct BrickSlots {
  Vec3u cdim{};   // coarse cells per axis
  Vec3u atlas{};  // slots per axis: side, side, slices
  Vec3i scroll{}; // brick origin of the toroidal window
  // Per physical cell px + cdx·(py + cdy·pz): slot + 1, or 0 for an empty cell.
  std::vector<std::uint32_t> indir;
  // Free slot numbers, taken from and returned to the back.
  std::vector<std::uint32_t> free_slots;

  std::uint64_t capacity() const { return std::uint64_t{atlas[0]} * atlas[1] * atlas[2]; }
  std::uint64_t in_use() const;
  // Physical index of logical brick b through the window (never-negative modulo).
  std::size_t physical(Vec3i b) const;
};

// A brick of the grid to write into an atlas slot.
struct BrickWrite {
  std::uint32_t slot = 0;
  Vec3u brick{};
  friend bool operator==(const BrickWrite&, const BrickWrite&) = default;
};

// Room for `occupied` bricks plus headroom: half as many again and 64 more.
Vec3u atlas_for(std::uint64_t occupied);
// Texel origin of a slot in the atlas.
Vec3u slot_origin(std::uint32_t slot, Vec3u atlas);

// Gives every occupied brick of the grid a slot, lowest first in z, y, x order; the rest are
// free with the lowest on top.
struct InitialBricks {
  BrickSlots slots;
  std::vector<BrickWrite> writes;
};
InitialBricks layout_bricks(const voxel::VoxelGrid& grid);

// The atlas that holds `want` slots with at most `max_slots` slots on any axis (the device's
// largest 3D texture side over kBrick): `atlas` itself when it does already; else `atlas`
// deepened step by step, max(slices / 2, 8) slices a step, while its depth stays within the
// limit; else the atlas a grid of `want` occupied bricks would be made with, clamped to the
// limit. None when even that cannot hold them.
std::optional<Vec3u> atlas_holding(Vec3u atlas, std::uint64_t want, std::uint32_t max_slots);
// Gives the slots the shape `atlas`, which holds at least as many: every slot keeps its number
// (so the indirection stays valid) and the new numbers go on free_slots, highest first.
void resize_atlas(BrickSlots& slots, Vec3u atlas);
// A box of texels to copy from one pool into another.
struct TexelCopy {
  Vec3u from{}, to{}, size{};
  friend bool operator==(const TexelCopy&, const TexelCopy&) = default;
};
// The copies that bring every slot of a pool laid out as `from` to where the same slot number
// lies in a pool laid out as `to`: the whole old pool when the side is unchanged, else runs of
// slots that stay side by side in both.
std::vector<TexelCopy> slot_copies(Vec3u from, Vec3u to);

// The bricks of a dirty box: occupied bricks without a slot, to be taken by a sync.
std::uint64_t new_slots_needed(const BrickSlots& slots, const voxel::VoxelGrid& grid,
                               const voxel::DirtyBox& box);
// Brings the slots of the box's bricks up to date: occupied bricks keep or take a slot and are
// written, emptied bricks give theirs back. The caller grows the atlas first
// (new_slots_needed, atlas_holding); an occupied brick that still finds no free slot keeps an
// empty cell and is not written.
struct SyncPlan {
  std::vector<BrickWrite> writes;
  Vec3u min_brick{}, max_brick{}; // the box in bricks, inclusive
};
SyncPlan plan_sync(BrickSlots& slots, const voxel::VoxelGrid& grid, const voxel::DirtyBox& box);

// Moves the window's brick origin to `origin`; the caller grows the atlas first so that the
// entering bricks fit (entering_occupied).
std::uint64_t entering_occupied(const BrickSlots& slots, const voxel::VoxelGrid& grid,
                                Vec3i new_scroll);
std::vector<BrickWrite> plan_scroll(BrickSlots& slots, const voxel::VoxelGrid& grid,
                                    Vec3i new_scroll);

} // namespace tavok_3d::voxel_renderer
