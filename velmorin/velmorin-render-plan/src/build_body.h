#pragma once

#include <optional>

#include "velmorin_render_plan/builder.h"

namespace velmorin_render_plan::detail {

// The builder, optionally limited to what meets a viewport, into the lists of `storage`.
[[nodiscard]] RenderPlan build_body(const velmorin_core::World& world,
                                    const velmorin_iso::IsoProjector& projector,
                                    const velmorin_iso::ZWeights& weights, const PlanConfig& config,
                                    const AgentColor& agent_color,
                                    const std::optional<Viewport>& viewport,
                                    RenderPlan storage = {});

} // namespace velmorin_render_plan::detail
