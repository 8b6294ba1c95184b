// The 2D map's handlers: what a press, a drag and the wheel do on the plan as it is drawn.
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "velmorin_app_tavok/velmorin.h"
#include "velmorin_app_tavok/views.h"
#include "velmorin_canvas_tavok/canvas_view.h"
#include "velmorin_render_plan/pick.h"

namespace velmorin_app_tavok {

using velmorin_iso::GridPoint;
using velmorin_iso::IsoProjector;
using velmorin_iso::PlanPoint;
using velmorin_render_plan::RenderPlan;

namespace {

constexpr float kLastCell = 239.0f; // of the 240 × 240 grid

bool nonzero(float v) { return !(v == 0.0f); } // NaN counts as non-zero

// The plan on show as the painters place it in the pane: its bounds' centre on the pane's
// centre moved by the pan, stretched about that point while a zoom's plan is on its way.
struct ShownMap {
  std::shared_ptr<const RenderPlan> plan; // null before the first
  IsoProjector projector;                 // the one the plan was built with
  float lift = 0;                         // of a concept's plate over the terrain
  float cx = 0, cy = 0;                   // the plan bounds' centre
  float pan_x = 0, pan_y = 0;
  bool has_picture = false;
  float zoom = 1; // the map's scale over the plan's

  // Read at the press, as the painters read it at every frame.
  [[nodiscard]] float stretch() const {
    return velmorin_canvas_tavok::painted_stretch(has_picture, zoom);
  }
  // The plan point drawn at (x, y) of a w × h pane.
  [[nodiscard]] PlanPoint at(float x, float y, float w, float h) const {
    const float k = stretch();
    return {(x - w * 0.5f - pan_x) / k + cx, (y - h * 0.5f - pan_y) / k + cy};
  }
  // Where a concept at grid point g has its icon's anchor (the plate's centre) drawn.
  [[nodiscard]] PlanPoint anchor(GridPoint g) const {
    return velmorin_iso::project(projector, g.x, g.y, ground(g) + lift);
  }
  [[nodiscard]] float ground(GridPoint g) const {
    return plan ? velmorin_render_plan::height_at(plan->terrain, g.x, g.y) : 0.0f;
  }
  // The grid point whose anchor is drawn at `p`: on the terrain as drawn where it lies under
  // `p`, else at the height of `from`.
  [[nodiscard]] GridPoint under(PlanPoint p, GridPoint from) const {
    if (plan)
      if (auto g = velmorin_render_plan::point_under(plan->terrain, projector, lift, p))
        return *g;
    const float rise = (ground(from) + lift) * projector.z_scale * projector.scale;
    return velmorin_iso::unproject(projector, p.x, p.y + rise);
  }
};

// The topmost drawn icon under a point of the plan: sprites are painted in list order.
std::optional<std::size_t> icon_at(const RenderPlan& plan, PlanPoint p) {
  for (auto it = plan.icons.rbegin(); it != plan.icons.rend(); ++it) {
    const auto& b = it->box;
    if (p.x >= b.min_x && p.x <= b.max_x && p.y >= b.min_y && p.y <= b.max_y)
      return it->index;
  }
  return std::nullopt;
}

// What a gesture on the map reads of the model: the map as drawn and where the concepts stand.
struct MapSnapshot {
  ShownMap map;
  std::vector<GridPoint> concepts;   // where the drawn concepts stand, by index
  std::optional<std::size_t> chosen; // the selected concept, if in `concepts`
  std::size_t live = 0;              // concepts of the live world: indices a press may select
};

// One gesture on the map, from the press to the release, kept by the runtime. A press on a
// concept's icon selects it and the drag moves it, as does a press near where the selected
// concept stands; elsewhere the drag pans. Only a press released where it was (a click) and
// not on an icon asks for a concept there.
struct MapGesture {
  // A concept being moved: its anchor kept at `grab` from the pointer, on the terrain as drawn.
  struct Carried {
    PlanPoint press; // the press, in plan space
    PlanPoint grab;  // the press's offset from the concept's anchor
    GridPoint at;    // where the concept stands, as sent so far
  };

  std::optional<std::size_t> icon;      // the concept whose icon took the press
  std::optional<GridPoint> on_grid;     // the press, on the grid at height 0
  std::optional<Carried> carried;       // the concept the drag moves
  float dx = 0, dy = 0;                 // the pointer's offset from the press, in pixels
  bool wandered = false;                // past the click slop at some point

