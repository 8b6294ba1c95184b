/*
 * Trims plans to a screen area in one of two ways: a build that skips cells, concepts and agents
 * outside a viewport, or a filter that removes finished quads and polygons lying off a centred
 * screen.
 */
#include "velmorin_render_plan/cull.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "build_body.h"

namespace velmorin_render_plan {

// Every agent gets config.agent_color, and the plan is built into fresh storage.
RenderPlan build_plan_culled(const velmorin_core::World& world,
                             const velmorin_iso::IsoProjector& projector,
                             const velmorin_iso::ZWeights& weights, const PlanConfig& config,
                             const Viewport& viewport) {
  const Rgba body = config.agent_color;
  return detail::build_body(
      world, projector, weights, config, [body](std::size_t) { return body; }, viewport);
}

RenderPlan cull_plan(RenderPlan plan, float width, float height, float margin) {
  const Bounds& b = plan.bounds;
  // Offsets that centre the plan's bounds on the screen: bounds from 0 to 100 on a screen 50 wide
  // give ox = 25 - 50 = -25.
  const float ox = width / 2 - (b.min_x + b.max_x) / 2;
  const float oy = height / 2 - (b.min_y + b.max_y) / 2;
  const auto keep = [&](float x, float y, float w, float h) {
    return -margin <= x + ox + w && x + ox <= width + margin && -margin <= y + oy + h &&
           y + oy <= height + margin;
  };
  // erase_if keeps the survivors in order, so depth order holds; sprites, glyphs, icons and bounds
  // are left untouched.
  std::erase_if(plan.quads, [&](const Quad& q) { return !keep(q.x, q.y, q.w, q.h); });
  std::erase_if(plan.polygons, [&](const Polygon& p) {
    constexpr float kMax = std::numeric_limits<float>::max();
    float min_x = kMax, min_y = kMax, max_x = -kMax, max_y = -kMax;
    for (const Point2& pt : p.points) {
      min_x = std::min(min_x, pt.x);
      min_y = std::min(min_y, pt.y);
      max_x = std::max(max_x, pt.x);
      max_y = std::max(max_y, pt.y);
    }
    // A polygon with no points gets a width of -inf, fails the first test and is dropped.
    return !keep(min_x, min_y, max_x - min_x, max_y - min_y);
  });
  return plan;
}

} // namespace velmorin_render_plan
