// Parameters, height weights, view settings, cameras, the side panel and the scenarios.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string_view>

#include "handlers.h"
#include "solvu_localize/localize.h"
#include "velmorin_app_tavok/packs.h"

namespace velmorin_app_tavok::handlers {

namespace {

using namespace velmorin_render_plan;

// How long every toast in this file stays on screen.
constexpr auto kToastLife = std::chrono::seconds(4);

// Mirrors the five height weights into the simulation's relief parameters, in field order.
void copy_relief(Model& model) {
  const auto& w = model.zweights;
  model.sim.params.relieve = {w.materia, w.psique, w.poder, w.oro, w.degradacion};
}

// Maps slider indices 0 to 4 to a weight; any other index gives null, which callers ignore.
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

// Post-increment: returns the current id and advances the counter, so each toast from this model
// gets a new id.
std::uint64_t next_toast_id(Model& model) { return model.toast_seq++; }

} // namespace

// A slot out of range is ignored. drag_value derives the new value from the current one, the delta
// and the start flag, and set_param_value applies the slot's limits.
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
  // The relief follows the weights only while sync is on.
  if (model.sync_relief)
    copy_relief(model);
}

// Turning sync on copies at once, so the relief matches without waiting for the next drag.
void apply(Model& model, Msg::SyncRelief&, const Handle&) {
  model.sync_relief = !model.sync_relief;
  if (model.sync_relief)
    copy_relief(model);
}

void apply(Model& model, Msg::ToggleAndina&, const Handle&) {
  auto& levels = model.plan_config.terrace_levels;
  // Switches the terraces between 0 and 3 levels.
  levels = levels == 0 ? 3 : 0;
}

// Cycles Composite, then each Heatmap layer from Materia up through Degradacion in enum order,
// then Tribes, then back to Composite. Clusters are refreshed on entering Tribes so labels exist
// for it.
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
  // Each step scales by 1.1; for example, 3.0 with 2 steps gives 3.63. The result is clamped into
  // [0.4, 16], with the current scale as the fallback.
  const float scale = model.projector.scale * std::pow(1.1f, msg.steps);
  model.projector.scale = clamp_or(scale, 0.4f, 16.0f, model.projector.scale);
  model.hint_dismissed = true;
}

void apply(Model& model, Msg::ResetCamera&, const Handle&) {
  model.pan = {0.0f, 0.0f};
  model.projector = velmorin_iso::IsoProjector::make(3.0f, 0.55f);
}

// Turning 3D off returns at once. The first time it is turned on, a job builds the view; each
// later time, the existing view is revoxelised.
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
        // Set under the lock, so toggling again before the job returns spawns no second job.
        cell.requested = true;
        // The job works on copies and also carries epoch and ticks, so View3dReady can tell
        // whether the world moved on meanwhile.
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
  // Runs after the lock is released.
  revoxelize_in_job(model, handle);
}

