#include "velmorin_render_plan/pick.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "velmorin_core/saturate.h"

namespace velmorin_render_plan {

using velmorin_iso::GridPoint;
using velmorin_iso::IsoProjector;
using velmorin_iso::PlanPoint;

namespace {

std::size_t cell_of(float v, std::uint32_t extent) {
  const std::int64_t c = velmorin_core::saturating_i64(std::floor(v));
  return static_cast<std::size_t>(std::clamp<std::int64_t>(c, 0, std::int64_t(extent) - 1));
}

bool on_grid(const Terrain& t, GridPoint g) {
  return g.x >= 0 && g.y >= 0 && g.x < float(t.width) && g.y < float(t.height);
}

} // namespace

float height_at(const Terrain& terrain, float x, float y) {
  if (terrain.width == 0 || terrain.height == 0 ||
      terrain.z.size() < std::size_t(terrain.width) * terrain.height)
    return 0;
  return terrain.z[cell_of(x, terrain.width) + cell_of(y, terrain.height) * terrain.width];
}

std::optional<GridPoint> point_under(const Terrain& terrain, const IsoProjector& projector,
                                     float lift, PlanPoint at) {
  if (terrain.width == 0 || terrain.height == 0 ||
      terrain.z.size() < std::size_t(terrain.width) * terrain.height)
    return std::nullopt;
  // The grid position drawn at `at` when it stands at elevation e (terrain plus lift): one
  // line across the grid, both coordinates growing by `per_unit` a unit of e, nearer the
  // viewer as e grows.
  const float rise = projector.z_scale * projector.scale;
  const auto position = [&](float e) {
    return velmorin_iso::unproject(projector, at.x, at.y + e * rise);
  };
  const float per_unit = projector.z_scale / (2 * projector.sin_a);
  const auto [lo, hi] = std::minmax_element(terrain.z.begin(), terrain.z.end());
  const float e_low = *lo + lift;
  float e = *hi + lift;
  if (!(per_unit > 0) || !std::isfinite(per_unit) || !std::isfinite(e - e_low)) {
    const GridPoint g = position(e_low);
    return on_grid(terrain, g) ? std::optional(g) : std::nullopt;
  }
  // From the highest elevation down, cell by cell along the line: the first cell whose
  // raised top reaches the line is the front-most. Past the grid's near edges, start where
  // the line enters it.
  GridPoint g = position(e);
  const float beyond = std::max(g.x - float(terrain.width), g.y - float(terrain.height));
  if (beyond > 0) {
    e -= beyond / per_unit;
    g = position(e);
  }
  if (!(e >= e_low))
    return std::nullopt;
  std::int64_t cx = std::min<std::int64_t>(velmorin_core::saturating_i64(std::floor(g.x)),
                                           terrain.width - 1);
  std::int64_t cy = std::min<std::int64_t>(velmorin_core::saturating_i64(std::floor(g.y)),
                                           terrain.height - 1);
  // The cell in front of the current one: its raised top and where the line entered it.
  std::optional<std::pair<float, float>> front;
  while (cx >= 0 && cy >= 0) {
    const float dx = std::max(g.x - float(cx), 0.0f), dy = std::max(g.y - float(cy), 0.0f);
    const float exit = std::max(e - std::min(dx, dy) / per_unit, e_low);
    const float top = terrain.z[std::size_t(cx) + std::size_t(cy) * terrain.width] + lift;
    if (top >= exit) {
      if (top < e)
        return position(top);
      // The line meets the cell's side (a cliff), where nothing can stand: the edge of this
      // cell's top or of the lower one in front, whichever is drawn nearer, a hair inside it.
      const float hair = 1e-3f / per_unit;
      if (front && e - front->first < top - e)
        return position(std::min(e + hair, 0.5f * (e + front->second)));
      return position(std::max(e - hair, 0.5f * (e + exit)));
    }
    if (exit <= e_low)
      return std::nullopt;
    front = std::pair{top, e};
    g = {g.x - (e - exit) * per_unit, g.y - (e - exit) * per_unit};
    e = exit;
    if (dx <= dy)
      --cx;
    if (dy <= dx)
      --cy;
  }
  return std::nullopt;
}

} // namespace velmorin_render_plan
