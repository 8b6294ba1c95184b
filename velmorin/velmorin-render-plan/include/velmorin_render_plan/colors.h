#pragma once

// The two colour rules of a grid cell. Negative and NaN layer values count as 0. The cell
// index must lie inside the grid (a bounds check stops the program otherwise).

#include <cstddef>

#include "velmorin_core/grid.h"
#include "velmorin_render_plan/plan.h"

namespace velmorin_render_plan {

// All five layers blended by their share of the cell's total; the background (alpha
// included) when the total is not above 2^-23. Alpha is 1 otherwise.
[[nodiscard]] Rgba cell_color(const velmorin_core::Grid& grid, std::size_t cell,
                              const Palette& palette);

// One layer on its scale (materia 60, psique 20, poder 15, oro 25, degradacion 5), from the
// background to the layer colour; alpha is always 1.
[[nodiscard]] Rgba heatmap_color(const velmorin_core::Grid& grid, std::size_t cell,
                                 const Palette& palette, RenderLayer layer);

} // namespace velmorin_render_plan