void apply(Model& model, Msg::View3dReady& msg, const Handle& handle) {
  if (!msg.view)
    return;
  auto& cell = *model.view3d;
  {
    std::lock_guard lock(cell.mutex);
    // A view arriving when one is already installed is dropped.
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
  // Each pixel of drag turns 0.008; for example, a 100-pixel vertical drag moves the pitch by 0.8,
  // which is then kept within ±1.45.
  model.cam_pitch = std::clamp(model.cam_pitch + 0.008f * msg.dy, -1.45f, 1.45f);
}

void apply(Model& model, Msg::Zoom3d& msg, const Handle&) {
  // The factor is held within [0.5, 1.5] and the distance within [96, 720]; for example, v = 3
  // gives a factor of 1.3.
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
  // The offset starts again at the top because one tab's offset does not fit another.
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

namespace {

// How a file the toast names is shown: its name alone beside the scenario file, where the
// user looks; the whole path elsewhere (beside the target of a linked scenario file).
std::string shown_path(const std::filesystem::path& file) {
  const auto scenario = packs::user_escenario_path();
  if (scenario && scenario->parent_path() == file.parent_path())
    return file.filename().string();
  return file.string();
}

// The catalog key that names why the scenario file gave nothing; none when there is none.
std::string_view not_loaded_key(packs::NotLoaded why) {
  // Absent maps to an empty key, which tell_pack_not_loaded takes as no toast.
  switch (why) {
  case packs::NotLoaded::Absent:
    return {};
  case packs::NotLoaded::Malformed:
    return "velmorin-pack-malformed";
  case packs::NotLoaded::TooLarge:
    return "velmorin-pack-too-large";
  case packs::NotLoaded::Folder:
    return "velmorin-pack-folder";
  case packs::NotLoaded::NotAFile:
    return "velmorin-pack-not-a-file";
  case packs::NotLoaded::Unreadable:
    return "velmorin-pack-unreadable";
  }
  return {};
}

} // namespace

void tell_pack_not_loaded(Model& model, const Handle& handle, packs::NotLoaded why) {
  const std::string_view key = not_loaded_key(why);
  if (key.empty())
    return;
  // Only the file name is shown, and "pack.json" when there is no config folder.
  const std::string file =
      packs::user_escenario_path().value_or("pack.json").filename().string();
  // The body is the built-in fallback message; the title names the reason and the file.
  auto toast = Toast::error(next_toast_id(model), solvu_localize::t("velmorin-pack-builtin"),
                            kToastLife);
  toast.title = solvu_localize::t_args(key, {{"file", file}});
  push_toast(model, handle, std::move(toast));
}

void apply(Model& model, Msg::SavePack&, const Handle& handle) {
  // The pack_seen from the last read or save is passed in, and the seen returned is stored for the
  // next save.
  const auto saved = packs::save_user_escenario_file(
      packs::Escenario{model.sim.params, model.zweights, model.sim.world.conceptos},
      model.pack_seen);
  const auto id = next_toast_id(model);
  if (!saved) {
    push_toast(model, handle, Toast::error(id, "No se pudo guardar el pack", kToastLife));
    return;
  }
  model.pack_seen = saved->seen;
  // What the save kept of the file it replaced is said on the toast's second line.
  std::string kept;
  // A backup is named in preference to a file set aside.
  if (saved->backup)
    kept = solvu_localize::t_args("velmorin-pack-backup", {{"file", shown_path(*saved->backup)}});
  else if (saved->aside)
    kept = solvu_localize::t_args("velmorin-pack-aside", {{"file", shown_path(*saved->aside)}});
  if (kept.empty()) {
    push_toast(model, handle,
               Toast::success(id, solvu_localize::t("velmorin-pack-saved"), kToastLife));
    return;
  }
  auto toast = Toast::success(id, std::move(kept), kToastLife);
  toast.kind = ToastKind::Warning;
  toast.title = solvu_localize::t("velmorin-pack-saved");
  push_toast(model, handle, std::move(toast));
}

void apply(Model& model, Msg::LoadPack&, const Handle& handle) {
  auto reading = packs::read_user_escenario_file();
  // pack_seen is updated even when the read fails.
  model.pack_seen = reading.seen;
  auto& scenario = reading.escenario;
  if (!scenario) {
    const auto id = next_toast_id(model);
    // A file that is there but does not load is not "no pack": the next save keeps it aside.
    const std::string text = scenario.error() != packs::NotLoaded::Absent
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
    // With big_five on, the lemmings' psi5 storage is made long enough for it.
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
  // The selection is cleared because the concepts it may refer to were replaced.
  model.selected.reset();
  const auto id = next_toast_id(model);
  push_toast(model, handle, Toast::success(id, solvu_localize::t("velmorin-pack-loaded"), kToastLife));
}

void apply(Model& model, Msg::NextScenario&, const Handle&) {
  // Wraps to the first scenario; this only picks the index, and LoadScenario loads it.
  model.scenario_index = (model.scenario_index + 1) % packs::BUILTIN_SCENARIOS.size();
}

void apply(Model& model, Msg::LoadScenario&, const Handle& handle) {
  auto pack = packs::builtin_conceptos(model.scenario_index);
  // Does nothing, and shows no toast, when the built-in cannot be parsed.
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
