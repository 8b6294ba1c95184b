/*
 * Runs a watcher thread's loop, turning bursts of change signals into config reloads and, while
 * theme drift is on, into drift ticks. wake_interval picks the tick period. DebounceHooks::live
 * binds loading, the drift step and the interval to the real config and recording clock. run waits
 * on the ChangeChannel receiver, calls the callback after each settled reload and on each new
 * drift step, and stops once every sender is gone.
 */
#include "nurel_config/accent.h"
#include "nurel_config/drift.h"
#include "nurel_config/loading.h"
#include "nurel_config/reloj.h"
#include "nurel_config/watcher.h"

#include <platform/log/log.h>

#include <algorithm>
#include <cmath>
#include <exception>

namespace nurel_config {

std::chrono::nanoseconds wake_interval(const NurelConfig& config,
                                                double recording_speed) {
  if (sigue_al_gradiente(config)) {
    // In gradient mode, the faster of the desktop and recording speeds sets the period to 1.5/s
    // seconds, clamped between 0.25 and 1.5. For example, s=3 gives 0.5 s, and s=10 gives 0.15,
    // raised to 0.25.
    const double s = std::max(reloj::velocidad_del_escritorio(config), recording_speed);
    const double seconds = std::max(1.5 / std::max(s, 1.0), 0.25);
    return std::chrono::nanoseconds(static_cast<std::int64_t>(seconds * 1e9));
  }
  const std::uint64_t hours = std::max<std::uint32_t>(config.theme_drift_hours, 1);
  // Half of the hours*5-second length of one of paso_de_deriva's 720 steps: 24 hours gives 60 s.
  const std::uint64_t seconds = hours * 5 / 2;
  // The longest cycles (about 340 years at most) do not fit in nanoseconds: wait the longest.
  constexpr auto kLongest = std::chrono::nanoseconds::max();
  if (seconds > static_cast<std::uint64_t>(
                    std::chrono::duration_cast<std::chrono::seconds>(kLongest).count()))
    return kLongest;
  return std::chrono::seconds(seconds);
}

DebounceHooks DebounceHooks::live(const ConfigLocation& where) {
  DebounceHooks hooks;
  hooks.load = [where] { return NurelConfig::load(where); };
  hooks.drift_step = [](const NurelConfig& c) { return paso_de_deriva_ahora(c); };
  hooks.interval = [](const NurelConfig& c) {
    double recording = 0.0;
    if (sigue_al_gradiente(c)) {
      const reloj::RelojDeGrabacion r = reloj::reloj_de_grabacion();
      // A recording's speed counts only while it runs; otherwise it stays 0 and the desktop speed
      // decides.
      if (r.grabando)
        recording = r.velocidad;
    }
    return wake_interval(c, recording);
  };
  return hooks;
}

namespace {

void run(ChangeChannel::Receiver& changes, ConfigCallback& callback, DebounceHooks& hooks) {
  using Wait = ChangeChannel::Wait;
  NurelConfig current = hooks.load();
  std::optional<std::uint32_t> last = hooks.drift_step(current);
  for (;;) {
    const Wait wait =
        current.theme_drift ? changes.recv_for(hooks.interval(current)) : changes.recv();
    if (wait == Wait::Disconnected)
      return;
    if (wait == Wait::Timeout) {
      // A drift tick.
      const auto step = hooks.drift_step(current);
      // A none step never fires the callback, but it resets last, so the next real step does fire.
      if (step && (!last || *step != *last))
        callback(current);
      last = step;
      continue;
    }
    // A change: let the burst settle, then reload.
    for (;;) {
      // Each further signal within quiet restarts the wait, so a reload happens only after a full
      // quiet period with no signal.
      const Wait more = changes.recv_for(hooks.quiet);
      if (more == Wait::Disconnected)
        return;
      if (more == Wait::Timeout)
        break;
    }
    current = hooks.load();
    // The drift step is re-based on the new config, so the next tick compares against it.
    last = hooks.drift_step(current);
    callback(current);
  }
}

} // namespace

// An exception out of the caller's callback (or a failed allocation) ends this watcher's
// thread with a warning instead of taking the whole process down.
void debounce_loop(ChangeChannel::Receiver changes, ConfigCallback callback, DebounceHooks hooks) {
  try {
    run(changes, callback, hooks);
  } catch (const std::exception& e) {
    platform::log::warn(kTarget, "nurel-config: debounce thread ended", {{"error", e.what()}});
  } catch (...) {
    platform::log::warn(kTarget, "nurel-config: debounce thread ended",
                        {{"error", "unknown exception"}});
  }
}

} // namespace nurel_config
