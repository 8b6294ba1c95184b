#pragma once

// Points of the map as drawn: where on the raised terrain a point of plan space lies.

#include <optional>

#include "velmorin_iso/iso.h"
#include "velmorin_render_plan/plan.h"

namespace velmorin_render_plan {

// The terrain's height at grid position (x, y), as the builder stands a concept there: the
// height of the cell the position falls in (floored; NaN counts as 0; clamped to the grid).
// 0 for a terrain without cells.
[[nodiscard]] float height_at(const Terrain& terrain, float x, float y);

// The grid position whose spot `lift` above the terrain is drawn at plan point `at`: the
// front-most one along the view's vertical, where a point raised over the terrain meets it.
// None when no position of the grid is drawn there. Where the line meets a cliff's side the
// answer is the edge of the cliff's top or of the lower cell in front of it, whichever is
// drawn nearer to `at`.
[[nodiscard]] std::optional<velmorin_iso::GridPoint>
point_under(const Terrain& terrain, const velmorin_iso::IsoProjector& projector, float lift,
            velmorin_iso::PlanPoint at);

} // namespace velmorin_render_plan
