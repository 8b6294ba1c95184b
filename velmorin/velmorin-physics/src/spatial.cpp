/*
 * Buckets points into a uniform grid of square cells and answers neighbour queries from the 3 x 3
 * block around a cell. rebuild sizes the grid from the span between the origin and the far corner,
 * then appends each point's index to its cell, so every cell list is ascending. candidates_sorted
 * concatenates the block's lists and sorts them. Points outside the span are clamped into the
 * border cells, so they are still indexed.
 */
#include "velmorin_physics/spatial.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "velmorin_core/saturate.h"
#include <platform/log/log.h>

namespace velmorin_physics::spatial {

namespace {

// Cells along one axis are ceil(span / cell_size), at least 1. An extent of 9.5 with cell size 2
// gives ceil(4.75) = 5. An extent that is zero, negative or below one cell gives a single cell.
std::size_t axis_cells(float extent, float cell_size) {
  const float span = extent > cell_size ? extent : cell_size; // max, NaN extent gives cell_size
  const std::size_t cells = velmorin_core::saturating_usize(std::ceil(span / cell_size));
  return cells == 0 ? 1 : cells;
}

// Cell of a coordinate, clamped to [0, count - 1]. With origin 0, size 2 and count 5: v = 5 gives
// floor(2.5) = 2, v = -1 gives 0, and v = 100 gives 4.
std::size_t cell_of(float v, float origin, float cell_size, std::size_t count) {
  const std::int64_t c = velmorin_core::saturating_i64(std::floor((v - origin) / cell_size));
  if (c <= 0)
    return 0;
  return static_cast<std::uint64_t>(c) >= count ? count - 1 : static_cast<std::size_t>(c);
}

} // namespace

CellIndex CellIndex::build(std::span<const float> xs, std::span<const float> ys, float origin_x,
                           float origin_y, float far_x, float far_y, float cell_size) {
  CellIndex index;
  index.rebuild(xs, ys, origin_x, origin_y, far_x, far_y, cell_size);
  return index;
}

void CellIndex::rebuild(std::span<const float> xs, std::span<const float> ys, float origin_x,
                        float origin_y, float far_x, float far_y, float size) {
  // The negated test also rejects NaN, which would otherwise reach the divisions in axis_cells and
  // cell_of.
  if (!(size > 0.0f))
    platform::log::fatal("velmorin_physics", "cell_size debe ser positivo");
  cols = axis_cells(far_x - origin_x, size);
  rows = axis_cells(far_y - origin_y, size);
  cell_size = size;
  // A far corner at infinity saturates the counts; their product must not wrap around.
  if (rows > std::numeric_limits<std::size_t>::max() / cols)
    platform::log::fatal("velmorin_physics", "CellIndex: too many cells");
  const std::size_t count = cols * rows;
  // With an unchanged count, each cell vector is cleared, not replaced, so it keeps its capacity
  // and a steady rebuild need not allocate.
  if (cells.size() == count) {
    for (auto& cell : cells)
      cell.clear();
  } else {
    cells.assign(count, {});
  }
  // Indices are pushed in ascending order, so each cell's list comes out sorted.
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const std::size_t gx = cell_of(xs[i], origin_x, size, cols);
    const std::size_t gy = cell_of(ys[i], origin_y, size, rows);
    cells[gx + gy * cols].push_back(static_cast<std::uint32_t>(i));
  }
}

void CellIndex::candidates_sorted(float x, float y, float origin_x, float origin_y,
                                  std::vector<std::uint32_t>& out) const {
  out.clear();
  const std::size_t gx = cell_of(x, origin_x, cell_size, cols);
  const std::size_t gy = cell_of(y, origin_y, cell_size, rows);
  const std::size_t row_first = gy > 0 ? gy - 1 : 0;
  const std::size_t row_last = gy + 1 < rows ? gy + 1 : rows - 1;
  const std::size_t col_first = gx > 0 ? gx - 1 : 0;
  const std::size_t col_last = gx + 1 < cols ? gx + 1 : cols - 1;
  for (std::size_t row = row_first; row <= row_last; ++row) {
    for (std::size_t col = col_first; col <= col_last; ++col) {
      const auto& cell = cells[col + row * cols];
      out.insert(out.end(), cell.begin(), cell.end());
    }
  }
  // The block only bounds the search: it can hold points farther away than one cell size, so
  // callers still apply their own distance test.
  std::sort(out.begin(), out.end());
}

} // namespace velmorin_physics::spatial
