#pragma once

#include <algorithm>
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

// A point of plan space: screen units from the projection's origin, y down.
struct PlanPoint {
  float x = 0;
  float y = 0;
};

// A position on the grid, in cells.
struct GridPoint {
  float x = 0;
  float y = 0;
};

// Where grid point (x, y) at height z lands.
[[nodiscard]] inline PlanPoint project(const IsoProjector& p, float x, float y, float z) {
  return {(x - y) * p.cos_a * p.scale, ((x + y) * p.sin_a - z * p.z_scale) * p.scale};
}

// The grid point at height 0 under plan point (px, py): the inverse of `project` there. It
// is linear, so it also turns a movement in plan space into one on the grid. The scale
// counts as at least 2^-23, which keeps the result finite at a zoom of 0.
[[nodiscard]] inline GridPoint unproject(const IsoProjector& p, float px, float py) {
  const float scale = std::max(p.scale, 1.1920929e-7f);
  const float u = px / (scale * p.cos_a);
  const float v = py / (scale * p.sin_a);
  return {(u + v) * 0.5f, (v - u) * 0.5f};
}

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
