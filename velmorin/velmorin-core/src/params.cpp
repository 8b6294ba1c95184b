/*
 * Computes a seasonal multiplier of 1 + amplitude · sin(phase), clamped to [0, 2].
 */
#include "velmorin_core/params.h"

#include <algorithm>
#include <cmath>

#include "velmorin_core/trig.h"

namespace velmorin_core {

float SimParams::season_factor(std::uint64_t tick) const {
  if (season_period == 0)
    return 1.0f;
  if (season_amplitude == 0.0f)
    return 1.0f;
  const double period = static_cast<double>(season_period);
  // The phase is the tick's position within the period, in radians. For example, period 100 and
  // tick 250 give 0.5 · 2π.
  const double phase = std::fmod(static_cast<double>(tick), period) / period * 6.283185307179586;
  const float value = 1.0f + season_amplitude * sin_f32(static_cast<float>(phase));
  // A NaN value is returned as is, without clamping.
  if (std::isnan(value))
    return value;
  return std::clamp(value, 0.0f, 2.0f);
}

} // namespace velmorin_core
