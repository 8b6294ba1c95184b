/*
 * Moves one chosen parameter field toward holding the population at target: `field_of` returns a
 * reference to that field, the first `observe` seeds the level `u` from it, and each later action
 * adds a velocity-form PID increment to `u`, clamps it and writes it back onto [min, max].
 */
#include "velmorin_control/controller.h"

#include <algorithm>

namespace velmorin_control {

namespace {

float& field_of(velmorin_core::SimParams& params, ControlledParam param) {
  switch (param) {
  case ControlledParam::RegrowthRate:
    return params.regrowth_rate;
  case ControlledParam::CarryingCapacity:
    return params.carrying_capacity;
  case ControlledParam::MetabolicCost:
    return params.metabolic_cost;
  }
  return params.regrowth_rate;
}

float clamp01(float v) {
  if (v < 0.0f)
    return 0.0f;
  if (v > 1.0f)
    return 1.0f;
  return v;
}

constexpr float kEpsilon = 1.1920929e-7f;

} // namespace

bool StabilityController::observe(const velmorin_core::World& world,
                                  velmorin_core::SimParams& params, std::uint64_t tick) {
  float& field = field_of(params, param);
  if (!started) {
    // Example: field 0.3 on [0, 0.6] gives u = 0.5; the epsilon avoids dividing by zero when max
    // equals min.
    u = clamp01((field - min) / std::max(max - min, kEpsilon));
    started = true;
    last_tick = tick;
    return false;
  }
  // A tick below last_tick counts as zero elapsed, so acting waits until last_tick + period.
  const std::uint64_t elapsed = tick > last_tick ? tick - last_tick : 0;
  if (elapsed < period)
    return false;
  last_tick = tick;

  const float n = static_cast<float>(world.lemmings.size());
  // Normalised by target, at least 1: target 0 with 8 agents gives e = -8.
  const float e = (target - n) / std::max(target, 1.0f);
  float p = 0;
  float d = 0;
  // P needs one earlier error and D two, so both stay 0 until enough actions exist.
  if (steps >= 1)
    p = e - e1;
  if (steps >= 2)
    d = (e - 2.0f * e1) + e2;
  float du = d * kd + (p * kp + e * ki);
  if (param == ControlledParam::MetabolicCost)
    du = -du;
  u = clamp01(u + du);
  field = (max - min) * u + min;
  e2 = e1;
  e1 = e;
  ++steps;
  return true;
}

StabilityController StabilityController::with_gains(float kp_, float ki_, float kd_,
                                                    std::uint32_t period_) const {
  StabilityController c = *this;
  c.kp = kp_;
  c.ki = ki_;
  c.kd = kd_;
  c.period = std::max<std::uint32_t>(period_, 1);
  return c;
}

} // namespace velmorin_control
