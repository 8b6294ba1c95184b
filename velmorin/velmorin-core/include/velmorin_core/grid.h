#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace velmorin_core {

// Five resource fields (layers 0..4 in the order declared) of width * height values each, row-major (index x + y * width).
struct Grid {
  std::vector<float> materia;     // layer 0: extracted, regrows, receives the energy of the old dead
  std::vector<float> psique;      // layer 1
  std::vector<float> poder;       // layer 2
  std::vector<float> oro;         // layer 3
  std::vector<float> degradacion; // layer 4: grows with every extraction
  std::size_t width = 0;
  std::size_t height = 0;

  // A grid whose five layers hold width * height zeros.
  [[nodiscard]] static Grid make(std::size_t width, std::size_t height);

  // The cell (column, row) of a position: floor, saturate to i64 (NaN is 0), clamp to the
  // grid. Aborts on a grid with no cells.
  [[nodiscard]] std::pair<std::size_t, std::size_t> clamp_cell(float x, float y) const;

  [[nodiscard]] std::size_t cell_count() const { return width * height; }

  // Layer by index 0..4 in layer order.
  [[nodiscard]] std::vector<float>& layer(std::size_t index);
  [[nodiscard]] const std::vector<float>& layer(std::size_t index) const;

  bool operator==(const Grid&) const = default;
};

} // namespace velmorin_core
