/*
 * Holds a dense voxel grid of RGBA colours, where alpha 0 means empty, plus two detail bytes per
 * voxel, and serves it to GPU upload in cubic bricks. Edits through set, set_rgba and clear widen
 * a dirty box of changed voxels that a consumer takes later; set_detail and the detail brush
 * change only detail bytes. Readers cut bricks of colour or detail, coarse maps of occupied
 * bricks, or whole fine regions. All of them walk storage with x fastest, then y, then z.
 * demo_scene builds a checked floor, a coloured sphere and three pillars, and leaves no dirty box.
 */
#include <tavok_3d/voxel.h>

#include <algorithm>
#include <cmath>

namespace tavok_3d::voxel {

std::uint8_t encode_detail_channel(float v) {
  if (v > 1.0f)
    return 255;
  // A NaN fails this test as well and counts as 0, like a negative value: casting it to an
  // integer would be undefined.
  if (!(v > 0.0f))
    return 1;
  return static_cast<std::uint8_t>(std::min(std::round(v * 254.0f), 254.0f) + 1.0f);
}

Detail encode_detail(float roughness, float bevel) {
  // Roughness is divided by 1.5 first, so roughness 1.5 maps to 255 and 0.75 maps to 128.
  return {encode_detail_channel(roughness / 1.5f), encode_detail_channel(bevel)};
}

// Four colour bytes and one detail pair per voxel, all zero, so a new grid is empty and carries no
// detail.
VoxelGrid::VoxelGrid(Vec3u dims)
    : m_colors(static_cast<std::size_t>(dims[0]) * dims[1] * dims[2] * 4, 0),
      m_detail(static_cast<std::size_t>(dims[0]) * dims[1] * dims[2], Detail{0, 0}), m_dims(dims) {}

// The first change starts a one-voxel box; later ones widen it axis by axis.
void VoxelGrid::grow_dirty(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  if (!m_dirty) {
    m_dirty = DirtyBox{{x, y, z}, {x, y, z}};
    return;
  }
  const Vec3u p{x, y, z};
  for (int a = 0; a < 3; ++a) {
    m_dirty->min[a] = std::min(m_dirty->min[a], p[a]);
    m_dirty->max[a] = std::max(m_dirty->max[a], p[a]);
  }
}

void VoxelGrid::set(std::uint32_t x, std::uint32_t y, std::uint32_t z, Rgb8 rgb) {
  set_rgba(x, y, z, rgb, 255);
}

void VoxelGrid::set_rgba(std::uint32_t x, std::uint32_t y, std::uint32_t z, Rgb8 rgb,
                         std::uint8_t alpha) {
  if (!inside(x, y, z))
    return;
  const std::size_t i = index(x, y, z);
  m_colors[i * 4 + 0] = rgb[0];
  m_colors[i * 4 + 1] = rgb[1];
  m_colors[i * 4 + 2] = rgb[2];
  m_colors[i * 4 + 3] = alpha;
  // Once a brush is set, every coloured voxel takes its detail; before that, detail is left alone.
  if (m_detail_brush)
    m_detail[i] = *m_detail_brush;
  grow_dirty(x, y, z);
}

void VoxelGrid::clear(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  if (!inside(x, y, z))
    return;
  // Alpha 0 marks the voxel empty for height_at, range_occupied and brick occupancy.
  const std::size_t i = index(x, y, z);
  std::fill_n(m_colors.begin() + static_cast<std::ptrdiff_t>(i * 4), 4, std::uint8_t{0});
  m_detail[i] = {0, 0};
  grow_dirty(x, y, z);
}

// Unlike colour edits, this does not widen the dirty box.
void VoxelGrid::set_detail(std::uint32_t x, std::uint32_t y, std::uint32_t z, float roughness,
                           float bevel) {
  if (!inside(x, y, z))
    return;
  m_detail[index(x, y, z)] = encode_detail(roughness, bevel);
}

void VoxelGrid::set_detail_brush(float roughness, float bevel) {
  m_detail_brush = encode_detail(roughness, bevel);
}

std::array<std::uint8_t, 4> VoxelGrid::rgba(std::uint32_t x, std::uint32_t y,
                                            std::uint32_t z) const {
  if (!inside(x, y, z))
    return {0, 0, 0, 0};
  const std::size_t i = index(x, y, z) * 4;
  return {m_colors[i], m_colors[i + 1], m_colors[i + 2], m_colors[i + 3]};
}

Detail VoxelGrid::detail_at(std::uint32_t x, std::uint32_t y, std::uint32_t z) const {
  return inside(x, y, z) ? m_detail[index(x, y, z)] : Detail{0, 0};
}

// Scans y from the top down and returns the highest voxel with nonzero alpha. The y-- > 0 form
// lets an unsigned counter reach 0; for example, height 4 visits 3, 2, 1 and 0.
std::optional<std::uint32_t> VoxelGrid::height_at(std::uint32_t x, std::uint32_t z) const {
  if (x >= m_dims[0] || z >= m_dims[2])
    return std::nullopt;
  for (std::uint32_t y = m_dims[1]; y-- > 0;)
    if (m_colors[index(x, y, z) * 4 + 3] != 0)
      return y;
  return std::nullopt;
}

// Uses the half-open box [lo, hi), with hi cut to the grid. If lo is past hi, the loops are empty
// and the result is false.
bool VoxelGrid::range_occupied(Vec3u lo, Vec3u hi) const {
  for (int a = 0; a < 3; ++a)
    hi[a] = std::min(hi[a], m_dims[a]);
  for (std::uint32_t z = lo[2]; z < hi[2]; ++z)
    for (std::uint32_t y = lo[1]; y < hi[1]; ++y) {
      const std::size_t row = index(0, y, z);
      for (std::uint32_t x = lo[0]; x < hi[0]; ++x)
        if (m_colors[(row + x) * 4 + 3] != 0)
          return true;
    }
  return false;
}

// Brick (bx, by, bz) covers voxels b·bx to b·bx + b − 1 on x, and likewise on y and z; for
// example, b 8 and bx 2 give 16..23. The 64-bit product keeps a large brick coordinate from
// wrapping back inside the grid.
bool VoxelGrid::brick_occupied(std::uint32_t b, std::uint32_t bx, std::uint32_t by,
                               std::uint32_t bz) const {
  const std::uint64_t s = b;
  if (s * bx >= m_dims[0] || s * by >= m_dims[1] || s * bz >= m_dims[2])
    return false;
  return range_occupied({b * bx, b * by, b * bz}, {b * bx + b, b * by + b, b * bz + b});
}

namespace {

// Calls copy(brick index, grid index) for each voxel of the brick inside the grid.
template <typename Copy>
void walk_brick(Vec3u dims, std::uint32_t b, std::uint32_t bx, std::uint32_t by, std::uint32_t bz,
                Copy&& copy) {
  // Origins are in 64 bits. At the grid's edge only the voxels inside are visited, and the rest of
  // the brick's output is left as it was.
  const std::uint64_t x0 = std::uint64_t{b} * bx, y0 = std::uint64_t{b} * by,
                      z0 = std::uint64_t{b} * bz;
  for (std::uint32_t k = 0; k < b && z0 + k < dims[2]; ++k)
    for (std::uint32_t j = 0; j < b && y0 + j < dims[1]; ++j)
      for (std::uint32_t i = 0; i < b && x0 + i < dims[0]; ++i)
        copy(i + std::size_t{b} * (j + std::size_t{b} * k),
             (x0 + i) + std::size_t{dims[0]} * ((y0 + j) + std::size_t{dims[1]} * (z0 + k)));
}

} // namespace

std::vector<std::uint8_t> VoxelGrid::extract_brick(std::uint32_t b, std::uint32_t bx,
                                                   std::uint32_t by, std::uint32_t bz) const {
  // Zeroed, so the part of an edge brick outside the grid reads as empty.
  std::vector<std::uint8_t> out(std::size_t{b} * b * b * 4, 0);
  walk_brick(m_dims, b, bx, by, bz, [&](std::size_t to, std::size_t from) {
    std::copy_n(m_colors.begin() + static_cast<std::ptrdiff_t>(from * 4), 4,
                out.begin() + static_cast<std::ptrdiff_t>(to * 4));
  });
  return out;
}

std::vector<std::uint8_t> VoxelGrid::extract_brick_detail(std::uint32_t b, std::uint32_t bx,
                                                          std::uint32_t by,
                                                          std::uint32_t bz) const {
  std::vector<std::uint8_t> out(std::size_t{b} * b * b * 2, 0);
  walk_brick(m_dims, b, bx, by, bz, [&](std::size_t to, std::size_t from) {
    out[to * 2] = m_detail[from][0];
    out[to * 2 + 1] = m_detail[from][1];
  });
  return out;
}

// Cells per axis round up: 20 voxels in bricks of 8 give 3. A b of 0 is treated as 1.
CoarseOccupancy VoxelGrid::coarse_occupancy(std::uint32_t b) const {
  b = std::max(b, 1u);
  CoarseOccupancy out;
  for (int a = 0; a < 3; ++a)
    out.dims[a] = (m_dims[a] + b - 1) / b;
  out.cells = coarse_region(b, {0, 0, 0}, out.dims);
  return out;
}

// Each cell is 255 if its brick holds any occupied voxel, else 0, stored with x fastest.
std::vector<std::uint8_t> VoxelGrid::coarse_region(std::uint32_t b, Vec3u origin,
                                                   Vec3u size) const {
  b = std::max(b, 1u);
  std::vector<std::uint8_t> out(std::size_t{size[0]} * size[1] * size[2], 0);
  std::size_t i = 0;
  for (std::uint32_t z = 0; z < size[2]; ++z)
    for (std::uint32_t y = 0; y < size[1]; ++y)
      for (std::uint32_t x = 0; x < size[0]; ++x, ++i)
        out[i] = brick_occupied(b, origin[0] + x, origin[1] + y, origin[2] + z) ? 255 : 0;
  return out;
}

std::vector<std::uint8_t> VoxelGrid::extract_fine(Vec3u origin, Vec3u size) const {
  // Summed in 64 bits, so a size near 2^32 cannot wrap back inside the grid.
  for (int a = 0; a < 3; ++a)
    if (std::uint64_t{origin[a]} + size[a] > m_dims[a])
      return {};
  // The region must lie wholly in the grid. Rows along x are contiguous in storage, so each row is
  // one copy.
  std::vector<std::uint8_t> out(std::size_t{size[0]} * size[1] * size[2] * 4, 0);
  std::size_t o = 0;
  for (std::uint32_t z = 0; z < size[2]; ++z)
    for (std::uint32_t y = 0; y < size[1]; ++y) {
      const std::size_t from = index(origin[0], origin[1] + y, origin[2] + z) * 4;
      std::copy_n(m_colors.begin() + static_cast<std::ptrdiff_t>(from), std::size_t{size[0]} * 4,
                  out.begin() + static_cast<std::ptrdiff_t>(o));
      o += std::size_t{size[0]} * 4;
    }
  return out;
}

// The floor fills up to the two bottom layers. The sphere has a radius of 0.3 times the smallest
// dimension, is centred at 55% of the height and is coloured by normalised position. Each pillar
// is 3 × 3 voxels rising from y = 2.
VoxelGrid VoxelGrid::demo_scene(Vec3u dims) {
  VoxelGrid g(dims);
  const auto [w, h, d] = dims;
  // 1. Floor, in 4 x 4 checks.
  const std::uint32_t floor_layers = h == 1 ? 1 : std::min(h, 2u);
  for (std::uint32_t y = 0; y < floor_layers; ++y)
    for (std::uint32_t z = 0; z < d; ++z)
      for (std::uint32_t x = 0; x < w; ++x) {
        // Checks are 4 voxels wide and alternate: x 5, z 2 gives (1 + 0) % 2 = 1, the lighter 95.
        const std::uint8_t l = ((x / 4 + z / 4) % 2 == 1) ? 95 : 70;
        g.set(x, y, z, {l, static_cast<std::uint8_t>(l + 8), static_cast<std::uint8_t>(l + 16)});
      }
  // 2. Sphere coloured by position.
  const float radius = 0.3f * static_cast<float>(std::min({w, h, d}));
  const float cx = static_cast<float>(w) / 2, cy = 0.55f * static_cast<float>(h),
              cz = static_cast<float>(d) / 2;
  const auto channel = [](float v, std::uint32_t n) {
    return static_cast<std::uint8_t>(std::clamp(v / static_cast<float>(n) * 255.0f, 0.0f, 255.0f));
  };
  for (std::uint32_t z = 0; z < d; ++z)
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x) {
        const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f,
                    pz = static_cast<float>(z) + 0.5f;
        const float dx = px - cx, dy = py - cy, dz = pz - cz;
        if (dx * dx + dy * dy + dz * dz <= radius * radius)
          g.set(x, y, z, {channel(px, w), channel(py, h), channel(pz, d)});
      }
  // 3. Pillars standing on the floor.
  struct Pillar {
    std::uint32_t x, z, height;
    Rgb8 color;
  };
  const Pillar pillars[] = {{w / 5, d / 4, h * 7 / 10, {200, 120, 90}},
                            {w * 4 / 5, d / 3, h / 2, {110, 170, 120}},
                            {w / 3, d * 4 / 5, h * 3 / 5, {120, 130, 210}}};
  // Rows run from y 2 up to height + 2, capped at h; set drops voxels past the grid's x or z.
  for (const Pillar& p : pillars)
    for (std::uint32_t y = 2; y < std::min(h, p.height + 2); ++y)
      for (std::uint32_t dz = 0; dz < 3; ++dz)
        for (std::uint32_t dx = 0; dx < 3; ++dx)
          g.set(p.x + dx, y, p.z + dz, p.color);
  // Resets the box the build widened, so a fresh scene reports no pending changes.
  g.m_dirty.reset();
  return g;
}

} // namespace tavok_3d::voxel