  std::optional<Msg> press(const MapSnapshot& shown, float x, float y, float w, float h) {
    const ShownMap& map = shown.map;
    const PlanPoint q = map.at(x, y, w, h);
    if (map.plan)
      icon = icon_at(*map.plan, q);
    if (icon && *icon < shown.live) {
      carry(shown, *icon, q);
      return Msg{Msg::SelectConcept{*icon}};
    }
    icon.reset();
    // Terrain in front may hide the selected concept's plates: where its influence square and
    // shadow lie, around its grid point at height 0, a press takes it too (30 px on screen).
    if (shown.chosen) {
      const GridPoint c = shown.concepts[*shown.chosen];
      const PlanPoint g0 = velmorin_iso::project(map.projector, c.x, c.y, 0.0f);
      const float k = map.stretch(), ex = (q.x - g0.x) * k, ey = (q.y - g0.y) * k;
      if (ex * ex + ey * ey <= 900.0f)
        carry(shown, *shown.chosen, q);
    }
    const auto g = velmorin_iso::unproject(map.projector, q.x, q.y);
    if (g.y >= 0.0f && g.y <= kLastCell && g.x >= 0.0f && g.x <= kLastCell)
      on_grid = g;
    return std::nullopt;
  }

  std::optional<Msg> move(const MapSnapshot& shown, float mx, float my) {
    dx += mx;
    dy += my;
    if (std::hypot(dx, dy) > tavok_compositor::kClickSlop)
      wandered = true;
    if (!carried) {
      if (nonzero(mx) || nonzero(my))
        return Msg{Msg::Pan{mx, my}};
      return std::nullopt;
    }
    // The anchor follows the pointer over the terrain as drawn, up hills and down.
    const ShownMap& map = shown.map;
    const float k = map.stretch();
    const PlanPoint target{carried->press.x + dx / k - carried->grab.x,
                           carried->press.y + dy / k - carried->grab.y};
    GridPoint to = map.under(target, carried->at);
    // As update clamps it, so that the next step starts where the concept stands.
    to = {std::isnan(to.x) ? carried->at.x : std::clamp(to.x, 0.0f, kLastCell),
          std::isnan(to.y) ? carried->at.y : std::clamp(to.y, 0.0f, kLastCell)};
    const float sx = to.x - carried->at.x, sy = to.y - carried->at.y;
    carried->at = to;
    if (nonzero(sx) || nonzero(sy))
      return Msg{Msg::MoveConcept{sx, sy}};
    return std::nullopt;
  }

  [[nodiscard]] std::optional<Msg> release() const {
    if (icon || wandered || !on_grid)
      return std::nullopt;
    return Msg{Msg::MapClick{on_grid->x, on_grid->y}};
  }

private:
  void carry(const MapSnapshot& shown, std::size_t index, PlanPoint q) {
    const GridPoint at = shown.concepts[index];
    const PlanPoint a = shown.map.anchor(at);
    carried = Carried{q, {q.x - a.x, q.y - a.y}, at};
  }
};

} // namespace

View canvas_with_handlers(const Model& model) {
  const auto& world = model.sim.displayed_world();
  auto snapshot = std::make_shared<MapSnapshot>();
  ShownMap& map = snapshot->map;
  map.plan = model.plan;
  map.projector = model.projector;
  if (model.plan_scale > 0)
    map.projector.scale = model.plan_scale;
  map.lift = model.plan_config.sprite_lift;
  std::tie(map.pan_x, map.pan_y) = model.pan;
  map.has_picture = model.plan_picture != nullptr;
  // A zoom shows at once: the plan on show stretched to the new scale until its own lands.
  map.zoom = model.plan_scale > 0 ? model.projector.scale / model.plan_scale : 1.0f;
  if (model.plan) {
    const auto& bd = model.plan->bounds;
    map.cx = (bd.min_x + bd.max_x) * 0.5f;
    map.cy = (bd.min_y + bd.max_y) * 0.5f;
  }
  for (const auto& c : world.conceptos.items)
    snapshot->concepts.push_back({c.pos_x, c.pos_y});
  if (model.selected && *model.selected < snapshot->concepts.size())
    snapshot->chosen = model.selected;
  snapshot->live = model.sim.world.conceptos.items.size();
  // The tree current at a press serves its whole gesture: the snapshot goes with the steps.
  std::shared_ptr<const MapSnapshot> shown = std::move(snapshot);
  return canvas_pane(model.plan, model.plan_picture, map.pan_x, map.pan_y, map.zoom)
      .gesture<MapGesture>(
          [shown](MapGesture& g, float x, float y, float w, float h) {
            return g.press(*shown, x, y, w, h);
          },
          [shown](MapGesture& g, float dx, float dy) { return g.move(*shown, dx, dy); },
          [](const MapGesture& g) { return g.release(); })
      .on_scroll([](float, float dy) -> std::optional<Msg> {
        // The runtime's dy grows as the wheel turns towards the user, which zooms out.
        if (nonzero(dy))
          return Msg{Msg::Zoom{-dy}};
        return std::nullopt;
      });
}

} // namespace velmorin_app_tavok
