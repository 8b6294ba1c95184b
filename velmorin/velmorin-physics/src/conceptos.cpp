/*
 * Applies the concept list to the world. `stamp` adds layer mods to the cells within a concept's
 * radius, `apply_persuasion` pulls nearby agents' psi towards a target, and `apply_hacks` counts
 * hack timers down and forces the action of free agents. All three walk `world.conceptos.items` in
 * list order. `apply_hacks` keeps thread-local scratch: a hacker list and a per-agent reach
 * bitmask, filled four agents at a time when there are at most 32 hacking concepts. With more than
 * 32 it uses a one-by-one scan; either way the first firing concept in list order wins.
 */
#include "velmorin_physics/conceptos.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// Example: centre 16, radius 10, extent 240 gives cells 6 to 26. Centre 235 gives 225 to 245,
// clamped to 239. A concept entirely left of the grid still yields {0, 0}, and stamp's distance
// test then rejects those cells.
Span reach(float centre, float radius, std::size_t extent) {
  std::int64_t first = velmorin_core::saturating_i64(std::floor(centre - radius));
  if (first < 0)
    first = 0;
  std::int64_t last = velmorin_core::saturating_i64(std::ceil(centre + radius));
  if (last < 0)
    last = 0;
  // `first` is at least 0 by now, so the unsigned cast is exact; an empty axis or a start past the
  // far edge gives the empty span {1, 0}.
  if (extent == 0 || static_cast<std::uint64_t>(first) >= extent)
    return {1, 0};
  const auto max = static_cast<std::int64_t>(extent - 1);
  if (last > max)
    last = max;
  return {first, last};
}

void stamp(World& world, const Concepto& c) {
  const float r = c.radius;
  // The negated test also skips a NaN radius.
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
      // The spans bound a square, and this test keeps only the cells inside the disc.
      if (d2 > r2)
        continue;
      // The falloff is 1 at the centre and 0 at the rim. At distance 5 with radius 10, f = 0.5, so
      // a materia mod of -0.05 adds -0.025. Degradacion is never stamped.
      const float f = 1.0f - std::sqrt(d2 / r2);
      const std::size_t k = static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * grid.width;
      grid.materia[k] += c.mods.materia * f;
      grid.psique[k] += c.mods.psique * f;
      grid.poder[k] += c.mods.poder * f;
      grid.oro[k] += c.mods.oro * f;
    }
  }
}

// Both comparisons are strict: energy equal to the threshold, or age equal to the limit, does not
// fire.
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

// An agent inside the reach of several persuading concepts is pulled by each of them in turn, in
// list order.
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
      // Written as a negation so that NaN positions are skipped as well.
      if (!(d2 <= r2))
        continue;
      // The weight is the falloff times the rate. At the centre with rate 0.1, each of the first
      // four psi components closes 10% of its gap to the target.
      const float g = (1.0f - std::sqrt(d2 / r2)) * rate;
      auto& psi = agents.psi[i];
      for (std::size_t t = 0; t < 4; ++t)
        psi[t] = psi[t] + (target[t] - psi[t]) * g;
    }
  }
}

