#pragma once

// Agent trails drawn over a finished plan: faint dots at the positions of past ticks.

#include <span>
#include <utility>
#include <vector>

#include "velmorin_iso/iso.h"
#include "velmorin_render_plan/plan.h"

namespace velmorin_render_plan {

// Agent positions of one tick, in agent order.
using TrailFrame = std::vector<std::pair<float, float>>;

// For every frame but the newest (oldest first), a dot per position at half the agent lift
// above the ground, fading in with age from alpha 0.1 to 0.5; then the quads are sorted
// again (stably, no bucket pass) and the bounds widened by them. No frames: no change.
void overlay_trails_con(RenderPlan& plan, std::span<const TrailFrame> frames,
                        const PlanConfig& config, const velmorin_iso::IsoProjector& projector);

} // namespace velmorin_render_plan
