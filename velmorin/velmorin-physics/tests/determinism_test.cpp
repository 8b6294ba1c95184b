// The start-up world, fresh and after 500 ticks, pinned by a checksum over every field layer
// and agent list. Any change to these values changes every world the simulator shows: it
// must come from a deliberate change of the simulation, never from a build setting.

#include <gtest/gtest.h>

#include "velmorin_fixture/startup_world.h"
#include "velmorin_physics/tick.h"

namespace {

using velmorin_fixture::startup_params;
using velmorin_fixture::startup_world;
using velmorin_fixture::world_checksum;

constexpr std::uint64_t kFreshChecksum = 0x74d5bccaf254159cull;
constexpr std::uint64_t kAfter500Checksum = 0x102dcd655bbd9170ull;
// With contagion (five traits, homophily), seasons, re-choice and density limits, 60 ticks.
constexpr std::uint64_t kEverythingOnChecksum = 0x14d74e6e5ce57f44ull;

TEST(Determinism, StartupWorldChecksum) {
  velmorin_core::World world = startup_world();
  ASSERT_EQ(world.lemmings.size(), 2500u);
  EXPECT_EQ(world_checksum(world), kFreshChecksum);
  velmorin_physics::tick::run(world, startup_params(), 500);
  EXPECT_EQ(world.tick, 500u);
  EXPECT_EQ(world_checksum(world), kAfter500Checksum);
}

TEST(Determinism, EveryStepSwitchedOnChecksum) {
  velmorin_core::SimParams p = startup_params();
  p.social_radius = 6.0f;
  p.contagion_rate = 0.05f;
  p.homophily_threshold = 0.8f;
  p.season_period = 40;
  p.season_amplitude = 0.5f;
  p.action_policy = velmorin_core::ActionPolicy::PsiArgmax;
  p.policy_reeval_period = 7;
  p.density_block = 12;
  p.density_cap = 30;
  p.big_five = true;
  velmorin_core::World world = startup_world();
  velmorin_physics::tick::run(world, p, 60);
  EXPECT_EQ(world_checksum(world), kEverythingOnChecksum);
}

} // namespace
