// The messages that leave the model as it is, which the runtime drops with their frames.
#include "velmorin_app_tavok/velmorin.h"

namespace velmorin_app_tavok {

bool Velmorin::changes_nothing(const Model& model, const Msg& msg) {
  if (const auto* size = std::get_if<Msg::WindowResized>(&msg.v))
    return size->w == model.window_w && size->h == model.window_h;
  // Paused or rewound, a tick does nothing at all (the tick handler's first step), and a
  // frame for it would draw the same. The clock stops then, but a tick it posted just before
  // may still be on its way.
  return std::holds_alternative<Msg::Tick>(msg.v) && !model.world_runs();
}

} // namespace velmorin_app_tavok
