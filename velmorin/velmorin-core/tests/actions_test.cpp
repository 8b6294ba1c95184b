/*
 * Tests action selection and World's single-agent actions. Each test builds a tiny world, runs one
 * action or step, and compares positions, energies, grid fields or the tick context with exact
 * values. Tests of trading, fighting, density limits and context updates call rebuild_tick_ctx
 * first, because those actions read that context.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "velmorin_core/world.h"

namespace {

using namespace velmorin_core;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Six rows of four trait weights, one row per action index, plus one extra weight per action. As
// FiveTraitForm shows, select_action_argmax5 adds that extra weight scaled by its psi5 argument.
SimParams weights_params() {
  SimParams p;
  p.action_weights = {{{0, -0.5f, 1, 0},
                       {0.6f, 0, 0, 0.8f},
                       {0, 0, 1, 0},
                       {1, -0.4f, 0, 0},
                       {1, 0, 0, 0},
                       {0, -0.8f, 0, 1}}};
  p.action_weights_ext = {0.4f, 0, 0.6f, 0.8f, 0, -0.2f};
  return p;
}

TEST(SelectAction, ArgmaxWithTiesAndNaN) {
  SimParams zero;
  EXPECT_EQ(select_action_argmax({0.3f, 0.9f, 0.1f, 0.5f}, zero), 0); // all weights 0
  SimParams p = weights_params();
  // All traits are zero, so every score is 0 and the lowest index wins.
  EXPECT_EQ(select_action_argmax({0, 0, 0, 0}, p), 0);
  EXPECT_EQ(select_action_argmax({0, 0, 0, 1}, p), 5); // Degradar's 1 beats Extraer's 0.8
  // The first-column weights score 0, 0.6, 0, 1, 1 and 0, so rows 3 and 4 tie at 1 and the lower
  // index is chosen.
  EXPECT_EQ(select_action_argmax({1, 0, 0, 0}, p), 3); // Intercambiar and Replicar tie at 1
  SimParams tie;
  tie.action_weights[1] = {1, 0, 0, 0};
  tie.action_weights[4] = {1, 0, 0, 0};
  EXPECT_EQ(select_action_argmax({1, 0, 0, 0}, tie), 1); // Extraer before Replicar
  SimParams nan_row;
  nan_row.action_weights[2] = {kNaN, 0, 0, 0};
  nan_row.action_weights[0] = {-1, 0, 0, 0};
  // Row 0 scores -1, row 2 scores NaN and the rest score 0, so row 1 is the first of the zero
  // ties.
  EXPECT_EQ(select_action_argmax({1, 0, 0, 0}, nan_row), 1); // a NaN score never wins
  SimParams all_nan;
  for (auto& row : all_nan.action_weights)
    row = {kNaN, 0, 0, 0};
  // With every score NaN, nothing wins and the result falls back to index 0.
  EXPECT_EQ(select_action_argmax({1, 0, 0, 0}, all_nan), 0);
  SimParams minus_inf;
  minus_inf.action_weights[0] = {-std::numeric_limits<float>::infinity(), 0, 0, 0};
  minus_inf.action_weights[1] = {-3.4028235e38f, 0, 0, 0};
  // Row 0 scores minus infinity and row 1 the lowest finite float, so row 2 is the first row
  // scoring 0.
  EXPECT_EQ(select_action_argmax({1, 0, 0, 0}, minus_inf), 2); // 0 beats the lowest finite
}

TEST(SelectAction, FiveTraitForm) {
  SimParams p = weights_params();
  // psi5 adds 0.6 to Sincronizar's curiosity score of 1 and 0.8 to Intercambiar.
  EXPECT_EQ(select_action_argmax({0, 0, 1, 0}, p), 0);
  EXPECT_EQ(select_action_argmax5({0, 0, 1, 0}, 1.0f, p), 2);
}

// A w x h world with agents at the given positions (energy 10, psi 0).
World world_with(std::size_t w, std::size_t h, std::initializer_list<std::pair<float, float>> at) {
  World world = World::make(w, h);
  for (const auto& [x, y] : at)
    world.lemmings.spawn_big5(x, y, 10.0f, {0, 0, 0, 0}, 0.5f);
  return world;
}

TEST(Mover, StepsTowardsTheBestNeighbour) {
  // The agent sits in cell (2, 2), and grid fields are row-major, so x + y * width addresses a
  // cell.
  World w = world_with(5, 5, {{2.5f, 2.5f}});
  w.lemmings.psi[0] = {1, 0, 0, 0};
  w.grid.materia[3 + 2 * 5] = 5; // right
  w.grid.materia[1 + 2 * 5] = 5; // left, equal score: right wins
  SimParams p;
  p.move_speed = 1.0f;
  p.move_cost = 0.5f;
  w.act_mover(0, p);
  EXPECT_EQ(w.lemmings.x[0], 3.5f);
  EXPECT_EQ(w.lemmings.y[0], 2.5f);
  // One cell per step at speed 1, and the move cost of 0.5 comes off the energy of 10.
  EXPECT_EQ(w.lemmings.energy[0], 9.5f);
}

TEST(Mover, SkipsStepsOffTheGridAndClamps) {
  World w = world_with(5, 5, {{4.2f, 0.0f}});
  w.lemmings.psi[0] = {1, 0, 0, 0};
  w.grid.materia[3] = 1; // left of the agent: the only scoring step with materia
  SimParams p;
  p.move_speed = 3.0f;
  w.act_mover(0, p);
  // A step right would leave the grid, so the three-cell step goes left: 4.2 - 3 = 1.2.
  EXPECT_FLOAT_EQ(w.lemmings.x[0], 1.2f);

  World corner = world_with(5, 5, {{4.0f, 4.0f}});
  corner.grid.materia[4 + 4 * 5] = 0;
  SimParams far;
  far.move_speed = 10.0f;
  corner.lemmings.psi[0] = {0, 0, 0, 0};
  corner.act_mover(0, far); // first step in order that is possible: left
  // 4 - 10 is clamped to the left edge at 0.
  EXPECT_EQ(corner.lemmings.x[0], 0.0f);
}

TEST(Mover, CostOnFlatGroundWithFear) {
  // Each pair gives a modulation and the expected cost. With fear 5, modulation 0 leaves the cost
  // at move_cost, and modulation 1 makes it 3.5 times move_cost.
  for (const auto& [modulation, cost] : {std::pair{0.0f, 0.06f}, std::pair{1.0f, 0.06f * 3.5f}}) {
    World w = world_with(1, 1, {{0, 0}});
    w.lemmings.psi[0] = {0, 5, 0, 0};
    SimParams p;
    p.move_speed = 1.0f;
    p.move_cost = 0.06f;
    p.psi_effect_modulation = modulation;
    w.act_mover(0, p); // one cell: no step possible, the cost is paid anyway
    EXPECT_EQ(w.lemmings.x[0], 0.0f);
    EXPECT_NEAR(10.0f - w.lemmings.energy[0], cost, 1e-5f);
  }
}

TEST(Mover, ClimbIsPenalisedAndPaid) {
  World w = world_with(3, 1, {{1.0f, 0.0f}});
  w.lemmings.psi[0] = {1, 0, 0, 0};
  w.grid.materia = {0, 2, 10}; // right is richer but 8 higher
  SimParams p;
  p.relieve = {1, 0, 0, 0, 0};
  p.climb_cost = 0.5f;
  p.move_speed = 1.0f;
  w.act_mover(0, p); // right scores 10 - 4 = 6, left 0
  EXPECT_EQ(w.lemmings.x[0], 2.0f);
  // The climb of 8 at 0.5 costs 4: 10 - 4 = 6.
  EXPECT_EQ(w.lemmings.energy[0], 6.0f); // climb of 8 at 0.5
}

TEST(Extraer, TakesWhatTheCellHolds) {
  World w = world_with(2, 2, {{0.5f, 0.5f}});
  SimParams p;
  p.extract_rate = 2.5f;
  p.degr_per_extract = 0.1f;
  w.grid.materia[0] = 1.0f;
  w.act_extraer(0, p);
  EXPECT_EQ(w.grid.materia[0], 0.0f);
  // The rate of 2.5 exceeds the cell's 1, so only 1 is taken, and energy goes from 10 to 11.
  EXPECT_EQ(w.lemmings.energy[0], 11.0f);
  EXPECT_FLOAT_EQ(w.grid.degradacion[0], 0.1f);
  w.act_extraer(0, p); // empty cell: no energy, degradacion still grows
  EXPECT_EQ(w.lemmings.energy[0], 11.0f);
  EXPECT_FLOAT_EQ(w.grid.degradacion[0], 0.2f);
  w.grid.materia[0] = -3.0f; // never takes from a negative cell
  w.act_extraer(0, p);
  EXPECT_EQ(w.grid.materia[0], -3.0f);
}

TEST(Sincronizar, PullsTowardsTheCellFields) {
  World w = world_with(1, 1, {{0, 0}});
  w.grid.materia[0] = 10;
  w.grid.poder[0] = 20;
  w.grid.psique[0] = 30;
  w.grid.oro[0] = 40;
  SimParams p;
  p.sync_rate = 0.5f;
  w.act_sincronizar(0, p);
  EXPECT_EQ(w.lemmings.psi[0], (Psi{5, 10, 15, 20}));
}

TEST(Intercambiar, PoorestByScanBelowTheIndexThreshold) {
  World w = world_with(4, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}});
  // The giver is itself the poorest. Agents 2 and 3 tie at 3, and the lower index receives.
  w.lemmings.energy = {1.0f, 5.0f, 3.0f, 3.0f};
  SimParams p;
  p.trade_target = TradeTarget::Poorest;
  p.trade_amount = 1.5f;
  w.rebuild_tick_ctx(p);
  w.act_intercambiar(0, p); // the giver itself is skipped: agent 2 is the poorest other
  // Only the giver's remaining 1 passes on, not the full trade amount of 1.5.
  EXPECT_EQ(w.lemmings.energy, (std::vector<float>{0.0f, 5.0f, 4.0f, 3.0f}));
  w.act_intercambiar(0, p); // nothing left to give
  EXPECT_EQ(w.lemmings.energy, (std::vector<float>{0.0f, 5.0f, 4.0f, 3.0f}));
}

TEST(Intercambiar, PoorestFromTheContextGivesToTheSecond) {
  World w = World::make(20, 20);
  // Energies 50 + i make every agent richer than the two set below: agent 7 at 1 and agent 9 at 2.
  for (int i = 0; i < 300; ++i) {
    w.lemmings.spawn_big5(static_cast<float>(i % 20), static_cast<float>(i / 20), 50.0f + i, {},
                          0.5f);
  }
  w.lemmings.energy[7] = 1.0f;
  w.lemmings.energy[9] = 2.0f;
  SimParams p;
  p.trade_target = TradeTarget::Poorest;
  p.trade_amount = 1.0f;
  w.rebuild_tick_ctx(p);
  ASSERT_EQ(w.ctx.poorest, 7u);
  ASSERT_EQ(w.ctx.second_poorest, 9u);
  // The poorest agent cannot give to itself, so it gives to the second poorest: 2 + 1 = 3.
  w.act_intercambiar(7, p);
  EXPECT_EQ(w.lemmings.energy[7], 0.0f);
  EXPECT_EQ(w.lemmings.energy[9], 3.0f);
  // The context is not rebuilt, so agent 0 still gives to agent 7, whose energy goes from 0 to 1.
  w.act_intercambiar(0, p);
  EXPECT_EQ(w.lemmings.energy[7], 1.0f);
}

TEST(Intercambiar, NearestAndTradeFactor) {
  World w = world_with(10, 1, {{0, 0}, {5, 0}, {2, 0}});
  w.lemmings.psi[0] = {1, 0, 0, 0.5f};
  SimParams p;
  p.trade_target = TradeTarget::Nearest;
  p.trade_amount = 2.0f;
  p.psi_effect_modulation = 1.0f; // factor (1 - 0.5) + 1 = 1.5
  w.rebuild_tick_ctx(p);
  w.act_intercambiar(0, p);
  // The nearest agent to agent 0 is agent 2 at x = 2, and the transfer is 2 * 1.5 = 3: 10 - 3 = 7
  // and 10 + 3 = 13.
  EXPECT_EQ(w.lemmings.energy, (std::vector<float>{7.0f, 10.0f, 13.0f}));
}

TEST(Replicar, PlacesAChildAndRecordsIt) {
  World w = world_with(5, 5, {{4.0f, 2.0f}});
  w.lemmings.action[0] = static_cast<std::uint8_t>(Action::Extraer);
  w.lemmings.energy[0] = 40.0f;
  w.lemmings.psi5[0] = 0.9f;
  SimParams p;
  p.replicate_threshold = 28.0f;
  p.child_energy_frac = 0.25f;
  w.act_replicar(0, p); // age 0 + index 0: offset (+1, 0), clamped at the right edge
  ASSERT_EQ(w.lemmings.size(), 2u);
  EXPECT_EQ(w.lemmings.x[1], 4.0f);
  EXPECT_EQ(w.lemmings.energy[0], 30.0f);
  // The child takes 40 * 0.25 = 10, and the parent keeps 30.
  EXPECT_EQ(w.lemmings.energy[1], 10.0f);
  EXPECT_EQ(w.lemmings.action[1], static_cast<std::uint8_t>(Action::Extraer));
  EXPECT_EQ(w.lemmings.psi5[1], 0.9f);
  EXPECT_EQ(w.lemmings.age[1], 0u);
  w.act_replicar(0, p); // 30 > 28: index 0 + age 0 again, same offset
  EXPECT_EQ(w.lemmings.size(), 3u);
  w.lemmings.age[1] = 1; // child 1: (1 + 1) mod 4 = 2, one row down
  w.lemmings.energy[1] = 100.0f;
  w.act_replicar(1, p);
  EXPECT_EQ(w.lemmings.y[3], 3.0f);
}

TEST(Replicar, GatesChangeNothing) {
  SimParams p;
  p.replicate_threshold = 28.0f;
  p.child_energy_frac = 0.5f;
  {
    World w = world_with(5, 5, {{1, 1}, {2, 2}});
    w.lemmings.energy[0] = 100.0f;
    SimParams limit = p;
    // The population already equals the limit of 2.
    limit.max_population = 2;
    w.act_replicar(0, limit);
    EXPECT_EQ(w.lemmings.size(), 2u);
    EXPECT_EQ(w.lemmings.energy[0], 100.0f);
  }
  {
    World w = world_with(5, 5, {{1, 1}, {2, 2}});
    w.lemmings.energy[0] = 100.0f;
    SimParams dense = p;
    // One 5-cell block covers the whole grid, and its two agents already reach the cap of 2.
    dense.density_block = 5;
    dense.density_cap = 2;
    w.rebuild_tick_ctx(dense);
    w.act_replicar(0, dense);
    EXPECT_EQ(w.lemmings.size(), 2u);
    EXPECT_EQ(w.lemmings.energy[0], 100.0f);
  }
  {
    World w = world_with(5, 5, {{1, 1}});
    w.lemmings.energy[0] = 28.0f; // not above the threshold
    w.act_replicar(0, p);
    EXPECT_EQ(w.lemmings.size(), 1u);
  }
}

TEST(Replicar, ThresholdFactorHasAFloor) {
  World w = world_with(5, 5, {{1, 1}});
  w.lemmings.psi[0] = {1, 0, 0, 0};
  w.lemmings.energy[0] = 3.0f;
  SimParams p;
  p.replicate_threshold = 28.0f;
  p.child_energy_frac = 0.5f;
  p.psi_effect_modulation = 10.0f; // factor max(-2, 0.1) = 0.1: threshold 2.8
  w.act_replicar(0, p);
  // Energy 3 exceeds the floored threshold of 2.8, so one child is placed.
  EXPECT_EQ(w.lemmings.size(), 2u);
}

TEST(Replicar, ChildUpdatesTheContext) {
  World w = World::make(16, 16);
  for (int i = 0; i < 256; ++i) {
    w.lemmings.spawn_big5(static_cast<float>(i % 16), static_cast<float>(i / 16), 50.0f, {}, 0.5f);
  }
  w.lemmings.energy[3] = 10.0f;
  SimParams p;
  p.replicate_threshold = 28.0f;
  // The child gets 50 * 0.1 = 5, below agent 3's 10, so it becomes the poorest and agent 3 moves
  // to second.
  p.child_energy_frac = 0.1f; // a child of 5: poorer than agent 3
  p.density_block = 4;
  w.rebuild_tick_ctx(p);
  ASSERT_EQ(w.ctx.poorest, 3u);
  const std::size_t block = w.ctx.density_index(1, 0);
  const std::uint32_t before = w.ctx.density[block];
  // No rebuild follows, so the checks show that replication itself updates the poorest pair, the
  // density count and the bucket list.
  w.act_replicar(0, p); // child at (1, 0)
  EXPECT_EQ(w.ctx.poorest, 256u);
  EXPECT_EQ(w.ctx.second_poorest, 3u);
  EXPECT_EQ(w.ctx.density[block], before + 1);
  const auto& bucket = w.ctx.buckets[w.ctx.bucket_index(1, 0)];
  // The child, index 256, is appended last to its bucket.
  EXPECT_EQ(bucket.back(), 256u);
}

TEST(Degradar, TakesFromTheNearest) {
  World w = world_with(10, 1, {{0, 0}, {3, 0}, {1, 0}});
  w.lemmings.energy = {10.0f, 10.0f, 2.5f};
  SimParams p;
  p.fight_damage = 4.0f;
  p.absorb_frac = 0.5f;
  w.rebuild_tick_ctx(p);
  w.act_degradar(0, p);
  // The nearest agent, agent 2 at x = 1, loses only its 2.5, not the full damage of 4. Agent 0
  // absorbs half of that: 10 + 1.25 = 11.25.
  EXPECT_EQ(w.lemmings.energy, (std::vector<float>{11.25f, 10.0f, 0.0f}));

  World alone = world_with(3, 3, {{1, 1}});
  alone.act_degradar(0, p);
  // With no other agent to fight, the energy stays at 10.
  EXPECT_EQ(alone.lemmings.energy[0], 10.0f);
}

TEST(StepLemming, AbundanceAndIdleCodes) {
  SimParams p;
  p.replicate_threshold = 10.0f;
  p.child_energy_frac = 0.25f;
  p.abundance_threshold = 50.0f;
  World w = world_with(5, 5, {{2, 2}});
  w.lemmings.energy[0] = 100.0f;
  w.lemmings.action[0] = static_cast<std::uint8_t>(Action::Replicar);
  w.step_lemming(0, p); // two children: 100 -> 75 -> 56.25
  EXPECT_EQ(w.lemmings.size(), 3u);
  EXPECT_EQ(w.lemmings.energy[0], 56.25f);

  World hacked = world_with(5, 5, {{2, 2}});
  hacked.lemmings.energy[0] = 100.0f;
  hacked.lemmings.hack_timer[0] = 3; // forced behaviour: no abundance replication
  hacked.lemmings.action[0] = 9;     // and an idle code
  const World before = hacked;
  hacked.step_lemming(0, p);
  // The copy taken before the step must still equal the world after it.
  EXPECT_EQ(hacked, before);
}

} // namespace
