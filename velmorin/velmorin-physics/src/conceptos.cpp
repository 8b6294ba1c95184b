#include "velmorin_physics/conceptos.h"

#include <cmath>
#include <cstdint>
#include <variant>

#include "velmorin_core/saturate.h"

namespace velmorin_physics::conceptos {

using velmorin_core::Concepto;
using velmorin_core::World;

namespace {

// First and last cell of a concept's reach along one axis; first > last when it reaches
// nothing inside [0, extent).
struct Span {
  std::int64_t first;
  std::int64_t last;
};

Span reach(float centre, float radius, std::size_t extent) {
  std::int64_t first = velmorin_core::saturating_i64(std::floor(centre - radius));
  if (first < 0)
    first = 0;
  std::int64_t last = velmorin_core::saturating_i64(std::ceil(centre + radius));
  if (last < 0)
    last = 0;
  if (extent == 0 || static_cast<std::uint64_t>(first) >= extent)
    return {1, 0};
  const auto max = static_cast<std::int64_t>(extent - 1);
  if (last > max)
    last = max;
  return {first, last};
}

void stamp(World& world, const Concepto& c) {
  const float r = c.radius;
  if (!(r > 0.0f))
    return;
  auto& grid = world.grid;
  const Span cols = reach(c.pos_x, r, grid.width);
  const Span rows = reach(c.pos_y, r, grid.height);
  if (cols.first > cols.last || rows.first > rows.last)
    return;
  const float r2 = r * r;
  for (std::int64_t y = rows.first; y <= rows.last; ++y) {
    const float dy = static_cast<float>(y) - c.pos_y;
    for (std::int64_t x = cols.first; x <= cols.last; ++x) {
      const float dx = static_cast<float>(x) - c.pos_x;
      const float d2 = dx * dx + dy * dy;
      if (d2 > r2)
        continue;
      const float f = 1.0f - std::sqrt(d2 / r2);
      const std::size_t k = static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * grid.width;
      grid.materia[k] += c.mods.materia * f;
      grid.psique[k] += c.mods.psique * f;
      grid.poder[k] += c.mods.poder * f;
      grid.oro[k] += c.mods.oro * f;
    }
  }
}

bool fires(const velmorin_core::Trigger& trigger, float energy, std::uint32_t age) {
  struct Visitor {
    float energy;
    std::uint32_t age;
    bool operator()(const velmorin_core::trigger::Always&) const { return true; }
    bool operator()(const velmorin_core::trigger::EnergiaBajo& t) const { return energy < t.value; }
    bool operator()(const velmorin_core::trigger::EdadSobre& t) const { return age > t.value; }
  };
  return std::visit(Visitor{energy, age}, trigger);
}

} // namespace

void apply_conceptos(World& world) {
  for (const Concepto& c : world.conceptos.items)
    stamp(world, c);
}

void apply_persuasion(World& world) {
  auto& agents = world.lemmings;
  for (const Concepto& c : world.conceptos.items) {
    if (!c.persuasion)
      continue;
    const float r = c.radius;
    const float rate = c.persuasion->rate;
    if (!(r > 0.0f) || !(rate > 0.0f))
      continue;
    const float r2 = r * r;
    const auto& target = c.persuasion->target_psi;
    for (std::size_t i = 0; i < agents.size(); ++i) {
      const float dx = agents.x[i] - c.pos_x;
      const float dy = agents.y[i] - c.pos_y;
      const float d2 = dx * dx + dy * dy;
      if (!(d2 <= r2))
        continue;
      const float g = (1.0f - std::sqrt(d2 / r2)) * rate;
      auto& psi = agents.psi[i];
      for (std::size_t t = 0; t < 4; ++t)
        psi[t] = psi[t] + (target[t] - psi[t]) * g;
    }
  }
}

void apply_hacks(World& world) {
  auto& agents = world.lemmings;
  const std::size_t n = agents.size();
  if (n == 0)
    return;
  for (auto& timer : agents.hack_timer) {
    if (timer != 0)
      --timer;
  }
  const auto& items = world.conceptos.items;
  if (items.empty())
    return;

  // The hacking concepts in list order, reduced to what the test reads.
  struct Hacker {
    float x, y, radius2;
    const velmorin_core::BehaviorHack* hack;
  };
  thread_local std::vector<Hacker> hackers;
  hackers.clear();
  for (const Concepto& c : items) {
    if (c.hack)
      hackers.push_back({c.pos_x, c.pos_y, c.radius * c.radius, &*c.hack});
  }
  for (std::size_t j = 0; j < n; ++j) {
    if (agents.hack_timer[j] != 0)
      continue;
    const float x = agents.x[j];
    const float y = agents.y[j];
    for (const Hacker& h : hackers) {
      const float dx = x - h.x;
      const float dy = y - h.y;
      if (!(dx * dx + dy * dy <= h.radius2))
        continue;
      if (!fires(h.hack->trigger, agents.energy[j], agents.age[j]))
        continue;
      agents.action[j] = h.hack->forced_action;
      agents.hack_timer[j] = h.hack->duration;
      break;
    }
  }
}

} // namespace velmorin_physics::conceptos
