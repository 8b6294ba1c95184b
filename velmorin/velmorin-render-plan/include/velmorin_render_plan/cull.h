#pragma once

// Keeping a plan small when only part of it is seen.

#include "velmorin_core/world.h"
#include "velmorin_iso/iso.h"
#include "velmorin_render_plan/plan.h"

namespace velmorin_render_plan {

// As build_plan, limited to the cells, concepts and agents whose screen boxes meet the
// viewport (inclusive; a NaN comparison fails).
[[nodiscard]] RenderPlan build_plan_culled(const velmorin_core::World& world,
                                           const velmorin_iso::IsoProjector& projector,
                                           const velmorin_iso::ZWeights& weights,
                                           const PlanConfig& config, const Viewport& viewport);

// Drops the quads and polygons outside a width × height viewport (grown by `margin`) in
// which the plan's bounds are centred. Glyphs, sprites and bounds are kept unchanged.
[[nodiscard]] RenderPlan cull_plan(RenderPlan plan, float width, float height, float margin);

} // namespace velmorin_render_plan
