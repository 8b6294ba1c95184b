// The lower libraries' tests and benchmarks measure the start-up world through their own copy
// of its values; this keeps that copy equal to what the program starts with.
#include <gtest/gtest.h>

#include "velmorin_app_tavok/model.h"
#include "velmorin_app_tavok/packs.h"
#include "velmorin_app_tavok/worldgen.h"
#include "velmorin_core/worldgen.h"
#include "velmorin_fixture/startup_world.h"

namespace velmorin_app_tavok {
namespace {

TEST(StartupValues, TheTestFixtureStartsTheSameWorldAsTheProgram) {
  EXPECT_EQ(velmorin_fixture::kStartupSeed, worldgen::kStartSeed);
  EXPECT_EQ(velmorin_fixture::kStartupSize, worldgen::kSide);
  EXPECT_EQ(velmorin_fixture::kStartupAgents, worldgen::kAgents);
  EXPECT_TRUE(velmorin_fixture::startup_params() == start_params());
  EXPECT_TRUE(velmorin_fixture::default_conceptos() == packs::default_conceptos());
  const auto world = velmorin_core::worldgen::seed(worldgen::kStartSeed, worldgen::kSide,
                                                   worldgen::kAgents, packs::default_conceptos());
  EXPECT_EQ(velmorin_fixture::world_checksum(world),
            velmorin_fixture::world_checksum(velmorin_fixture::startup_world()));
}

} // namespace
} // namespace velmorin_app_tavok
