#pragma once

// Turns one world state into a render plan: cells as isometric column tops with optional
// terraces, cliffs towards lower +x / +y neighbours and texture specks; concepts as four
// marker squares plus their sprite; agents as a shadow and a body. Pure; runs off the UI
// thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "velmorin_core/grid.h"
#include "velmorin_core/world.h"
#include "velmorin_iso/iso.h"
#include "velmorin_render_plan/plan.h"

namespace velmorin_render_plan {

// Body colour of agent number i.
using AgentColor = std::function<Rgba(std::size_t)>;

// Plan position of grid point (x, y) at height z.
[[nodiscard]] inline Point2 iso(const velmorin_iso::IsoProjector& p, float x, float y, float z) {
  const velmorin_iso::PlanPoint q = velmorin_iso::project(p, x, y, z);
  return {q.x, q.y};
}

// Every agent in the config's `agent_color`.
[[nodiscard]] RenderPlan build_plan(const velmorin_core::World& world,
                                    const velmorin_iso::IsoProjector& projector,
                                    const velmorin_iso::ZWeights& weights,
                                    const PlanConfig& config);

// The shared body: agents take `agent_color(i)`. The plan is built into the lists of
// `storage` (emptied first, their capacity kept), as a PlanRecycler hands them out.
[[nodiscard]] RenderPlan build_plan_inner(const velmorin_core::World& world,
                                          const velmorin_iso::IsoProjector& projector,
                                          const velmorin_iso::ZWeights& weights,
                                          const PlanConfig& config, const AgentColor& agent_color,
                                          RenderPlan storage = {});

// Appends the texture specks of cell (x, y): a pure function of its coordinates and layer
// values, placed around the diamond centre (cx, cy) in steps of the unit `u`.
void add_texture(std::vector<Quad>& quads, const velmorin_core::Grid& grid, std::size_t cell,
                 std::uint32_t x, std::uint32_t y, float cx, float cy, float u, float depth,
                 const Palette& palette);

// The pseudo-random number in [0, 1) of a texture salt at cell (x, y).
[[nodiscard]] float texture_unit(std::uint32_t x, std::uint32_t y, std::uint32_t salt);

// Smallest box around every quad and polygon (NaN candidates skipped); (0, 0, 0, 0) when
// the plan has neither.
[[nodiscard]] Bounds plan_bounds(const RenderPlan& plan);

} // namespace velmorin_render_plan
