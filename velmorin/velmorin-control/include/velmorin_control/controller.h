#pragma once

#include <cstdint>

#include "velmorin_core/params.h"
#include "velmorin_core/world.h"

namespace velmorin_control {

// The parameter a controller drives.
enum class ControlledParam : std::uint8_t {
  RegrowthRate = 0,
  CarryingCapacity = 1,
  MetabolicCost = 2, // acts inversely: a population below target lowers the cost
};

// Holds a world's population near `target` by moving one parameter with an incremental
// (velocity-form) PID law. Its level u in [0, 1] maps linearly onto [min, max]; it acts
// once every `period` ticks.
struct StabilityController {
  float min = 0;
  float max = 0;
  std::uint64_t last_tick = 0; // tick of the last action, or of the start
  float target = 0;            // population to hold
  float kp = 0;
  float ki = 0;
  float kd = 0;
  std::uint32_t period = 0; // ticks between actions
  float u = 0;              // current level, in [0, 1]
  float e1 = 0;             // error of the last action
  float e2 = 0;             // error of the action before it
  std::uint32_t steps = 0;  // actions taken
  ControlledParam param = ControlledParam::RegrowthRate;
  bool started = false; // the first call reads the field's starting level

  // The first call only reads the field's level; later calls act when `period` ticks have
  // passed since the last action. Returns whether the field was written.
  bool observe(const velmorin_core::World& world, velmorin_core::SimParams& params,
               std::uint64_t tick);

  // This controller with other gains; a period of 0 becomes 1.
  [[nodiscard]] StabilityController with_gains(float kp, float ki, float kd,
                                               std::uint32_t period) const;

  bool operator==(const StabilityController&) const = default;
};

} // namespace velmorin_control
