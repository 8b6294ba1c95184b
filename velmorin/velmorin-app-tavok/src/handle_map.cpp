// The map: the plan that lands for it, its camera, a click on it, how it is drawn and the
// height weights of its relief.
#include <algorithm>
#include <cmath>

#include "handlers.h"
#include "tavok_ui/timing.h"

namespace velmorin_app_tavok::handlers {

namespace {

using namespace velmorin_render_plan;

float* weight_at(velmorin_iso::ZWeights& w, std::uint8_t i) {
  switch (i) {
  case 0:
    return &w.materia;
  case 1:
    return &w.psique;
  case 2:
    return &w.poder;
  case 3:
    return &w.oro;
  case 4:
    return &w.degradacion;
  default:
    return nullptr;
  }
}

} // namespace

void copy_relief(Model& model) {
  const auto& w = model.zweights;
  model.sim.params.relieve = {w.materia, w.psique, w.poder, w.oro, w.degradacion};
}

void apply(Model& model, Msg::PlanReady& msg, const Handle&) {
  if (msg.request == model.plan_request)
    model.plan_in_flight = false;
  else
    model.plan_superseded_running = false;
  // Results land out of order once a zoom's job has not waited for the one before: none
  // older than the plan on show replaces it.
  if (!msg.plan || msg.request <= model.plan_shown_request)
    return;
  model.plan = std::move(msg.plan);
  model.plan_picture = std::move(msg.picture);
  model.plan_scale = msg.scale;
  model.plan_shown_request = msg.request;
  // The frame drawn from this model is the first to show a world when this plan is the first
  // with ground on it (the mark is written once, after that frame's present).
  if (!model.plan->quads.empty() || !model.plan->polygons.empty())
    tavok_ui::perf_mark_at_present("first-world");
}

void apply(Model& model, Msg::Pan& msg, const Handle&) {
  model.pan.first += msg.dx;
  model.pan.second += msg.dy;
  model.hint_dismissed = true;
}

void apply(Model& model, Msg::Zoom& msg, const Handle&) {
  const float scale = model.projector.scale * std::pow(1.1f, msg.steps);
  model.projector.scale = clamp_or(scale, 0.4f, 16.0f, model.projector.scale);
  model.hint_dismissed = true;
}

void apply(Model& model, Msg::ResetCamera&, const Handle&) {
  model.pan = {0.0f, 0.0f};
  model.projector = velmorin_iso::IsoProjector::make(3.0f, 0.55f);
}

void apply(Model& model, Msg::MapClick& msg, const Handle&) {
  model.hint_dismissed = true;
  const auto& items = model.sim.world.conceptos.items;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const float r = std::min(items[i].radius, 3.0f);
    const float dx = items[i].pos_x - msg.x;
    const float dy = items[i].pos_y - msg.y;
    if (dx * dx + dy * dy <= r * r) {
      model.selected = i;
      return;
    }
  }
  sim::spawn_concepto_at(model, msg.x, msg.y);
}

void apply(Model& model, Msg::CycleRenderMode&, const Handle&) {
  auto& mode = model.plan_config.mode;
  if (std::holds_alternative<render_mode::Composite>(mode)) {
    mode = render_mode::Heatmap{RenderLayer::Materia};
  } else if (auto* heat = std::get_if<render_mode::Heatmap>(&mode)) {
    if (heat->layer == RenderLayer::Degradacion) {
      mode = render_mode::Tribes{};
      model.sim.refresh_clusters();
    } else {
      heat->layer = static_cast<RenderLayer>(static_cast<int>(heat->layer) + 1);
    }
  } else {
    mode = render_mode::Composite{};
  }
}

void apply(Model& model, Msg::ToggleTrails&, const Handle&) { model.trails = !model.trails; }

void apply(Model& model, Msg::ToggleTexture&, const Handle&) {
  model.plan_config.texture = !model.plan_config.texture;
}

void apply(Model& model, Msg::ToggleAndina&, const Handle&) {
  auto& levels = model.plan_config.terrace_levels;
  levels = levels == 0 ? 3 : 0;
}

void apply(Model& model, Msg::ZWeightDelta& msg, const Handle&) {
  float* w = weight_at(model.zweights, msg.index);
  if (w == nullptr)
    return;
  const float v = drag_value(model, {SliderField::ZWeight, msg.index}, *w, msg.d, msg.starts);
  *w = clamp_or(v, -2.0f, 2.0f, 0.0f);
  if (model.sync_relief)
    copy_relief(model);
}

void apply(Model& model, Msg::SyncRelief&, const Handle&) {
  model.sync_relief = !model.sync_relief;
  if (model.sync_relief)
    copy_relief(model);
}

} // namespace velmorin_app_tavok::handlers
