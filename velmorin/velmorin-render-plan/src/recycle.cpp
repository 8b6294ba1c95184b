#include "velmorin_render_plan/recycle.h"

namespace velmorin_render_plan {

void clear_keeping_capacity(RenderPlan& plan) {
  plan.quads.clear();
  plan.polygons.clear();
  plan.glyphs.clear();
  plan.sprites.clear();
  plan.bounds = {};
}

} // namespace velmorin_render_plan
