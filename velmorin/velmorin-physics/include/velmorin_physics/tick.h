#pragma once

#include <cstddef>

#include "velmorin_core/params.h"
#include "velmorin_core/world.h"

namespace velmorin_physics::tick {

// Advances the world by one tick in place (the 17 steps: stamps, season, diffusion,
// regrowth, saturation, persuasion, contagion, re-choice, desperation, hacks, context,
// turns, metabolism, energy cap, aging, reaping, counter). Deterministic: no randomness,
// no dependence on timing or threads.
void tick(velmorin_core::World& world, const velmorin_core::SimParams& params);

// `count` ticks in a row.
void run(velmorin_core::World& world, const velmorin_core::SimParams& params, std::size_t count);

} // namespace velmorin_physics::tick
