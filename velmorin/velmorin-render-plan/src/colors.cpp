/*
 * Colours for one cell: a blend of the palette's layer colours by each layer's share of the cell's
 * total, or, in heatmap mode, a fade from the background towards a single layer's colour.
 */
#include "velmorin_render_plan/colors.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace velmorin_render_plan {
namespace {

// Negative and NaN values count as nothing.
float positive(float v) {
  return v > 0 ? v : 0.0f;
}

constexpr float kMinTotal = 1.1920929e-7f; // 2^-23
// The value at which each layer reaches its full heatmap colour, in layer index order; for
// example, an oro value (k = 3) of 10 gives t = 10 / 25 = 0.4.
constexpr std::array<float, 5> kHeatScale{60, 20, 15, 25, 5};

} // namespace

Rgba cell_color(const velmorin_core::Grid& grid, std::size_t cell, const Palette& palette) {
  const std::array<float, 5> a{positive(grid.materia.at(cell)), positive(grid.psique.at(cell)),
                               positive(grid.poder.at(cell)), positive(grid.oro.at(cell)),
                               positive(grid.degradacion.at(cell))};
  const float s = a[0] + a[1] + a[2] + a[3] + a[4];
  // A total at or below 2^-23 gives the background rather than shares divided by a near-zero sum.
  if (!(s > kMinTotal))
    return palette.background;
  // Opaque, mixed by share: materia 3 and oro 1 give 0.75 of the materia colour plus 0.25 of the
  // oro colour.
  Rgba c{0, 0, 0, 1};
  for (std::size_t k = 0; k < 5; ++k) {
    const float share = a[k] / s;
    c.r += share * palette.layers[k].r;
    c.g += share * palette.layers[k].g;
    c.b += share * palette.layers[k].b;
  }
  return c;
}

Rgba heatmap_color(const velmorin_core::Grid& grid, std::size_t cell, const Palette& palette,
                   RenderLayer layer) {
  const auto k = std::size_t(layer);
  const float t = std::min(positive(grid.layer(k).at(cell)) / kHeatScale[k], 1.0f);
  const Rgba& bg = palette.background;
  const Rgba& to = palette.layers[k];
  // Linear fade from the background at t = 0 to the layer colour at t = 1, with alpha fixed at 1.
  return {bg.r + t * (to.r - bg.r), bg.g + t * (to.g - bg.g), bg.b + t * (to.b - bg.b), 1};
}

} // namespace velmorin_render_plan
