#include "velmorin_render_plan/trails.h"

#include <algorithm>

#include "velmorin_render_plan/builder.h"
#include "velmorin_render_plan/depth_sort.h"

#include "quad_bounds.h"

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
  std::vector<Quad> dots;
  std::size_t count = 0;
  for (std::size_t j = 0; j + 1 < n; ++j)
    count += frames[j].size();
  dots.reserve(count);
  for (std::size_t j = 0; j + 1 < n; ++j) {
    const Rgba dot{a.r, a.g, a.b, float(j + 1) / float(n) * 0.4f + 0.1f};
    for (const auto& [X, Y] : frames[j]) {
      const Point2 c = iso(projector, X, Y, lift);
      dots.push_back({dot, c.x - side / 2, c.y - side / 2, side, side, X + Y + 0.25f});
    }
  }
  // The same order as a stable sort of the plan's quads followed by the dots: the plan's
  // quads are sorted already, so the sorted dots are merged in from the back, a dot going
  // after every quad of equal depth.
  const auto by_depth = [](const Quad& x, const Quad& y) { return x.depth < y.depth; };
  if (!std::is_sorted(plan.quads.begin(), plan.quads.end(), by_depth))
    stable_sort_by_depth(std::span<Quad>(plan.quads));
  // The bucket pass gives the same order as the plain stable sort (it falls back to that
  // sort for depths that are not finite) in near linear time.
  ordenar_por_depth(dots);
  std::size_t i = plan.quads.size(), j = dots.size();
  plan.quads.resize(i + j);
  for (std::size_t out = i + j; j > 0; --out) {
    if (i > 0 && dots[j - 1].depth < plan.quads[i - 1].depth)
      plan.quads[out - 1] = plan.quads[--i];
    else
      plan.quads[out - 1] = dots[--j];
  }
  detail::widen_by_quads(plan.bounds, plan.quads);
}

} // namespace velmorin_render_plan
