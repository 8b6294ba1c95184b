/*
 * Provides time helpers for animations: easing curves that clamp their input to [0, 1], elapsed
 * time that never goes negative, and progress fractions from a start, a duration and the current
 * instant. A zero or negative duration counts as already complete.
 */
#include "tavok_compositor/anim/timing.h"

#include <algorithm>

namespace tavok_compositor::anim {

float linear(float t) {
  return std::clamp(t, 0.0f, 1.0f);
}

float ease_out_cubic(float t) {
  const float u = 1.0f - std::clamp(t, 0.0f, 1.0f);
  return 1.0f - u * u * u;
}

Duration elapsed(Instant start, Instant now) {
  // An instant before `start` yields zero elapsed time, so progress never goes below 0.
  return now > start ? std::chrono::duration_cast<Duration>(now - start) : Duration::zero();
}

bool done(Instant start, Duration duration, Instant now) {
  return elapsed(start, now) >= duration;
}

float seconds(Duration d) {
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(d);
  const auto nanos = d - whole;
  // Whole seconds and the remainder are converted to float separately, so a long span's fractional
  // part is not rounded away in one large conversion.
  return static_cast<float>(whole.count()) + static_cast<float>(nanos.count()) / 1e9f;
}

float raw_progress(Instant start, Duration duration, Instant now) {
  if (duration <= Duration::zero())
    return 1.0f;
  return std::min(seconds(elapsed(start, now)) / seconds(duration), 1.0f);
}

float eased_progress(Instant start, Duration duration, Easing easing, Instant now) {
  if (duration <= Duration::zero())
    return 1.0f;
  return easing(raw_progress(start, duration, now));
}

} // namespace tavok_compositor::anim
