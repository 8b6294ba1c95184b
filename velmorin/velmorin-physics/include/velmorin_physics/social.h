#pragma once

#include "velmorin_core/params.h"
#include "velmorin_core/world.h"

// Social contagion: psi drifts towards the mean psi of the neighbours within the social
// radius (optionally only the similar ones), computed from a snapshot.
namespace velmorin_physics::social {

// From 256 agents on the neighbours come from a cell index; the result is bit-identical to
// the plain scan.
void apply_social_contagion(velmorin_core::World& world, const velmorin_core::SimParams& params);

// Which candidate path to use; the default picks by population. Tests force the other one
// to show that both give the same bits.
enum class NeighbourSearch { ByPopulation, PlainScan, CellIndex };
void apply_social_contagion(velmorin_core::World& world, const velmorin_core::SimParams& params,
                            NeighbourSearch search);

} // namespace velmorin_physics::social
