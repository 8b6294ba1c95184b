/*
 * Tests the order parameters and the parameter-override table used by the phase sweep.
 * OrderParam::parse maps text names to a Kind, label gives each Kind's display name, and extract
 * reduces a World to one float. apply_param_override writes a float into one SimParams field
 * chosen by name, and leaves the params untouched when the name is unknown.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "velmorin_core/psi_metrics.h"
#include "velmorin_sim/phase.h"

namespace velmorin_sim::phase {
namespace {

using velmorin_core::SimParams;
using velmorin_core::World;

// Several aliases map to one Kind, and matching ignores letter case: "PolarIzAtion" and "POLAR"
// both give PolarOrder.
TEST(OrderParam, ParsesEveryNameCaseInsensitively) {
  const std::vector<std::pair<const char*, OrderParam::Kind>> cases = {
      {"polar_orden", OrderParam::PolarOrder},
      {"PolarIzAtion", OrderParam::PolarOrder},
      {"POLAR", OrderParam::PolarOrder},
      {"polar_mean", OrderParam::PolarMean},
      {"moran_orden", OrderParam::MoranOrder},
      {"Moran", OrderParam::MoranOrder},
      {"moran_mean", OrderParam::MoranMean},
      {"N", OrderParam::Population},
      {"population", OrderParam::Population},
      {"poblacion", OrderParam::Population},
      {"gini", OrderParam::Gini},
      {"largest_tribe", OrderParam::LargestTribe},
      {"TRIBE", OrderParam::LargestTribe},
      {"tribu", OrderParam::LargestTribe},
  };
  for (const auto& [text, kind] : cases) {
    const auto parsed = OrderParam::parse(text);
    ASSERT_TRUE(parsed.has_value()) << text;
    EXPECT_EQ(parsed->kind, kind) << text;
  }
}

// The error quotes the input lower-cased and lists the canonical names. Whitespace is not trimmed,
// so " gini" is refused.
TEST(OrderParam, UnknownNameShowsTheLowerCasedText) {
  const auto parsed = OrderParam::parse("Foo");
  ASSERT_FALSE(parsed.has_value());
  EXPECT_EQ(parsed.error(), "orden desconocido `foo`; opciones: polar_orden, polar_mean, "
                            "moran_orden, moran_mean, n, gini, largest_tribe");
  EXPECT_FALSE(OrderParam::parse(" gini").has_value());
}

// Casting k to Kind relies on the enum listing the kinds in the same order as these labels, from
// PolarOrder at 0 to LargestTribe at 6.
TEST(OrderParam, Labels) {
  const std::vector<std::string> labels = {
      "polar[ORDEN]", "polar[media]", "moran[ORDEN]", "moran[media]", "N", "gini_E", "tribu_max"};
  for (std::size_t k = 0; k < labels.size(); ++k) {
    EXPECT_EQ(OrderParam{static_cast<OrderParam::Kind>(k)}.label(), labels[k]);
  }
}

// n agents on a 10 x 10 grid: agent i at (i % 10, i / 10), order trait 0 or 1 by half,
// energy i + 1.
World agents_world(std::size_t n) {
  World world = World::make(10, 10);
  for (std::size_t i = 0; i < n; ++i) {
    // The first half of the agents get order trait 0 and the rest get 1, so half the population
    // holds each value.
    const float order = i < n / 2 ? 0.0f : 1.0f;
    world.lemmings.spawn(static_cast<float>(i % 10), static_cast<float>(i / 10),
                         static_cast<float>(i + 1),
                         {order, 0.1f * static_cast<float>(i % 3), 0.5f, 0.2f * order});
  }
  return world;
}

TEST(OrderParam, ExtractsFromTheWorld) {
  const World world = agents_world(8);
  const auto metrics = velmorin_core::PsiMetrics::from_world(world);
  EXPECT_EQ(OrderParam{OrderParam::PolarOrder}.extract(world), 0.21875f);
  // Exact equality holds only if extract adds the four components left to right and multiplies by
  // 0.25, the same way as here.
  EXPECT_EQ(OrderParam{OrderParam::PolarMean}.extract(world),
            (((metrics.polar[0] + metrics.polar[1]) + metrics.polar[2]) + metrics.polar[3]) *
                0.25f);
  // MoranOrder is the first Moran component alone, just as PolarOrder uses the first polar
  // component.
  EXPECT_EQ(OrderParam{OrderParam::MoranOrder}.extract(world), metrics.moran[0]);
  EXPECT_EQ(OrderParam{OrderParam::MoranMean}.extract(world),
            (((metrics.moran[0] + metrics.moran[1]) + metrics.moran[2]) + metrics.moran[3]) *
                0.25f);
  EXPECT_EQ(OrderParam{OrderParam::Population}.extract(world), 8.0f);

  const World pair = agents_world(2); // energies 1 and 2
  // Energies 1 and 2: the Gini coefficient is the sum of |ei - ej| over ordered pairs divided by 2
  // n² mean, which is 2 / (2 · 4 · 1.5) = 1/6.
  EXPECT_FLOAT_EQ(OrderParam{OrderParam::Gini}.extract(pair), 1.0f / 6.0f);
}

// With 0 or 2 agents the result is 0. With 9 agents it is the largest of the three cluster counts
// from kmeans_psi divided by the population.
TEST(OrderParam, LargestTribe) {
  EXPECT_EQ(OrderParam{OrderParam::LargestTribe}.extract(agents_world(0)), 0.0f);
  EXPECT_EQ(OrderParam{OrderParam::LargestTribe}.extract(agents_world(2)), 0.0f);
  const World world = agents_world(9);
  const auto tribes = velmorin_core::kmeans_psi(world);
  ASSERT_TRUE(tribes.has_value());
  const auto largest = std::max({tribes->counts[0], tribes->counts[1], tribes->counts[2]});
  EXPECT_EQ(OrderParam{OrderParam::LargestTribe}.extract(world),
            static_cast<float>(largest) / 9.0f);
}

// A pointer-to-member table pairs each accepted name with its field. The name psi_modulation sets
// psi_effect_modulation.
TEST(ApplyParamOverride, EachNameSetsItsField) {
  struct Case {
    const char* name;
    float SimParams::*field;
  };
  const std::vector<Case> cases = {
      {"move_cost", &SimParams::move_cost},
      {"extract_rate", &SimParams::extract_rate},
      {"social_radius", &SimParams::social_radius},
      {"regrowth_rate", &SimParams::regrowth_rate},
      {"psi_modulation", &SimParams::psi_effect_modulation},
      {"contagion_rate", &SimParams::contagion_rate},
      {"metabolic_cost", &SimParams::metabolic_cost},
      {"season_amplitude", &SimParams::season_amplitude},
      {"carrying_capacity", &SimParams::carrying_capacity},
      {"homophily_threshold", &SimParams::homophily_threshold},
  };
  for (const Case& c : cases) {
    SimParams params;
    ASSERT_TRUE(apply_param_override(params, c.name, -3.25f).has_value()) << c.name;
    SimParams expected;
    // Comparing whole SimParams shows that an override changes only the named field and leaves
    // every other field at its default.
    expected.*c.field = -3.25f;
    EXPECT_EQ(params, expected) << c.name;
  }
}

// policy_period is rounded to the nearest integer (2.5 → 3, 2.49 → 2) and clamped to the uint32
// range. NaN becomes 0 and +infinity becomes the maximum. 4294967040 is kept exactly.
TEST(ApplyParamOverride, PolicyPeriodIsRoundedAndClamped) {
  const std::vector<std::pair<float, std::uint32_t>> cases = {
      {2.5f, 3},
      {2.49f, 2},
      {-4.0f, 0},
      {5e9f, 4294967295u},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {std::numeric_limits<float>::infinity(), 4294967295u},
      {4294967040.0f, 4294967040u},
  };
  for (const auto& [value, expected] : cases) {
    SimParams params;
    // The preset of 77 shows that results of 0 really overwrite the field.
    params.policy_reeval_period = 77;
    ASSERT_TRUE(apply_param_override(params, "policy_period", value).has_value());
    EXPECT_EQ(params.policy_reeval_period, expected) << value;
  }
}

TEST(ApplyParamOverride, UnknownNamesAreRefusedUnchanged) {
  // Matching here is case-sensitive, so "Move_cost" is refused. Field names such as
  // policy_reeval_period are not accepted as aliases, and the empty name is refused too.
  for (const char* name : {"move_speed", "Move_cost", "policy_reeval_period", ""}) {
    SimParams params;
    const auto result = apply_param_override(params, name, 1.0f);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(),
              std::string("param desconocido `") + name +
                  "`; opciones: psi_modulation, contagion_rate, social_radius, "
                  "homophily_threshold, policy_period, regrowth_rate, metabolic_cost, "
                  "carrying_capacity, extract_rate, move_cost, season_amplitude");
    // A refused override leaves the params equal to the defaults.
    EXPECT_EQ(params, SimParams{});
  }
}

} // namespace
} // namespace velmorin_sim::phase