namespace {

// Holds a copy of the concept's position and squared radius and a pointer to its hack, which must
// stay valid for the rest of the call.
struct Hacker {
  float x, y, radius2;
  const velmorin_core::BehaviorHack* hack;
};

// Bit c of reach[j] tells whether hacker c reaches agent j (d^2 <= radius^2), computed four
// agents at a time with the same single-precision operations as the one-agent test.
void mark_reach(const std::vector<Hacker>& hackers, const velmorin_core::Lemmings& agents,
                std::vector<std::uint32_t>& reach) {
  using f32x4 = float __attribute__((vector_size(16)));
  using u32x4 = std::uint32_t __attribute__((vector_size(16)));
  const std::size_t n = agents.size();
  reach.assign(n, 0);
  const float* xs = agents.x.data();
  const float* ys = agents.y.data();
  for (std::size_t c = 0; c < hackers.size(); ++c) {
    const Hacker& h = hackers[c];
    const f32x4 hx = {h.x, h.x, h.x, h.x};
    const f32x4 hy = {h.y, h.y, h.y, h.y};
    const f32x4 r2 = {h.radius2, h.radius2, h.radius2, h.radius2};
    // Each hacker gets one bit of a 32-bit mask; `apply_hacks` only calls this with at most 32
    // hackers.
    const std::uint32_t bit = std::uint32_t{1} << c;
    const u32x4 bits = {bit, bit, bit, bit};
    std::size_t j = 0;
    // Groups of four agents go through the vector path and the remaining zero to three through the
    // scalar loop; memcpy loads carry no alignment requirement.
    for (; j + 4 <= n; j += 4) {
      f32x4 x, y;
      u32x4 marks;
      std::memcpy(&x, xs + j, sizeof x);
      std::memcpy(&y, ys + j, sizeof y);
      std::memcpy(&marks, reach.data() + j, sizeof marks);
      const f32x4 dx = x - hx;
      const f32x4 dy = y - hy;
      const f32x4 d2 = dx * dx + dy * dy;
      // A lane where the comparison holds is all ones, so the mask keeps exactly this hacker's
      // bit.
      marks |= reinterpret_cast<u32x4>(d2 <= r2) & bits;
      std::memcpy(reach.data() + j, &marks, sizeof marks);
    }
    for (; j < n; ++j) {
      const float dx = xs[j] - h.x;
      const float dy = ys[j] - h.y;
      if (dx * dx + dy * dy <= h.radius2)
        reach[j] |= bit;
    }
  }
}

} // namespace

void apply_hacks(World& world) {
  auto& agents = world.lemmings;
  const std::size_t n = agents.size();
  if (n == 0)
    return;
  // Timers count down first, so an agent whose timer reaches 0 here can be hacked again in this
  // same call.
  for (auto& timer : agents.hack_timer) {
    if (timer != 0)
      --timer;
  }
  const auto& items = world.conceptos.items;
  // With no concepts, timers still count down but nothing is forced.
  if (items.empty())
    return;

  // The hacking concepts in list order, reduced to what the test reads.
  thread_local std::vector<Hacker> hackers;
  // Reused across calls and across worlds on the same thread, so it grows only when the agent
  // count does.
  thread_local std::vector<std::uint32_t> reach;
  hackers.clear();
  for (const Concepto& c : items) {
    if (c.hack)
      hackers.push_back({c.pos_x, c.pos_y, c.radius * c.radius, &*c.hack});
  }
  // Sets the action and restarts the timer; a duration of 0 leaves the agent free again on the
  // next call.
  const auto force = [&](std::size_t j, const velmorin_core::BehaviorHack& hack) {
    agents.action[j] = hack.forced_action;
    agents.hack_timer[j] = hack.duration;
  };

  // The bitmask has room for only 32 hackers, so a larger list falls back to the scan below.
  if (hackers.size() > 32) {
    // More hackers than bits: test them one by one.
    for (std::size_t j = 0; j < n; ++j) {
      if (agents.hack_timer[j] != 0)
        continue;
      for (const Hacker& h : hackers) {
        const float dx = agents.x[j] - h.x;
        const float dy = agents.y[j] - h.y;
        // The same single-precision test as in `mark_reach`, so both paths reach the same agents.
        if (dx * dx + dy * dy <= h.radius2 &&
            fires(h.hack->trigger, agents.energy[j], agents.age[j])) {
          force(j, *h.hack);
          break;
        }
      }
    }
    return;
  }

  mark_reach(hackers, agents, reach);
  for (std::size_t j = 0; j < n; ++j) {
    if (agents.hack_timer[j] != 0)
      continue;
    // The hackers in reach, in list order; the first whose trigger fires wins.
    for (std::uint32_t bits = reach[j]; bits != 0; bits &= bits - 1) {
      // The lowest set bit is the earliest hacker in list order.
      const Hacker& h = hackers[static_cast<std::size_t>(std::countr_zero(bits))];
      if (fires(h.hack->trigger, agents.energy[j], agents.age[j])) {
        force(j, *h.hack);
        break;
      }
    }
  }
}

} // namespace velmorin_physics::conceptos
