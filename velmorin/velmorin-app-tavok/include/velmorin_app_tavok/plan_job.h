#pragma once
// The 2D map's plan is built off the event-loop thread: the model's visible state is
// condensed into a fingerprint, and when that changes a snapshot (the recipe) goes to a
// worker that builds the plan and posts it back. One job runs at a time.
#include <cstdint>
#include <vector>

#include "velmorin_core/world.h"
#include "velmorin_iso/iso.h"
#include "velmorin_render_plan/plan.h"
#include "velmorin_render_plan/trails.h"

namespace velmorin_app_tavok {

struct Model;

// 64-bit FNV-1a over everything the plan shows, folded a whole value at a time (each widened
// to 64 bits), not byte by byte.
[[nodiscard]] std::uint64_t render_fingerprint(const Model& model);

struct RecetaPlan {
  velmorin_core::World world;       // the displayed world
  std::vector<std::uint8_t> tribes; // the driver's labels in the Tribes mode, else empty
  std::vector<velmorin_render_plan::TrailFrame> trails; // oldest first; empty unless live
  velmorin_render_plan::PlanConfig config;
  velmorin_iso::IsoProjector projector;
  velmorin_iso::ZWeights weights;

  [[nodiscard]] static RecetaPlan de(const Model& model);
  // The plan with tribe-coloured agents and the trail dots, built into the lists of
  // `storage` (see PlanRecycler).
  [[nodiscard]] velmorin_render_plan::RenderPlan
  cocinar(velmorin_render_plan::RenderPlan storage = {}) const;
};

// Agent colour of a tribe label 0..2.
[[nodiscard]] velmorin_render_plan::Rgba tribe_color(std::uint8_t label);

} // namespace velmorin_app_tavok
