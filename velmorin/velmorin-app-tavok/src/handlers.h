#pragma once
// One handler per message; each changes the model in place. Menu commands, which run a
// nested update, are handled in update itself (update.cpp, with the helpers shared by the
// handlers). The handlers are grouped by feature, one file each.
#include <algorithm>
#include <cmath>

#include "velmorin_app_tavok/velmorin.h"

namespace velmorin_app_tavok::handlers {

// The map (handle_map.cpp): the plan that lands for it, its camera, a click on it, how it is
// drawn and the height weights of its relief.
void apply(Model& model, Msg::PlanReady& msg, const Handle& handle);
void apply(Model& model, Msg::Pan& msg, const Handle& handle);
void apply(Model& model, Msg::Zoom& msg, const Handle& handle);
void apply(Model& model, Msg::ResetCamera& msg, const Handle& handle);
void apply(Model& model, Msg::MapClick& msg, const Handle& handle);
void apply(Model& model, Msg::CycleRenderMode& msg, const Handle& handle);
void apply(Model& model, Msg::ToggleTrails& msg, const Handle& handle);
void apply(Model& model, Msg::ToggleTexture& msg, const Handle& handle);
void apply(Model& model, Msg::ToggleAndina& msg, const Handle& handle);
void apply(Model& model, Msg::ZWeightDelta& msg, const Handle& handle);
void apply(Model& model, Msg::SyncRelief& msg, const Handle& handle);
// The height weights into the simulation's relief parameters.
void copy_relief(Model& model);

// The concepts (handle_concepts.cpp): placing, shaping and renaming them, and the scenarios.
void apply(Model& model, Msg::ClearConcepts& msg, const Handle& handle);
void apply(Model& model, Msg::SeedPack& msg, const Handle& handle);
void apply(Model& model, Msg::SelectConcept& msg, const Handle& handle);
void apply(Model& model, Msg::DeselectConcept& msg, const Handle& handle);
void apply(Model& model, Msg::ModDelta& msg, const Handle& handle);
void apply(Model& model, Msg::RadiusDelta& msg, const Handle& handle);
void apply(Model& model, Msg::DeleteConcept& msg, const Handle& handle);
void apply(Model& model, Msg::CreateConcept& msg, const Handle& handle);
void apply(Model& model, Msg::ToggleHack& msg, const Handle& handle);
void apply(Model& model, Msg::CycleTrigger& msg, const Handle& handle);
void apply(Model& model, Msg::CycleAction& msg, const Handle& handle);
void apply(Model& model, Msg::HackValueDelta& msg, const Handle& handle);
void apply(Model& model, Msg::HackDurationDelta& msg, const Handle& handle);
void apply(Model& model, Msg::CycleSprite& msg, const Handle& handle);
void apply(Model& model, Msg::MoveConcept& msg, const Handle& handle);
void apply(Model& model, Msg::StartRename& msg, const Handle& handle);
void apply(Model& model, Msg::EndRename& msg, const Handle& handle);
void apply(Model& model, Msg::RenameKey& msg, const Handle& handle);
void apply(Model& model, Msg::IdField& msg, const Handle& handle);
void apply(Model& model, Msg::SavePack& msg, const Handle& handle);
void apply(Model& model, Msg::LoadPack& msg, const Handle& handle);
void apply(Model& model, Msg::NextScenario& msg, const Handle& handle);
void apply(Model& model, Msg::LoadScenario& msg, const Handle& handle);
// An error toast naming the scenario file and why it gave nothing (none when it is absent).
void tell_pack_not_loaded(Model& model, const Handle& handle, packs::NotLoaded why);
// Renaming off. The concept at `renamed` (the one the field edited), when its id was left
// blank, gets back the id it had when renaming began.
void end_rename(Model& model, std::optional<std::size_t> renamed);

// The simulation (handle_simulation.cpp): the clock tick and what steers the world.
void apply(Model& model, Msg::Tick& msg, const Handle& handle);
void apply(Model& model, Msg::TogglePlay& msg, const Handle& handle);
void apply(Model& model, Msg::Reseed& msg, const Handle& handle);
void apply(Model& model, Msg::ToggleStability& msg, const Handle& handle);
void apply(Model& model, Msg::TargetDelta& msg, const Handle& handle);
void apply(Model& model, Msg::ScrubDelta& msg, const Handle& handle);
void apply(Model& model, Msg::RewindHome& msg, const Handle& handle);
void apply(Model& model, Msg::ToggleBigFive& msg, const Handle& handle);
void apply(Model& model, Msg::TogglePsiPolicy& msg, const Handle& handle);
void apply(Model& model, Msg::ParamDelta& msg, const Handle& handle);
void apply(Model& model, Msg::PsiReady& msg, const Handle& handle);

// The lab and the phase diagram (handle_lab.cpp).
void apply(Model& model, Msg::ToggleEnsemble& msg, const Handle& handle);
void apply(Model& model, Msg::BandReady& msg, const Handle& handle);
void apply(Model& model, Msg::PhaseAxisX& msg, const Handle& handle);
void apply(Model& model, Msg::PhaseAxisY& msg, const Handle& handle);
void apply(Model& model, Msg::PhaseOrder& msg, const Handle& handle);
void apply(Model& model, Msg::PhaseSteps& msg, const Handle& handle);
void apply(Model& model, Msg::PhaseTicks& msg, const Handle& handle);
void apply(Model& model, Msg::PhaseReps& msg, const Handle& handle);
void apply(Model& model, Msg::PhaseView& msg, const Handle& handle);
void apply(Model& model, Msg::PhaseLiveConcepts& msg, const Handle& handle);
void apply(Model& model, Msg::PhaseFreeze& msg, const Handle& handle);
void apply(Model& model, Msg::PhaseClearBaseline& msg, const Handle& handle);
void apply(Model& model, Msg::PhaseRun& msg, const Handle& handle);
void apply(Model& model, Msg::PhaseProgress& msg, const Handle& handle);
void apply(Model& model, Msg::PhaseResult& msg, const Handle& handle);

// The 3D view (handle_view3d.cpp).
void apply(Model& model, Msg::ToggleMode3d& msg, const Handle& handle);
void apply(Model& model, Msg::View3dReady& msg, const Handle& handle);
void apply(Model& model, Msg::View3dRevoxelized& msg, const Handle& handle);
void apply(Model& model, Msg::Orbit& msg, const Handle& handle);
void apply(Model& model, Msg::Zoom3d& msg, const Handle& handle);
// Brings the 3D view up to the world in a job, unless the view is not made yet; while one
// runs, the next waits for it to land.
void revoxelize_in_job(Model& model, const Handle& handle);

// The menus, the overlay and the window around the map (handle_menus.cpp): toasts, the hint,
// the window's size, the side panel's tabs and the configuration.
void apply(Model& model, Msg::MenuOpen& msg, const Handle& handle);
void apply(Model& model, Msg::MenuNav& msg, const Handle& handle);
void apply(Model& model, Msg::Noop& msg, const Handle& handle);
void apply(Model& model, Msg::EditMenuStep& msg, const Handle& handle);
void apply(Model& model, Msg::EditMenuActivate& msg, const Handle& handle);
void apply(Model& model, Msg::OpenEditMenu& msg, const Handle& handle);
void apply(Model& model, Msg::EditMenuAction& msg, const Handle& handle);
void apply(Model& model, Msg::CloseMenus& msg, const Handle& handle);
void apply(Model& model, Msg::ToastExpire& msg, const Handle& handle);
void apply(Model& model, Msg::DismissHint& msg, const Handle& handle);
void apply(Model& model, Msg::ShowHint& msg, const Handle& handle);
void apply(Model& model, Msg::WindowResized& msg, const Handle& handle);
void apply(Model& model, Msg::SelectTab& msg, const Handle& handle);
void apply(Model& model, Msg::ScrollPanel& msg, const Handle& handle);
// While renaming, scrolls the side panel the least that shows the whole name field, as the
// view lays it out in the window.
void reveal_name_field(Model& model);
void apply(Model& model, Msg::ConfigChanged& msg, const Handle& handle);
// The action id of the open menu's highlighted item, if any.
[[nodiscard]] std::optional<std::string> menu_command_at_highlight(const Model& model);

// The menus' commands and activation, handled in update itself.
inline void apply(Model&, Msg::MenuCommand&, const Handle&) {}
inline void apply(Model&, Msg::MenuActivate&, const Handle&) {}

// Shared by the handlers (update.cpp).

// v held to [lo, hi]; a NaN v gives `nan_value` (a slider dragged through a bad total).
[[nodiscard]] inline float clamp_or(float v, float lo, float hi, float nan_value) {
  return std::isnan(v) ? nan_value : std::clamp(v, lo, hi);
}

// The field's new value for a slider reporting `total`, `starts` on a drag's first move (see
// SliderDrag).
[[nodiscard]] float drag_value(Model& model, SliderField field, float current, float total,
                               bool starts);
// Every agent's hack timer to 0.
void reset_hack_timers(Model& model);

} // namespace velmorin_app_tavok::handlers
