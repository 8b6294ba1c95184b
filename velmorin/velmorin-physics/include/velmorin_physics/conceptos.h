#pragma once

#include "velmorin_core/world.h"

// What the placed concepts do each tick, in list order.
namespace velmorin_physics::conceptos {

// Adds every concept's layer mods around it with a linear falloff over its radius.
void apply_conceptos(velmorin_core::World& world);

// Pulls the psi of agents within reach towards each persuading concept's profile.
void apply_persuasion(velmorin_core::World& world);

// Counts hack timers down, then lets the first matching concept force a free agent's action.
void apply_hacks(velmorin_core::World& world);

} // namespace velmorin_physics::conceptos
