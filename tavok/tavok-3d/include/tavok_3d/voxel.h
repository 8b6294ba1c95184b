// The CPU copy of a dense block of coloured voxels, with the box of voxels changed since the
// last upload and the brick and occupancy extracts the renderer reads.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tavok_3d::voxel {

using Vec3u = std::array<std::uint32_t, 3>;
using Rgb8 = std::array<std::uint8_t, 3>;

// Inclusive on both corners.
struct DirtyBox {
  Vec3u min{};
  Vec3u max{};
  friend bool operator==(const DirtyBox&, const DirtyBox&) = default;
};

// Voxel detail bytes: roughness, bevel. 0, 0 is "no authored detail"; authored values are 1..255.
using Detail = std::array<std::uint8_t, 2>;

// One value in 0..1 as a detail byte: 1 for 0, 255 for 1; above 1 saturates to 255, and a
// negative value or a NaN counts as 0.
std::uint8_t encode_detail_channel(float v);
// Roughness is given in 0..1.5, bevel in 0..1.
Detail encode_detail(float roughness, float bevel);

struct CoarseOccupancy {
  Vec3u dims{};
  std::vector<std::uint8_t> cells; // 255 occupied, 0 empty; x fastest, then y, then z
};

// Voxel (x, y, z) sits at x + w * (y + h * z); y is up. Alpha 0 is empty.
class VoxelGrid {
public:
  explicit VoxelGrid(Vec3u dims);
  // A floor, a colour-ramped sphere and three pillars; the dirty box is empty.
  static VoxelGrid demo_scene(Vec3u dims);

  // Writers ignore coordinates outside the grid (the dirty box included).
  void set(std::uint32_t x, std::uint32_t y, std::uint32_t z, Rgb8 rgb);
  void set_rgba(std::uint32_t x, std::uint32_t y, std::uint32_t z, Rgb8 rgb, std::uint8_t alpha);
  void clear(std::uint32_t x, std::uint32_t y, std::uint32_t z);
  // Leaves the colour and the dirty box alone.
  void set_detail(std::uint32_t x, std::uint32_t y, std::uint32_t z, float roughness, float bevel);
  // From now on `set` and `set_rgba` also write this detail.
  void set_detail_brush(float roughness, float bevel);

  std::optional<std::uint32_t> height_at(std::uint32_t x, std::uint32_t z) const;
  bool brick_occupied(std::uint32_t b, std::uint32_t bx, std::uint32_t by, std::uint32_t bz) const;
  // b³ RGBA texels (x fastest); voxels outside the grid are zero.
  std::vector<std::uint8_t> extract_brick(std::uint32_t b, std::uint32_t bx, std::uint32_t by,
                                          std::uint32_t bz) const;
  std::vector<std::uint8_t> extract_brick_detail(std::uint32_t b, std::uint32_t bx,
                                                 std::uint32_t by, std::uint32_t bz) const;
  // A brick size of 0 counts as 1.
  CoarseOccupancy coarse_occupancy(std::uint32_t b) const;
  // Origin and size in coarse cells; cells past the grid read empty.
  std::vector<std::uint8_t> coarse_region(std::uint32_t b, Vec3u origin, Vec3u size) const;
  // Origin and size in voxels; size.x·size.y·size.z RGBA texels (x fastest). A box that does
  // not lie wholly inside the grid gives no bytes at all.
  std::vector<std::uint8_t> extract_fine(Vec3u origin, Vec3u size) const;

  // Returns the box of changes since the last call and leaves it empty.
  std::optional<DirtyBox> take_dirty() { return std::exchange(m_dirty, std::nullopt); }
  const std::optional<DirtyBox>& dirty() const { return m_dirty; }

  Vec3u dims() const { return m_dims; }
  const std::vector<std::uint8_t>& colors() const { return m_colors; } // RGBA per voxel
  const std::vector<Detail>& detail() const { return m_detail; }
  std::array<std::uint8_t, 4> rgba(std::uint32_t x, std::uint32_t y, std::uint32_t z) const;
  Detail detail_at(std::uint32_t x, std::uint32_t y, std::uint32_t z) const;

private:
  bool inside(std::uint32_t x, std::uint32_t y, std::uint32_t z) const {
    return x < m_dims[0] && y < m_dims[1] && z < m_dims[2];
  }
  std::size_t index(std::uint32_t x, std::uint32_t y, std::uint32_t z) const {
    return x + static_cast<std::size_t>(m_dims[0]) * (y + static_cast<std::size_t>(m_dims[1]) * z);
  }
  void grow_dirty(std::uint32_t x, std::uint32_t y, std::uint32_t z);
  bool range_occupied(Vec3u lo, Vec3u hi) const; // voxel box [lo, hi), clipped

  std::vector<std::uint8_t> m_colors;
  std::vector<Detail> m_detail;
  std::optional<DirtyBox> m_dirty;
  Vec3u m_dims{};
  std::optional<Detail> m_detail_brush;
};

} // namespace tavok_3d::voxel
