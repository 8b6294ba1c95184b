#include <gtest/gtest.h>

#include "velmorin_control/controller.h"

namespace {

using namespace velmorin_control;
using velmorin_core::SimParams;
using velmorin_core::World;

World world_of(std::size_t agents) {
  World w = World::make(4, 4);
  for (std::size_t i = 0; i < agents; ++i)
    w.lemmings.spawn(0, 0, 10, {0, 0, 0, 0});
  return w;
}

// The simulator's controller on regrowth_rate.
StabilityController simulator_controller(float target) {
  StabilityController c;
  c.min = 0;
  c.max = 0.6f;
  c.target = target;
  c.kp = 0.22f;
  c.ki = 0.13f;
  c.kd = 0.05f;
  c.period = 20;
  c.param = ControlledParam::RegrowthRate;
  return c;
}

TEST(StabilityController, FirstCallReadsTheLevel) {
  StabilityController c = simulator_controller(100);
  SimParams p;
  p.regrowth_rate = 0.3f;
  EXPECT_FALSE(c.observe(world_of(3), p, 7));
  EXPECT_TRUE(c.started);
  EXPECT_EQ(c.u, 0.5f);
  EXPECT_EQ(c.last_tick, 7u);
  EXPECT_EQ(p.regrowth_rate, 0.3f);
  EXPECT_EQ(c.steps, 0u);
}

TEST(StabilityController, ActsOncePerPeriod) {
  StabilityController c = simulator_controller(100);
  SimParams p;
  const World w = world_of(100);
  ASSERT_FALSE(c.observe(w, p, 0));
  std::vector<std::uint64_t> acted;
  for (std::uint64_t t = 1; t <= 100; ++t) {
    if (c.observe(w, p, t))
      acted.push_back(t);
  }
  EXPECT_EQ(acted, (std::vector<std::uint64_t>{20, 40, 60, 80, 100}));
  EXPECT_EQ(c.steps, 5u);
  // A tick count that restarts (a new epoch) waits until it passes the last action again.
  EXPECT_FALSE(c.observe(w, p, 3));
  EXPECT_FALSE(c.observe(w, p, 119));
  EXPECT_TRUE(c.observe(w, p, 120));
}

TEST(StabilityController, IncrementalLaw) {
  StabilityController c = simulator_controller(100);
  SimParams p;
  p.regrowth_rate = 0.3f;
  ASSERT_FALSE(c.observe(world_of(1), p, 0));

  // At the target, e = 0: the first action leaves u as it is.
  EXPECT_TRUE(c.observe(world_of(100), p, 20));
  EXPECT_EQ(c.u, 0.5f);
  EXPECT_EQ(p.regrowth_rate, 0.3f);

  // Below the target: e = 0.5, P = 0.5, D not yet (one step before).
  EXPECT_TRUE(c.observe(world_of(50), p, 40));
  const float du1 = 0.0f * 0.05f + (0.5f * 0.22f + 0.5f * 0.13f);
  EXPECT_EQ(c.u, 0.5f + du1);
  EXPECT_EQ(p.regrowth_rate, 0.6f * c.u + 0.0f);

  // Back at the target: e = 0 still moves u through P and D.
  const float u_before = c.u;
  EXPECT_TRUE(c.observe(world_of(100), p, 60));
  const float p_term = 0.0f - 0.5f;
  const float d_term = (0.0f - 2.0f * 0.5f) + 0.0f;
  EXPECT_EQ(c.u, u_before + (d_term * 0.05f + (p_term * 0.22f + 0.0f * 0.13f)));
  EXPECT_EQ(c.e1, 0.0f);
  EXPECT_EQ(c.e2, 0.5f);
}

TEST(StabilityController, ZeroTargetDrivesToTheBound) {
  for (const auto param : {ControlledParam::RegrowthRate, ControlledParam::MetabolicCost}) {
    StabilityController c = simulator_controller(0);
    c.param = param;
    c.min = 0.1f;
    c.max = 0.5f;
    SimParams p;
    p.regrowth_rate = 0.3f;
    p.metabolic_cost = 0.3f;
    ASSERT_FALSE(c.observe(world_of(8), p, 0));
    ASSERT_TRUE(c.observe(world_of(8), p, 20)); // e = -8: du = -1.04
    if (param == ControlledParam::MetabolicCost) {
      EXPECT_EQ(c.u, 1.0f);
      EXPECT_EQ(p.metabolic_cost, 0.5f);
    } else {
      EXPECT_EQ(c.u, 0.0f);
      EXPECT_EQ(p.regrowth_rate, 0.1f);
    }
  }
}

TEST(StabilityController, LevelStaysInRange) {
  StabilityController c = simulator_controller(5000);
  c.param = ControlledParam::CarryingCapacity;
  c.min = 10;
  c.max = 80;
  SimParams p;
  p.carrying_capacity = 500; // above the range: the level starts clamped at 1
  ASSERT_FALSE(c.observe(world_of(0), p, 0));
  EXPECT_EQ(c.u, 1.0f);
  for (std::uint64_t t = 1; t <= 400; ++t) {
    c.observe(world_of(t % 7 == 0 ? 9000 : 0), p, t);
    EXPECT_GE(c.u, 0.0f);
    EXPECT_LE(c.u, 1.0f);
    if (c.steps == 0)
      continue; // the field is first written by the first action
    EXPECT_GE(p.carrying_capacity, 10.0f);
    EXPECT_LE(p.carrying_capacity, 80.0f);
  }
}

TEST(StabilityController, WithGains) {
  const StabilityController c = simulator_controller(1).with_gains(1, 2, 3, 0);
  EXPECT_EQ(c.kp, 1.0f);
  EXPECT_EQ(c.ki, 2.0f);
  EXPECT_EQ(c.kd, 3.0f);
  EXPECT_EQ(c.period, 1u);
  EXPECT_EQ(simulator_controller(1).with_gains(1, 2, 3, 9).period, 9u);
}

} // namespace
