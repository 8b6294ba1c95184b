#pragma once

#include "velmorin_render_plan/plan.h"

namespace velmorin_canvas_tavok::detail {

// Quads and polygons back to front: a polygon goes before a quad only when its depth is
// strictly smaller.
template <class OnQuad, class OnPolygon>
void merge_by_depth(const velmorin_render_plan::RenderPlan& plan, OnQuad&& on_quad,
                    OnPolygon&& on_polygon) {
  const auto& qs = plan.quads;
  const auto& ps = plan.polygons;
  std::size_t j = 0, i = 0;
  while (j < qs.size() || i < ps.size()) {
    if (j < qs.size() && (i >= ps.size() || ps[i].depth >= qs[j].depth))
      on_quad(qs[j++]);
    else
      on_polygon(ps[i++]);
  }
}

} // namespace velmorin_canvas_tavok::detail
