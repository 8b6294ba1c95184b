// One tick of a world, as its seventeen steps.

#include "velmorin_physics/tick.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "field_steps.h"
#include "velmorin_physics/conceptos.h"
#include "velmorin_physics/social.h"
#include <platform/log/log.h>

namespace velmorin_physics::tick {

using velmorin_core::Lemmings;
using velmorin_core::SimParams;
using velmorin_core::World;

namespace {

// Action code that the desperation step writes over free agents' actions.
constexpr std::uint8_t kDegradar = static_cast<std::uint8_t>(velmorin_core::Action::Degradar);

// Per-thread list of dead indices, reused from tick to tick so it keeps its storage.
thread_local std::vector<std::size_t> t_dead;

// Fatal unless all agent lists have the agent count's length. Agents also need at least one cell,
// since reaping maps each position to a materia cell.
void check_preconditions(const World& world) {
  const Lemmings& a = world.lemmings;
  const std::size_t n = a.size();
  if (a.y.size() != n || a.age.size() != n || a.energy.size() != n || a.psi.size() != n ||
      a.action.size() != n || a.hack_timer.size() != n) {
    platform::log::fatal("velmorin_physics", "tick: the agent lists differ in length");
  }
  if (n > 0 && (world.grid.width == 0 || world.grid.height == 0)) {
    platform::log::fatal("velmorin_physics", "tick: agents on a grid with no cells");
  }
}

// Step 8: re-choose the actions of free agents from psi.
void rechoose_actions(World& world, const SimParams& params) {
  // Re-evaluation runs only under PsiArgmax, on ticks that are multiples of the period. Period 10
  // re-chooses at ticks 0, 10 and 20. Period 0 disables it, and the order of the tests keeps it
  // out of the modulo.
  const std::uint32_t period = params.policy_reeval_period;
  Lemmings& a = world.lemmings;
  if (params.action_policy != velmorin_core::ActionPolicy::PsiArgmax || period == 0 ||
      world.tick % period != 0 || a.empty()) {
    return;
  }
  const bool five = params.big_five && a.psi5_complete();
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Agents under a running hack keep their forced action.
    if (a.hack_timer[i] != 0)
      continue;
    a.action[i] = five ? velmorin_core::select_action_argmax5(a.psi[i], a.psi5[i], params)
                       : velmorin_core::select_action_argmax(a.psi[i], params);
  }
}

// Step 9: free agents below the desperation threshold attack.
void apply_desperation(Lemmings& a, float threshold) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The comparison is strict: energy equal to the threshold does not trigger an attack.
    if (a.hack_timer[i] == 0 && a.energy[i] < threshold)
      a.action[i] = kDegradar;
  }
}

// Step 12: every agent present at its start takes one turn, in index order.
void step_phase(World& world, const SimParams& params) {
  // m is fixed before the loop, so agents added during the phase take no turn until the next tick.
  // The size check skips any index past the end if the list has shrunk.
  const std::size_t m = world.lemmings.size();
  for (std::size_t i = 0; i < m; ++i) {
    if (i < world.lemmings.size())
      world.step_lemming(i, params);
  }
}

// Steps 13 to 15.
void metabolise_and_age(Lemmings& a, const SimParams& params) {
  // Cost is subtracted only when positive, and the cap comes after it, so no agent ends the step
  // above a positive max_energy.
  if (params.metabolic_cost > 0.0f) {
    for (float& e : a.energy)
      e -= params.metabolic_cost;
  }
  if (params.max_energy > 0.0f) {
    for (float& e : a.energy)
      e = e > params.max_energy ? params.max_energy : e;
  }
  for (std::uint32_t& age : a.age)
    ++age; // wraps
}

// Step 16: the dead return their positive energy to the materia of their cell. Descending
// order keeps every collected index valid while swap-removals move later agents down.
void age_and_reap(World& world, const SimParams& params) {
  Lemmings& a = world.lemmings;
  std::vector<std::size_t>& dead = t_dead;
  dead.clear();
  // An agent dies when its energy is zero or less, or when its age exceeds max_edad. Indices are
  // collected in ascending order.
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a.energy[i] <= 0.0f || a.age[i] > params.max_edad)
      dead.push_back(i);
  }
  for (auto it = dead.rbegin(); it != dead.rend(); ++it) {
    const std::size_t i = *it;
    // The energy goes to the cell that clamp_cell gives for the agent's position.
    const auto [cx, cy] = world.grid.clamp_cell(a.x[i], a.y[i]);
    const float energy = a.energy[i];
    // Negative energy adds nothing, so a death never lowers materia.
    world.grid.materia[cx + cy * world.grid.width] += energy > 0.0f ? energy : 0.0f;
    a.remove(i);
  }
}

} // namespace

// Order matters. Desperation follows re-choosing, so it overrides the chosen action for free
// agents. Hacks come after both. The tick context is rebuilt after every change to psi and actions
// and before the agents step on it. Reaping comes after metabolism, so this tick's cost can kill.
void tick(World& world, const SimParams& params) {
  check_preconditions(world);
  conceptos::apply_conceptos(world);                               // 1
  const float season = params.season_factor(world.tick);           // 2
  detail::diffuse_regrow_saturate(world.grid, params, season);     // 3, 4, 5
  conceptos::apply_persuasion(world);                              // 6
  social::apply_social_contagion(world, params);                   // 7
  rechoose_actions(world, params);                                 // 8
  apply_desperation(world.lemmings, params.desperation_threshold); // 9
  conceptos::apply_hacks(world);                                   // 10
  world.rebuild_tick_ctx(params);                                  // 11
  step_phase(world, params);                                       // 12
  metabolise_and_age(world.lemmings, params);                      // 13-15
  age_and_reap(world, params);                                     // 16
  // The tick count stops at the uint64 maximum instead of wrapping to 0.
  if (world.tick != std::numeric_limits<std::uint64_t>::max())
    ++world.tick; // 17
}

// Runs count ticks in sequence; a count of 0 leaves the world unchanged.
void run(World& world, const SimParams& params, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    tick(world, params);
}

} // namespace velmorin_physics::tick
