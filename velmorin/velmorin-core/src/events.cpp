/*
 * Applies world events: apply_event visits the EventKind variant and calls the matching apply
 * overload. Shocks add to a grid layer and psi nudges shift agent traits, both with a weight that
 * falls linearly from 1 at the centre to 0 at the radius. Spawns add agents spread on a
 * golden-angle spiral, and kills remove every agent within the radius.
 */
#include "velmorin_core/events.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "velmorin_core/trig.h"
#include <platform/log/log.h>

namespace velmorin_core::events {

namespace {

// The golden angle (3 - sqrt 5) * pi in single precision.
constexpr float kGoldenAngle = 2.3999631f;

// Only the cells in the event's bounding square, clipped to the grid, are visited. Example: with
// radius 2, a cell at distance 1 gets half the amount. A radius that is not positive, or is NaN,
// does nothing.
void apply(World& world, const Shock& e) {
  if (!(e.radius > 0.0f))
    return;
  Grid& g = world.grid;
  if (g.width == 0 || g.height == 0)
    return;
  const std::int64_t w = static_cast<std::int64_t>(g.width);
  const std::int64_t h = static_cast<std::int64_t>(g.height);
  const std::int64_t x0 = std::max<std::int64_t>(saturating_i64(std::floor(e.x - e.radius)), 0);
  const std::int64_t x1 = std::min<std::int64_t>(saturating_i64(std::ceil(e.x + e.radius)), w - 1);
  const std::int64_t y0 = std::max<std::int64_t>(saturating_i64(std::floor(e.y - e.radius)), 0);
  const std::int64_t y1 = std::min<std::int64_t>(saturating_i64(std::ceil(e.y + e.radius)), h - 1);
  std::vector<float>& layer = g.layer(static_cast<std::size_t>(e.layer));
  const float r2 = e.radius * e.radius;
  for (std::int64_t cy = y0; cy <= y1; ++cy) {
    for (std::int64_t cx = x0; cx <= x1; ++cx) {
      const float dx = static_cast<float>(cx) - e.x;
      const float dy = static_cast<float>(cy) - e.y;
      const float d2 = dx * dx + dy * dy;
      if (!(d2 <= r2))
        continue;
      layer[static_cast<std::size_t>(cy * w + cx)] += (1.0f - std::sqrt(d2 / r2)) * e.amount;
    }
  }
}

// Only the four psi traits change, and they are not clamped.
void apply(World& world, const PsiNudge& e) {
  Lemmings& a = world.lemmings;
  if (!(e.radius > 0.0f) || a.empty())
    return;
  const float r2 = e.radius * e.radius;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const float dx = a.x[i] - e.x;
    const float dy = a.y[i] - e.y;
    const float d2 = dx * dx + dy * dy;
    if (!(d2 <= r2))
      continue;
    const float weight = 1.0f - std::sqrt(d2 / r2);
    for (std::size_t t = 0; t < 4; ++t)
      a.psi[i][t] += weight * e.delta[t];
  }
}

// Agents are spread over a disc of radius spread: agent j sits at angle j times the golden angle
// and at distance sqrt((j + 0.5) / count) * spread. Example: count 4 and spread 2 put agent 0
// about 0.71 from the centre. One agent, or no spread, sits at the centre. Positions are clamped
// to the grid, codes above 5 become 5, and spawned agents get psi5 = 0.5.
void apply(World& world, const Spawn& e) {
  if (e.count == 0)
    return;
  if (world.grid.width == 0 || world.grid.height == 0)
    platform::log::fatal("velmorin_core", "Spawn: the grid has no cells");
  const float max_x = static_cast<float>(world.grid.width) - 1.0f;
  const float max_y = static_cast<float>(world.grid.height) - 1.0f;
  const float spread = e.spread > 0.0f ? e.spread : 0.0f;
  const std::uint8_t action = std::min<std::uint8_t>(e.action, 5);
  const bool spiral = spread > 0.0f && e.count != 1;
  const float count = static_cast<float>(e.count);
  for (std::uint32_t j = 0; j < e.count; ++j) {
    float x = e.x;
    float y = e.y;
    if (spiral) {
      const float theta = kGoldenAngle * static_cast<float>(j);
      const float rho = std::sqrt((static_cast<float>(j) + 0.5f) / count) * spread;
      // The software sin and cos give the same bits on every build, so spawn positions stay
      // reproducible.
      x = e.x + rho * cos_f32(theta);
      y = e.y + rho * sin_f32(theta);
    }
    x = std::clamp(x, 0.0f, max_x);
    y = std::clamp(y, 0.0f, max_y);
    const std::size_t index = world.lemmings.spawn_big5(x, y, e.energy, e.psi, 0.5f);
    world.lemmings.action[index] = action;
  }
}

// Agents exactly on the radius are removed too, since the test is <=.
void apply(World& world, const Kill& e) {
  Lemmings& a = world.lemmings;
  if (!(e.radius > 0.0f))
    return;
  const float r2 = e.radius * e.radius;
  std::vector<std::size_t> doomed;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const float dx = a.x[i] - e.x;
    const float dy = a.y[i] - e.y;
    if (dx * dx + dy * dy <= r2)
      doomed.push_back(i);
  }
  // From the top, so the swap-removals never move an agent that is still to be removed.
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
    a.remove(*it);
}

} // namespace

void apply_event(World& world, const EventKind& kind) {
  std::visit([&world](const auto& e) { apply(world, e); }, kind);
}

} // namespace velmorin_core::events
