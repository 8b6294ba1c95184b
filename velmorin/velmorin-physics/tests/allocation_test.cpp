// A steady tick allocates nothing: the diffusion scratch, the cell index, the contagion
// snapshots, the context lists and the reaping list all keep their storage from one tick to
// the next. Only the agent lists may grow, and here they have room.

#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "velmorin_fixture/startup_world.h"
#include "velmorin_physics/tick.h"

namespace {

using velmorin_fixture::g_allocations;
using velmorin_fixture::g_counting;

TEST(SteadyTick, AllocatesNothing) {
  velmorin_core::SimParams params = velmorin_fixture::startup_params();
  params.social_radius = 6.0f; // contagion through the cell index
  params.contagion_rate = 0.05f;
  params.density_block = 10;
  params.density_cap = 40;
  // Restoring a world by assignment re-uses the storage of its lists, the context's buckets
  // included, once the source holds a built context (the tick rebuilds it before use).
  velmorin_core::World start = velmorin_fixture::startup_world();
  start.rebuild_tick_ctx(params);

  // The first tick grows every per-thread buffer and the context lists; ticking the same
  // world again must find all of them large enough.
  velmorin_core::World world = start;
  velmorin_physics::tick::tick(world, params);
  world = start;

  g_allocations = 0;
  g_counting = true;
  velmorin_physics::tick::tick(world, params);
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0u);
  EXPECT_GT(world.lemmings.size(), start.lemmings.size()); // births happened
}

} // namespace
