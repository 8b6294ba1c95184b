#include "velmorin_render_plan/trails.h"

#include <algorithm>
#include <cmath>

#include "velmorin_render_plan/builder.h"
#include "velmorin_render_plan/depth_sort.h"

namespace velmorin_render_plan {

void overlay_trails_con(RenderPlan& plan, std::span<const TrailFrame> frames,
                        const PlanConfig& config, const velmorin_iso::IsoProjector& projector) {
  if (frames.empty())
    return;
  const std::size_t n = frames.size();
  const float side = 0.45f * config.agent_size;
  const float lift = 0.5f * config.agent_lift;
  const Rgba a = config.agent_color;
  // The newest frame holds the agents' current positions, which the bodies already show.
  for (std::size_t j = 0; j + 1 < n; ++j) {
    const Rgba dot{a.r, a.g, a.b, float(j + 1) / float(n) * 0.4f + 0.1f};
    for (const auto& [X, Y] : frames[j]) {
      const Point2 c = iso(projector, X, Y, lift);
      plan.quads.push_back({dot, c.x - side / 2, c.y - side / 2, side, side, X + Y + 0.25f});
    }
  }
  stable_sort_by_depth(plan.quads);
  Bounds& b = plan.bounds;
  for (const Quad& q : plan.quads) {
    const float right = q.x + q.w, bottom = q.y + q.h;
    if (!std::isnan(q.x))
      b.min_x = std::min(b.min_x, q.x);
    if (!std::isnan(q.y))
      b.min_y = std::min(b.min_y, q.y);
    if (!std::isnan(right))
      b.max_x = std::max(b.max_x, right);
    if (!std::isnan(bottom))
      b.max_y = std::max(b.max_y, bottom);
  }
}

} // namespace velmorin_render_plan
