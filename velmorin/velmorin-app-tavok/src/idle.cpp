// The messages that leave the model as it is, which the runtime drops with their frames.
#include "velmorin_app_tavok/velmorin.h"

namespace velmorin_app_tavok {

bool Velmorin::changes_nothing(const Model& model, const Msg& msg) {
  // The clock ticks every 90 ms whatever the world does; paused or rewound, its tick does
  // nothing at all (the tick handler's first step), and a frame for it would draw the same.
  return std::holds_alternative<Msg::Tick>(msg.v) && (!model.sim.running || model.sim.scrub != 0);
}

} // namespace velmorin_app_tavok
