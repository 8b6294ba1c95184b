#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "velmorin_core/saturate.h"
#include <platform/log/log.h>

namespace velmorin_core {

// Five resource fields (layers 0..4 in the order declared) of width * height values each, row-major
// (index x + y * width).
struct Grid {
  std::vector<float> materia; // layer 0: extracted, regrows, receives the energy of the old dead
  std::vector<float> psique;  // layer 1
  std::vector<float> poder;   // layer 2
  std::vector<float> oro;     // layer 3
  std::vector<float> degradacion; // layer 4: grows with every extraction
  std::size_t width = 0;
  std::size_t height = 0;

  // A grid whose five layers hold width * height zeros.
  [[nodiscard]] static Grid make(std::size_t width, std::size_t height);

  // The cell (column, row) of a position: floor, saturate to i64 (NaN is 0), clamp to the
  // grid. Aborts on a grid with no cells.
  [[nodiscard]] std::pair<std::size_t, std::size_t> clamp_cell(float x, float y) const {
    if (width == 0 || height == 0)
      platform::log::fatal("velmorin_core", "clamp_cell: the grid has no cells");
    return {clamp_axis(x, width), clamp_axis(y, height)};
  }

  [[nodiscard]] std::size_t cell_count() const { return width * height; }

  // Layer by index 0..4 in layer order.
  [[nodiscard]] std::vector<float>& layer(std::size_t index);
  [[nodiscard]] const std::vector<float>& layer(std::size_t index) const;

  bool operator==(const Grid&) const = default;

private:
  static std::size_t clamp_axis(float v, std::size_t extent) {
    const std::int64_t c = saturating_i64(std::floor(v));
    if (c <= 0)
      return 0;
    return static_cast<std::uint64_t>(c) > extent - 1 ? extent - 1 : static_cast<std::size_t>(c);
  }
};

} // namespace velmorin_core
