// The dispatch of every message and the common ending (the plan request).
#include <cmath>

#include "handlers.h"

namespace velmorin_app_tavok {

namespace {

// Messages that arrive on their own (clock, workers, animations) and so say nothing about
// whether the user has let go of a slider.
bool is_background(const Msg& msg) {
  return std::holds_alternative<Msg::Tick>(msg.v) || std::holds_alternative<Msg::PsiReady>(msg.v) ||
         std::holds_alternative<Msg::PlanReady>(msg.v) || std::holds_alternative<Msg::Noop>(msg.v) ||
         std::holds_alternative<Msg::BandReady>(msg.v) ||
         std::holds_alternative<Msg::View3dReady>(msg.v) ||
         std::holds_alternative<Msg::PhaseProgress>(msg.v) ||
         std::holds_alternative<Msg::PhaseResult>(msg.v) ||
         std::holds_alternative<Msg::ToastExpire>(msg.v) ||
         std::holds_alternative<Msg::ConfigChanged>(msg.v);
}

bool is_slider(const Msg& msg) {
  return std::holds_alternative<Msg::ParamDelta>(msg.v) ||
         std::holds_alternative<Msg::ZWeightDelta>(msg.v) ||
         std::holds_alternative<Msg::TargetDelta>(msg.v) ||
         std::holds_alternative<Msg::ScrubDelta>(msg.v) ||
         std::holds_alternative<Msg::ModDelta>(msg.v) ||
         std::holds_alternative<Msg::RadiusDelta>(msg.v) ||
         std::holds_alternative<Msg::HackValueDelta>(msg.v) ||
         std::holds_alternative<Msg::HackDurationDelta>(msg.v);
}

} // namespace

namespace handlers {

float drag_value(Model& model, SliderField field, float current, float total) {
  const std::size_t concept_index = model.selected.value_or(kNoIndex);
  auto& drag = model.slider_drag;
  // The slider reports no release, so a new drag of the same slider is told by its total,
  // which starts again from 0: a total nearer 0 than to the last one begins a new drag. A
  // total of exactly 0 is the pointer back at the press point, never a first move.
  const bool fresh = drag && total != 0.0f && std::abs(total) < std::abs(total - drag->last_total);
  const bool same =
      drag && drag->field == field && drag->concept_index == concept_index && !fresh;
  if (!same)
    drag = SliderDrag{field, concept_index, current, 0.0f};
  drag->last_total = total;
  return drag->start + total;
}

void reset_hack_timers(Model& model) {
  auto& timers = model.sim.world.lemmings.hack_timer;
  std::fill(timers.begin(), timers.end(), 0u);
}

} // namespace handlers

Model Velmorin::update(Model model, Msg msg, const Handle& handle) {
  if (!is_background(msg) && !is_slider(msg))
    model.slider_drag.reset();
  if (auto* command = std::get_if<Msg::MenuCommand>(&msg.v)) {
    model.open_menu.reset();
    return handle_menu_command(std::move(model), command->id, handle);
  }
  if (std::holds_alternative<Msg::MenuActivate>(msg.v)) {
    if (auto id = handlers::menu_command_at_highlight(model)) {
      model.open_menu.reset();
      return handle_menu_command(std::move(model), *id, handle);
    }
  } else {
    const auto selected = model.selected;
    const auto epoch = model.sim.epoch;
    std::visit([&](auto& m) { handlers::apply(model, m, handle); }, msg.v);
    // The name field edits the concept selected when renaming began; once the selection
    // moves, or a new world brings other concepts under the same index, renaming ends.
    if (model.selected != selected || model.sim.epoch != epoch)
      model.renaming = false;
  }
  pedir_plan_si_cambio(model, handle);
  return model;
}

} // namespace velmorin_app_tavok
