#pragma once

// A world as voxel terrain: every cell a column whose height follows its weighted layer
// values and whose colour is the cell colour of the 2D map, shaded from 55 % at the bottom
// to full at the top. A column cache rewrites only the columns that changed, so the voxel
// grid's dirty box covers just them.
//
// The grid is the renderer's VoxelGrid, or any voxel store with its `dims()` (width, height
// with y up, depth), `set(x, y, z, rgb)` (alpha 255) and `clear(x, y, z)`, each write
// growing its dirty box.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tavok_3d/voxel.h"
#include "velmorin_core/world.h"
#include "velmorin_iso/iso.h"
#include "velmorin_render_plan/colors.h"
#include "velmorin_render_plan/plan.h"

namespace velmorin_voxel {

using velmorin_render_plan::Rgba;
using Rgb8 = std::array<std::uint8_t, 3>;

struct VoxelConfig {
  velmorin_render_plan::Palette palette; // read through cell_color
  std::uint32_t max_height = 48;         // grid height the columns are sized for
  std::uint32_t base = 2;                // voxels added to every column
  float scale = 0.35f;                   // voxels per unit of weighted layer value
  bool operator==(const VoxelConfig&) const = default;
};

// round(max(weighted sum, 0) × scale + base), half away from zero (NaN as 0), clamped to
// [1, max(max_height − 1, 1)].
[[nodiscard]] std::uint32_t column_height(const velmorin_core::World& world,
                                          const velmorin_iso::ZWeights& weights,
                                          const VoxelConfig& config, std::size_t cell);

// Voxel `level` (0 at the bottom) of a column of height n in colour c.
[[nodiscard]] Rgb8 shaded(const Rgba& c, std::uint32_t level, std::uint32_t n);

struct ColumnEntry {
  bool valid = false;       // false until first written
  std::uint32_t height = 0; // written last
  Rgba color;               // the cell colour used last
  bool operator==(const ColumnEntry&) const = default;
};

// What was last written into each column (index x + w · z).
struct ColumnCache {
  std::vector<ColumnEntry> entries;
  std::size_t w = 0, h = 0;

  [[nodiscard]] static ColumnCache make(std::size_t w, std::size_t h) {
    return {std::vector<ColumnEntry>(w * h), w, h};
  }

  // Rewrites the columns whose height or colour changed; returns how many.
  template <class Grid>
  std::size_t apply(Grid& grid, const velmorin_core::World& world,
                    const velmorin_iso::ZWeights& weights, const VoxelConfig& config);
};

// The height a grid can take: the top voxel layer stays free.
[[nodiscard]] inline std::uint32_t grid_cap(std::uint32_t grid_height) {
  return grid_height > 2 ? grid_height - 1 : 1;
}

// Writes column (x, z) as height n in colour c.
template <class Grid>
void write_column(Grid& grid, std::uint32_t x, std::uint32_t z, std::uint32_t n, const Rgba& c) {
  for (std::uint32_t y = 0; y < n; ++y)
    grid.set(x, y, z, shaded(c, y, n));
}

template <class Grid>
std::size_t ColumnCache::apply(Grid& grid, const velmorin_core::World& world,
                               const velmorin_iso::ZWeights& weights, const VoxelConfig& config) {
  const auto dims = grid.dims();
  const std::size_t ww = world.grid.width;
  const std::size_t rows = std::min({world.grid.height, h, std::size_t(dims[2])});
  const std::size_t cols = std::min({ww, w, std::size_t(dims[0])});
  const std::uint32_t cap = grid_cap(dims[1]);
  std::size_t rewritten = 0;
  for (std::size_t z = 0; z < rows; ++z)
    for (std::size_t x = 0; x < cols; ++x) {
      const std::size_t cell = x + ww * z;
      const std::uint32_t n = std::min(column_height(world, weights, config, cell), cap);
      const Rgba c = velmorin_render_plan::cell_color(world.grid, cell, config.palette);
      ColumnEntry& e = entries[x + w * z];
      if (e.valid && e.height == n && e.color == c)
        continue;
      write_column(grid, std::uint32_t(x), std::uint32_t(z), n, c);
      if (e.valid)
        for (std::uint32_t y = n; y < e.height; ++y)
          grid.clear(std::uint32_t(x), y, std::uint32_t(z));
      e = {true, n, c};
      ++rewritten;
    }
  return rewritten;
}

// Full rebuild: every voxel cleared (the dirty box then spans the whole grid), then every
// column written.
template <class Grid>
void voxelize_into(Grid& grid, const velmorin_core::World& world,
                   const velmorin_iso::ZWeights& weights, const VoxelConfig& config) {
  const auto dims = grid.dims();
  for (std::uint32_t z = 0; z < dims[2]; ++z)
    for (std::uint32_t y = 0; y < dims[1]; ++y)
      for (std::uint32_t x = 0; x < dims[0]; ++x)
        grid.clear(x, y, z);
  const std::size_t rows = std::min(world.grid.height, std::size_t(dims[2]));
  const std::size_t cols = std::min(world.grid.width, std::size_t(dims[0]));
  const std::uint32_t cap = grid_cap(dims[1]);
  for (std::size_t z = 0; z < rows; ++z)
    for (std::size_t x = 0; x < cols; ++x) {
      const std::size_t cell = x + world.grid.width * z;
      write_column(grid, std::uint32_t(x), std::uint32_t(z),
                   std::min(column_height(world, weights, config, cell), cap),
                   velmorin_render_plan::cell_color(world.grid, cell, config.palette));
    }
}

// A new grid of (world width, max(max_height, 2), world height) voxels holding every column,
// its dirty box empty.
[[nodiscard]] tavok_3d::voxel::VoxelGrid voxelize(const velmorin_core::World& world,
                                                  const velmorin_iso::ZWeights& weights,
                                                  const VoxelConfig& config);

} // namespace velmorin_voxel
