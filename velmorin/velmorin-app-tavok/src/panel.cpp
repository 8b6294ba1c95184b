// Parameters, height weights, view settings, cameras, the side panel and the scenarios.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "handlers.h"
#include "solvu_localize/localize.h"
#include "velmorin_app_tavok/packs.h"

namespace velmorin_app_tavok::handlers {

namespace {

using namespace velmorin_render_plan;

constexpr auto kToastLife = std::chrono::seconds(4);

void copy_relief(Model& model) {
  const auto& w = model.zweights;
  model.sim.params.relieve = {w.materia, w.psique, w.poder, w.oro, w.degradacion};
}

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

std::uint64_t next_toast_id(Model& model) { return model.toast_seq++; }

} // namespace

void apply(Model& model, Msg::ParamDelta& msg, const Handle&) {
  if (static_cast<std::size_t>(msg.slot) >= kParamSlotCount)
    return;
  const float current = param_value(model.sim.params, msg.slot);
  const float v = drag_value(model, {SliderField::Param, static_cast<std::uint8_t>(msg.slot)},
                             current, msg.d, msg.starts);
  set_param_value(model.sim.params, msg.slot, v);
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

void apply(Model& model, Msg::ToggleAndina&, const Handle&) {
  auto& levels = model.plan_config.terrace_levels;
  levels = levels == 0 ? 3 : 0;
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

void apply(Model& model, Msg::ToggleMode3d&, const Handle& handle) {
  model.mode_3d = !model.mode_3d;
  if (!model.mode_3d)
    return;
  auto& cell = *model.view3d;
  {
    std::lock_guard lock(cell.mutex);
    if (!cell.view) {
      // The first time: the whole world is voxelised by a job, from a copy of it.
      if (!cell.requested) {
        cell.requested = true;
        handle.spawn([world = model.sim.world, palette = model.plan_config.palette,
                      epoch = model.sim.epoch, ticks = model.sim.ticks] {
          return Msg{Msg::View3dReady{
              std::make_shared<view3d::View3d>(view3d::make_view(world, palette)), epoch,
              ticks}};
        });
      }
      return;
    }
  }
  revoxelize_in_job(model, handle);
}

void apply(Model& model, Msg::View3dReady& msg, const Handle& handle) {
  if (!msg.view)
    return;
  auto& cell = *model.view3d;
  {
    std::lock_guard lock(cell.mutex);
    if (cell.view)
      return;
    cell.view = std::move(*msg.view);
    // A message after the wait brings the frame that draws the view.
    cell.view->redraw_when_ready = [handle](std::function<void()> wait) {
      handle.spawn([wait = std::move(wait)] {
        wait();
        return Msg{Msg::Noop{}};
      });
    };
  }
  // The world went on while the job ran: only the columns that changed since are rewritten.
  if (model.mode_3d && (msg.epoch != model.sim.epoch || msg.ticks != model.sim.ticks))
    revoxelize_in_job(model, handle);
}

void apply(Model& model, Msg::Orbit& msg, const Handle&) {
  model.cam_yaw -= 0.008f * msg.dx;
  model.cam_pitch = std::clamp(model.cam_pitch + 0.008f * msg.dy, -1.45f, 1.45f);
}

void apply(Model& model, Msg::Zoom3d& msg, const Handle&) {
  const float factor = std::clamp(1.0f + 0.1f * msg.v, 0.5f, 1.5f);
  model.cam_dist = std::clamp(model.cam_dist * factor, 96.0f, 720.0f);
}

void apply(Model& model, Msg::DismissHint&, const Handle&) { model.hint_dismissed = true; }

void apply(Model& model, Msg::ShowHint&, const Handle&) { model.hint_dismissed = false; }

void apply(Model& model, Msg::WindowResized& msg, const Handle&) {
  model.window_w = msg.w;
  model.window_h = msg.h;
}

void apply(Model& model, Msg::SelectTab& msg, const Handle&) {
  model.panel_tab = msg.tab;
  model.panel_scroll = 0.0f;
}

void apply(Model& model, Msg::ScrollPanel& msg, const Handle&) {
  // The end of the content as last painted; the tab's fixed limit until the panel is painted.
  const float view = model.panel_height.px();
  const float content = model.panel_content_height.px();
  const float end = view > 0.0f && content > 0.0f ? std::max(content - view, 0.0f)
                                                  : panel_scroll_limit(model.panel_tab);
  // An offset left beyond a content that has since shrunk scrolls from the end.
  const float v = std::min(model.panel_scroll, end) + 28.0f * msg.d;
  model.panel_scroll = clamp_or(v, 0.0f, end, 0.0f);
}

// Scenarios.

void apply(Model& model, Msg::SavePack&, const Handle& handle) {
  const bool saved =
      packs::save_user_escenario(model.sim.params, model.zweights, model.sim.world.conceptos);
  const auto id = next_toast_id(model);
  if (saved)
    push_toast(model, handle,
               Toast::success(id, solvu_localize::t("velmorin-pack-saved"), kToastLife));
  else
    push_toast(model, handle, Toast::error(id, "No se pudo guardar el pack", kToastLife));
}

void apply(Model& model, Msg::LoadPack&, const Handle& handle) {
  auto scenario = packs::read_user_escenario();
  if (!scenario) {
    const auto id = next_toast_id(model);
    // A file that is there but does not load is not "no pack": the next save keeps it aside.
    const std::string text = scenario.error() == packs::NotLoaded::Corrupt
                                 ? "El pack de usuario guardado est\xc3\xa1 corrupto"
                                 : solvu_localize::t("velmorin-pack-none");
    push_toast(model, handle, Toast::error(id, text, kToastLife));
    return;
  }
  // 1. The concepts.
  model.sim.world.conceptos = std::move(scenario->conceptos);
  // 2. The parameters, whole.
  if (scenario->params) {
    model.sim.params = *scenario->params;
    if (model.sim.params.big_five)
      model.sim.world.lemmings.ensure_psi5_len();
  }
  // 3. The height weights.
  if (scenario->weights) {
    model.zweights = *scenario->weights;
    if (model.sync_relief)
      copy_relief(model);
  }
  // 4-6.
  reset_hack_timers(model);
  model.selected.reset();
  const auto id = next_toast_id(model);
  push_toast(model, handle, Toast::success(id, solvu_localize::t("velmorin-pack-loaded"), kToastLife));
}

void apply(Model& model, Msg::NextScenario&, const Handle&) {
  model.scenario_index = (model.scenario_index + 1) % packs::BUILTIN_SCENARIOS.size();
}

void apply(Model& model, Msg::LoadScenario&, const Handle& handle) {
  auto pack = packs::builtin_conceptos(model.scenario_index);
  if (!pack)
    return;
  model.sim.world.conceptos = std::move(*pack);
  reset_hack_timers(model);
  model.selected.reset();
  const auto id = next_toast_id(model);
  const std::string name(packs::BUILTIN_SCENARIOS[model.scenario_index].name);
  push_toast(model, handle,
             Toast::info(id, "Scenario \xc2\xab" + name + "\xc2\xbb cargado", kToastLife));
}

} // namespace velmorin_app_tavok::handlers
