#pragma once

#include <cstddef>

#include "velmorin_core/grid.h"

namespace velmorin_iso {

// The fixed 30-degree isometric projection. A grid point (x, y) at height z lands at the
// screen offset ((x - y) * cos_a * scale, ((x + y) * sin_a - z * z_scale) * scale).
struct IsoProjector {
  float cos_a = 0;
  float sin_a = 0;
  float scale = 0;   // screen units per cell
  float z_scale = 0; // screen units per unit of height, before `scale`

  [[nodiscard]] static IsoProjector make(float scale, float z_scale);

  bool operator==(const IsoProjector&) const = default;
};

// Weights that turn a cell's five layer values into a terrain height, one per layer.
struct ZWeights {
  float materia = 0;
  float psique = 0;
  float poder = 0;
  float oro = 0;
  float degradacion = 0;

  // The weighted sum of the layers at `cell`, left to right in layer order. The cell index
  // must lie inside the grid.
  [[nodiscard]] float z_of(const velmorin_core::Grid& grid, std::size_t cell) const {
    return (((materia * grid.materia[cell] + psique * grid.psique[cell]) +
             poder * grid.poder[cell]) +
            oro * grid.oro[cell]) +
           degradacion * grid.degradacion[cell];
  }

  bool operator==(const ZWeights&) const = default;
};

} // namespace velmorin_iso
