#pragma once
// Small worlds for the plan tests, and the simulator's start-up world.

#include <cmath>
#include <cstddef>
#include <string>

#include "velmorin_core/world.h"
#include "velmorin_fixture/startup_world.h"
#include "velmorin_iso/iso.h"
#include "velmorin_render_plan/plan.h"

namespace plan_test {

using namespace velmorin_render_plan;
using velmorin_core::Concepto;
using velmorin_core::World;
using velmorin_iso::IsoProjector;
using velmorin_iso::ZWeights;

// The simulator's projector and start-up height weights.
inline IsoProjector app_projector() {
  return IsoProjector::make(3.0f, 0.55f);
}
inline ZWeights app_weights() {
  return {0.02f, -0.075f, 0.4f, 0.0f, 1.3f};
}
// Every cell at height 0.
inline constexpr ZWeights kFlat{};
// Height follows materia alone, one unit per unit.
inline constexpr ZWeights kMateriaHeight{1, 0, 0, 0, 0};

inline World flat_world(std::size_t w, std::size_t h) {
  return World::make(w, h);
}

inline Concepto concept_at(float x, float y, std::uint32_t sprite, float radius = 2) {
  Concepto c;
  c.id = "c" + std::to_string(sprite);
  c.sprite_id = sprite;
  c.pos_x = x;
  c.pos_y = y;
  c.radius = radius;
  return c;
}

inline ::testing::AssertionResult near_rgba(Rgba got, Rgba want, float tol = 1e-6f) {
  if (std::fabs(got.r - want.r) <= tol && std::fabs(got.g - want.g) <= tol &&
      std::fabs(got.b - want.b) <= tol && std::fabs(got.a - want.a) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got (" << got.r << ", " << got.g << ", " << got.b << ", " << got.a << ") want ("
         << want.r << ", " << want.g << ", " << want.b << ", " << want.a << ")";
}

} // namespace plan_test
