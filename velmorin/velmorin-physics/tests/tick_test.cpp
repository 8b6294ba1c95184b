/*
 * Tests one simulation tick and run() one step at a time: action re-choice, desperation,
 * metabolism with the energy cap, death by starvation or old age, birth, the tick counter, and the
 * grid steps in a world without agents. quiet() keeps agents from ageing out or turning desperate.
 * idle_agents() lines up agents whose action does nothing in the step phase. Each test then
 * switches on the parameters it needs and checks the exact numbers they give.
 */
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "velmorin_physics/tick.h"

namespace {

using namespace velmorin_core;
using velmorin_physics::tick::run;
using velmorin_physics::tick::tick;

constexpr std::uint8_t kIdle = 9; // does nothing in the step phase

// Parameters under which nothing but the step being tested changes anything.
SimParams quiet() {
  SimParams p;
  // A lifespan of a million ticks and a threshold no energy falls below keep old age and
  // desperation out of every test.
  p.max_edad = 1000000;
  p.desperation_threshold = -1e30f;
  return p;
}

World idle_agents(std::initializer_list<float> energies) {
  World w = World::make(8, 8);
  float x = 0;
  for (float e : energies) {
    // Agents stand on row 1 at x = 0, 1, 2 and so on, with all-zero psi and a psi5 of 0.5.
    w.lemmings.spawn_big5(x, 1, e, {}, 0.5f);
    w.lemmings.action.back() = kIdle;
    x += 1;
  }
  return w;
}

TEST(Tick, WorldWithoutAgentsStillEvolves) {
  World w = World::make(6, 6);
  w.conceptos.add(Concepto{.id = "c",
                           .pos_x = 3,
                           .pos_y = 3,
                           .radius = 2,
                           .mods = {.materia = 10, .psique = 0, .poder = 0, .oro = 500}});
  SimParams p = quiet();
  p.diffusion_rate = 0.5f;
  p.regrowth_rate = 0.1f;
  p.carrying_capacity = 40.0f;
  p.field_saturation = 100.0f;
  tick(w, p);
  EXPECT_EQ(w.tick, 1u);
  // The concept stamps oro 500, which is clamped to field_saturation 100. Cells are row-major: x +
  // y × 6.
  EXPECT_EQ(w.grid.oro[3 + 3 * 6], 100.0f);   // stamped then saturated
  EXPECT_GT(w.grid.materia[2 + 3 * 6], 4.0f); // stamped, diffused and regrown
  EXPECT_EQ(w.grid.materia[0], 4.0f);         // regrowth alone: 40 * 0.1
}

TEST(Tick, ReChoiceFollowsThePolicyAndPeriod) {
  struct Case {
    ActionPolicy policy;
    std::uint32_t period;
    std::uint64_t tick;
    bool rechosen;
  };
  const Case cases[] = {
      {ActionPolicy::PsiArgmax, 10, 0, true},   {ActionPolicy::PsiArgmax, 10, 20, true},
      {ActionPolicy::PsiArgmax, 10, 15, false}, {ActionPolicy::PsiArgmax, 0, 0, false},
      {ActionPolicy::Fixed, 10, 10, false},
  };
  for (const Case& c : cases) {
    World w = idle_agents({10, 10});
    w.tick = c.tick;
    w.lemmings.hack_timer[1] = 5; // forced: keeps its action
    SimParams p = quiet();
    p.action_policy = c.policy;
    p.policy_reeval_period = c.period;
    // Only action 2 has weights matching psi (1,0,0,0), so any re-choice picks 2.
    p.action_weights[2] = {1, 0, 0, 0};
    w.lemmings.psi[0] = {1, 0, 0, 0};
    w.lemmings.psi[1] = {1, 0, 0, 0};
    tick(w, p);
    EXPECT_EQ(w.lemmings.action[0], c.rechosen ? 2 : kIdle) << c.tick;
    EXPECT_EQ(w.lemmings.action[1], kIdle);
  }
}

TEST(Tick, DesperationSkipsForcedAgents) {
  World w = idle_agents({2, 2});
  w.lemmings.hack_timer[1] = 4;
  SimParams p = quiet();
  p.desperation_threshold = 4.0f;
  p.fight_damage = 0.0f;
  tick(w, p);
  // Agent 0's energy of 2 is below the threshold of 4, so it switches to Degradar. Agent 1 is
  // skipped because its hack_timer is running.
  EXPECT_EQ(w.lemmings.action[0], static_cast<std::uint8_t>(Action::Degradar));
  EXPECT_EQ(w.lemmings.action[1], kIdle);
}

TEST(Tick, MetabolismCapAndReaping) {
  World w = idle_agents({1.0f, 0.05f, 200.0f, 0.05f});
  SimParams p = quiet();
  p.metabolic_cost = 0.05f;
  p.max_energy = 150.0f;
  // a: 1 − 0.05 = 0.95. c: 200 − 0.05 is capped to 150. b and d lose all of their 0.05.
  tick(w, p);
  // b and d reach exactly 0 and die, returning nothing; a and c remain, in that order.
  ASSERT_EQ(w.lemmings.size(), 2u);
  EXPECT_EQ(w.lemmings.energy[0], 0.95f);
  EXPECT_EQ(w.lemmings.energy[1], 150.0f);
  EXPECT_EQ(w.lemmings.age[0], 1u);
  // Agents that die at 0 give their cell nothing.
  for (float v : w.grid.materia)
    EXPECT_EQ(v, 0.0f);
}

TEST(Tick, OldAgeReturnsEnergyToTheCell) {
  World w = idle_agents({7.0f, 3.0f});
  w.lemmings.age[0] = 99;
  w.lemmings.x[0] = 4.5f;
  w.lemmings.y[0] = 5.5f;
  SimParams p = quiet();
  p.max_edad = 100;
  // Going from age 99 to 100 is still allowed; the next tick is one too many.
  tick(w, p);
  ASSERT_EQ(w.lemmings.size(), 2u);
  EXPECT_EQ(w.lemmings.age[0], 100u);
  tick(w, p);
  ASSERT_EQ(w.lemmings.size(), 1u);
  EXPECT_EQ(w.lemmings.energy[0], 3.0f);
  // Agent 0's 7 units of energy go to cell (4, 5), its floored position, at index 4 + 5 × 8. Agent
  // 1 keeps its 3 under the default metabolic cost.
  EXPECT_EQ(w.grid.materia[4 + 5 * 8], 7.0f);
}

TEST(Tick, ChildPaysMetabolismInItsBirthTick) {
  World w = World::make(8, 8);
  w.lemmings.spawn_big5(3, 3, 100.0f, {}, 0.5f);
  w.lemmings.action[0] = static_cast<std::uint8_t>(Action::Replicar);
  SimParams p = quiet();
  p.replicate_threshold = 10.0f;
  p.child_energy_frac = 0.5f;
  p.metabolic_cost = 1.0f;
  tick(w, p);
  ASSERT_EQ(w.lemmings.size(), 2u);
  // The child gets 100 × 0.5 = 50 and pays the metabolic cost of 1 in the same tick, leaving 49.
  // It also ages to 1 and inherits Replicar.
  EXPECT_EQ(w.lemmings.energy[1], 49.0f);
  EXPECT_EQ(w.lemmings.age[1], 1u);
  EXPECT_EQ(w.lemmings.action[1], static_cast<std::uint8_t>(Action::Replicar));
}

TEST(Tick, CounterSaturates) {
  World w = World::make(2, 2);
  // At the largest value the counter stays put instead of wrapping to 0.
  w.tick = std::numeric_limits<std::uint64_t>::max();
  tick(w, quiet());
  EXPECT_EQ(w.tick, std::numeric_limits<std::uint64_t>::max());
  World counted = World::make(2, 2);
  // run with 0 ticks does nothing, and run with 3 ticks adds 3.
  run(counted, quiet(), 0);
  EXPECT_EQ(counted.tick, 0u);
  run(counted, quiet(), 3);
  EXPECT_EQ(counted.tick, 3u);
}

TEST(Tick, OffSwitchesLeaveValuesAlone) {
  World w = idle_agents({500.0f});
  for (float& v : w.grid.poder)
    v = 900.0f;
  w.grid.materia[0] = 90.0f;
  SimParams p = quiet();
  p.regrowth_rate = 0.5f;
  p.carrying_capacity = 40.0f; // below the cell's materia: unchanged
  tick(w, p);
  // The defaults charge no metabolism and cap neither the energy of 500 nor the poder of 900.
  EXPECT_EQ(w.lemmings.energy[0], 500.0f);
  EXPECT_EQ(w.grid.poder[9], 900.0f);
  EXPECT_EQ(w.grid.materia[0], 90.0f);
}

TEST(TickDeathTest, InconsistentAgentListsAbort) {
  World w = idle_agents({1, 2});
  // Two agents but one energy value, so tick aborts instead of reading past the shorter list.
  w.lemmings.energy.pop_back();
  EXPECT_DEATH(tick(w, quiet()), "differ in length");
}

} // namespace
