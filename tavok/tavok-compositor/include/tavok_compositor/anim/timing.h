#pragma once
// The one timing model of every animation of the compositor: an instant read once per frame
// from the monotonic clock, a start, a duration and an easing give a progress and a "done".
// Callers pass the frame's instant in, so tests drive animations with instants of their own.

#include <chrono>

#include "tavok_compositor/animation_settings.h"

namespace tavok_compositor::anim {

using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;

// now - start, zero when now is earlier.
[[nodiscard]] Duration elapsed(Instant start, Instant now);
// At least `duration` has elapsed since `start` (a zero or negative duration is done at once).
[[nodiscard]] bool done(Instant start, Duration duration, Instant now);
// A duration as seconds in single precision: whole seconds plus nanoseconds / 1e9.
[[nodiscard]] float seconds(Duration d);
// Linear progress in [0, 1]: elapsed / duration capped at 1; 1 for a zero duration.
[[nodiscard]] float raw_progress(Instant start, Duration duration, Instant now);
// The easing applied to the linear progress; 1 for a zero duration, without calling it.
[[nodiscard]] float eased_progress(Instant start, Duration duration, Easing easing, Instant now);

[[nodiscard]] inline float lerp(float from, float to, float t) {
  return from + (to - from) * t;
}
[[nodiscard]] inline double lerp(double from, double to, float t) {
  return from + (to - from) * static_cast<double>(t);
}

} // namespace tavok_compositor::anim
