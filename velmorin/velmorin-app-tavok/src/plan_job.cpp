#include "velmorin_app_tavok/plan_job.h"

#include <memory>
#include <optional>

#include "velmorin_app_tavok/velmorin.h"
#include "velmorin_app_tavok/views.h"
#include "velmorin_canvas_tavok/picture.h"
#include "velmorin_core/fnv1a.h"
#include "velmorin_render_plan/builder.h"

namespace velmorin_app_tavok {

namespace {

using namespace velmorin_render_plan;

std::uint64_t mode_code(const RenderMode& mode) {
  if (const auto* heat = std::get_if<render_mode::Heatmap>(&mode))
    return 16u * static_cast<std::uint64_t>(heat->layer) + 1u;
  if (std::holds_alternative<render_mode::Tribes>(mode))
    return 0xF00D;
  return 0;
}

} // namespace

Rgba tribe_color(std::uint8_t label) {
  switch (label) {
  case 0:
    return {0.96f, 0.30f, 0.72f, 1.0f};
  case 1:
    return {0.30f, 0.90f, 0.90f, 1.0f};
  default:
    return {0.96f, 0.92f, 0.30f, 1.0f};
  }
}

std::uint64_t render_fingerprint(const Model& model) {
  const auto& sim = model.sim;
  const auto& cfg = model.plan_config;
  velmorin_core::Fnv1a f;
  f.add(sim.ticks);
  f.add(sim.epoch);
  f.add(static_cast<std::uint64_t>(sim.scrub));
  const auto& w = model.zweights;
  for (float v : {w.materia, w.psique, w.poder, w.oro, w.degradacion})
    f.add(v);
  f.add(model.projector.scale);
  f.add(model.projector.z_scale);
  for (float v : {cfg.radius_scale, cfg.agent_size, cfg.agent_lift, cfg.sprite_size,
                  cfg.sprite_lift, cfg.shadow_dir.x, cfg.shadow_dir.y})
    f.add(v);
  f.add(cfg.terrace_levels);
  f.add(cfg.terrace_threshold);
  f.add(static_cast<std::uint64_t>(cfg.texture ? 1 : 0));
  f.add(mode_code(cfg.mode));
  f.add(static_cast<std::uint64_t>(model.trails ? 1 : 0));
  const auto& items = sim.world.conceptos.items;
  f.add(static_cast<std::uint64_t>(items.size()));
  for (const auto& c : items) {
    for (float v : {c.pos_x, c.pos_y, c.radius})
      f.add(v);
    f.add(c.sprite_id);
    for (float v : {c.mods.materia, c.mods.psique, c.mods.poder, c.mods.oro})
      f.add(v);
  }
  if (std::holds_alternative<render_mode::Tribes>(cfg.mode))
    f.packed(sim.labels);
  return f.value();
}

RecetaPlan RecetaPlan::de(const Model& model) {
  const auto& sim = model.sim;
  const bool trails_wanted = model.trails && sim.scrub == 0;
  RecetaPlan r{.world = sim.displayed_world(),
               .tribes = {},
               .trails = {},
               .config = model.plan_config,
               .projector = model.projector,
               .weights = model.zweights};
  if (std::holds_alternative<render_mode::Tribes>(model.plan_config.mode))
    r.tribes = sim.labels;
  if (trails_wanted) {
    r.trails.reserve(sim.trails.size());
    for (std::size_t i = 0; i < sim.trails.size(); ++i)
      r.trails.push_back(sim.trails[i]);
  }
  return r;
}

RenderPlan RecetaPlan::cocinar(RenderPlan storage) const {
  const Rgba agent = config.agent_color;
  auto plan = build_plan_inner(
      world, projector, weights, config,
      [&](std::size_t i) {
        if (i < tribes.size() && tribes[i] <= 2)
          return tribe_color(tribes[i]);
        return agent;
      },
      std::move(storage));
  if (!trails.empty())
    overlay_trails_con(plan, trails, config, projector);
  return plan;
}

namespace {

// The map shows (not the 3D view) on the picture path.
bool picture_wanted(const Model& model) {
  return !model.mode_3d &&
         velmorin_canvas_tavok::map_raster() == velmorin_canvas_tavok::MapRaster::Picture;
}

// The plan on show has no picture (it was built for the 3D view), or a pan or a new pane
// size has left part of the pane outside its picture.
bool picture_outgrown(const Model& model) {
  if (!model.plan || !picture_wanted(model))
    return false;
  if (!model.plan_picture)
    return true;
  if (model.plan_picture->area.width == 0)
    return false;
  const auto rect = map_pane_rect(model);
  const auto offset =
      velmorin_canvas_tavok::plan_offset(*model.plan, rect, model.pan.first, model.pan.second);
  return !velmorin_canvas_tavok::picture_covers(*model.plan_picture, *model.plan, offset, rect);
}

} // namespace

void pedir_plan_si_cambio(Model& model, const Handle& handle) {
  // The job under way is usually a tick's. A zoom (a new scale) does not queue behind it: its
  // job starts now, and until its plan lands the painter stretches the plan on show. At most
  // one superseded job runs on.
  const bool rescaled = model.projector.scale != model.plan_request_scale;
  if (model.plan_in_flight && (!rescaled || model.plan_superseded_running))
    return;
  const std::uint64_t f = render_fingerprint(model);
  const bool plan_current = f == model.plan_fingerprint;
  if (plan_current && !picture_outgrown(model))
    return;
  model.plan_fingerprint = f;
  if (model.plan_in_flight)
    model.plan_superseded_running = true;
  model.plan_in_flight = true;
  const std::uint64_t request = ++model.plan_request;
  model.plan_newest->store(request, std::memory_order_relaxed);
  model.plan_request_scale = model.projector.scale;
  // Where the adapter rasterises in software the job also draws the plan's picture around
  // the pane as it is now; the painter then composites it instead of drawing triangles.
  std::optional<velmorin_canvas_tavok::CanvasRect> pane;
  if (picture_wanted(model))
    pane = map_pane_rect(model);
  // Only the picture is outgrown: the plan on show is drawn again, not built again.
  std::shared_ptr<const RenderPlan> current = plan_current ? model.plan : nullptr;
  std::optional<RecetaPlan> recipe;
  if (!current)
    recipe = RecetaPlan::de(model);
  // Each plan and picture is built into the storage of one no longer shown, taken on the
  // worker: by then the UI thread has usually dropped the one before the plan on show.
  handle.spawn([recipe = std::move(recipe), current = std::move(current), f, pane, pan = model.pan,
                plans = model.plan_storage, pictures = model.picture_storage,
                newest = model.plan_newest, request, scale = model.projector.scale]() {
    auto plan = current ? current : plans.share(recipe->cocinar(plans.take()));
    std::shared_ptr<const velmorin_canvas_tavok::PlanPicture> picture;
    if (pane) {
      // Superseded: the picture would only hold up the newer job's (one is drawn at a time).
      if (newest->load(std::memory_order_relaxed) != request)
        return Msg{Msg::PlanReady{f, nullptr, nullptr, request, scale}};
      picture = pictures.share(velmorin_canvas_tavok::draw_pane_picture(
          *plan, *pane, pan.first, pan.second, pictures.take()));
    }
    return Msg{Msg::PlanReady{f, std::move(plan), std::move(picture), request, scale}};
  });
}

} // namespace velmorin_app_tavok
