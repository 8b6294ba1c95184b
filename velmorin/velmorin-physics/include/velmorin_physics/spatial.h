#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// A uniform grid of point indices over a rectangle, for neighbour queries.
namespace velmorin_physics::spatial {

struct CellIndex {
  // Point indices per cell, row-major (gx + gy * cols), each list ascending.
  std::vector<std::vector<std::uint32_t>> cells;
  std::size_t cols = 1; // at least 1
  std::size_t rows = 1; // at least 1
  float cell_size = 1;  // above 0

  // Indexes the points (xs[i], ys[i]) over the rectangle from `origin` to `far`; points
  // outside land in the border cells. Aborts when the cell size is not above 0.
  [[nodiscard]] static CellIndex build(std::span<const float> xs, std::span<const float> ys,
                                       float origin_x, float origin_y, float far_x, float far_y,
                                       float cell_size);

  // As `build`, re-using this index's storage (lists keep their capacity).
  void rebuild(std::span<const float> xs, std::span<const float> ys, float origin_x, float origin_y,
               float far_x, float far_y, float cell_size);

  // The indices of the points in the 3 x 3 cells around (x, y)'s cell, ascending.
  void candidates_sorted(float x, float y, float origin_x, float origin_y,
                         std::vector<std::uint32_t>& out) const;
};

} // namespace velmorin_physics::spatial
