// The simulation clock follows the world: it ticks while the world runs and is gone while the
// world is paused or rewound, when a tick would change nothing and only wake the loop.
#include "velmorin_app_tavok/velmorin.h"

namespace velmorin_app_tavok {

StopOnDrop start_clock(const Handle& handle) {
  std::stop_source switch_off;
  handle.spawn_periodic(
      std::chrono::milliseconds(90), [] { return Msg{Msg::Tick{}}; }, switch_off.get_token());
  return StopOnDrop(std::move(switch_off));
}

void follow_clock(Model& model, const Handle& handle) {
  if (!model.clock_follows)
    return;
  if (!model.world_runs())
    model.clock.reset();
  else if (!model.clock)
    model.clock = start_clock(handle);
}

} // namespace velmorin_app_tavok
