#include "velmorin_render_plan/recycle.h"

#include <utility>

namespace velmorin_render_plan {

// Starts from a default plan so that every field but the lists' storage is as fresh; a list
// added to the plan and left out here costs only its capacity, never stale content.
void clear_keeping_capacity(RenderPlan& plan) {
  RenderPlan fresh;
  const auto keep = [](auto& from, auto& to) {
    from.clear();
    to = std::move(from);
  };
  keep(plan.quads, fresh.quads);
  keep(plan.polygons, fresh.polygons);
  keep(plan.glyphs, fresh.glyphs);
  keep(plan.sprites, fresh.sprites);
  keep(plan.icons, fresh.icons);
  keep(plan.terrain.z, fresh.terrain.z);
  plan = std::move(fresh);
}

} // namespace velmorin_render_plan
