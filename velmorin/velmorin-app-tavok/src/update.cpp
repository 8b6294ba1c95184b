// The dispatch of every message and the common ending (the plan request).
#include <cmath>

#include "handlers.h"

namespace velmorin_app_tavok {

namespace handlers {

float drag_value(Model& model, SliderField field, float current, float total, bool starts) {
  const std::size_t concept_index = model.selected.value_or(kNoIndex);
  auto& drag = model.slider_drag;
  // A move of a field other than the drag's (no slider sends one) also starts afresh rather
  // than moving that field by another drag's total.
  if (starts || !drag || drag->field != field || drag->concept_index != concept_index)
    drag = SliderDrag{field, concept_index, current};
  return drag->start + total;
}

void reset_hack_timers(Model& model) {
  auto& timers = model.sim.world.lemmings.hack_timer;
  std::fill(timers.begin(), timers.end(), 0u);
}

} // namespace handlers

Model Velmorin::update(Model model, Msg msg, const Handle& handle) {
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
    const auto concepts = model.sim.world.conceptos.items.size();
    std::visit([&](auto& m) { handlers::apply(model, m, handle); }, msg.v);
    // The name field edits the concept selected when renaming began; once the selection
    // moves, or a new world brings other concepts under the same index, renaming ends.
    if (model.selected != selected || model.sim.epoch != epoch) {
      // The renamed concept is still at its index only while no concept came or went.
      const bool same_list =
          model.sim.epoch == epoch && model.sim.world.conceptos.items.size() == concepts;
      handlers::end_rename(model, same_list ? selected : std::nullopt);
    }
  }
  follow_clock(model, handle);
  pedir_plan_si_cambio(model, handle);
  return model;
}

} // namespace velmorin_app_tavok
