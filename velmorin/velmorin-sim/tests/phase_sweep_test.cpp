/*
 * Tests compute_phase, which sweeps two SimParams fields over a grid. For each cell it runs
 * several seeded replicas of a world and records the mean and deviation of an order parameter.
 * Each expected value is rebuilt by hand from the seed rule, the axis interpolation and the
 * override order, then compared exactly with the cells. Validation runs before any simulation.
 * Progress is reported once per finished row, in row order, on the calling thread, and the results
 * are bit-identical for every thread count.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "velmorin_core/worldgen.h"
#include "velmorin_fixture/startup_world.h"
#include "velmorin_sim/phase.h"

namespace velmorin_sim::phase {
namespace {

using velmorin_core::Conceptos;
using velmorin_core::SimParams;

// A 3×4 grid with 3 replicas of 15 ticks gives 12 cells and 36 runs.
PhaseSpec small_spec() {
  return PhaseSpec{
      .x_param = "extract_rate",
      .y_param = "metabolic_cost",
      .x_steps = 3,
      .y_steps = 4,
      .reps = 3,
      .ticks = 15,
      .base_seed = 0xfeedface12345678ull,
      .x_min = 0.5f,
      .x_max = 4.0f,
      .y_min = 0.0f,
      .y_max = 0.6f,
      .order = {OrderParam::Population},
  };
}

// Cells compared by their bits, so NaN and -0 count too.
std::vector<std::uint32_t> bits_of(const PhaseMatrix& m) {
  std::vector<std::uint32_t> out;
  for (const auto* grid : {&m.mean, &m.std}) {
    for (const auto& row : *grid) {
      for (float v : row)
        out.push_back(std::bit_cast<std::uint32_t>(v));
    }
  }
  for (float v : {m.min, m.max, m.max_std})
    out.push_back(std::bit_cast<std::uint32_t>(v));
  return out;
}

// Records each progress call and the thread that made it, so tests can check ordering and the
// calling thread.
struct Calls {
  std::vector<std::pair<std::size_t, std::size_t>> progress;
  std::vector<std::thread::id> threads;
};

// The lambda holds calls by reference, so the Calls must outlive every compute_phase that receives
// it.
PhaseProgress recorder(Calls& calls) {
  return [&calls](std::size_t done, std::size_t total) {
    calls.progress.emplace_back(done, total);
    calls.threads.push_back(std::this_thread::get_id());
  };
}

// Bad specs are caught before any simulation, and progress is never reported for them.
TEST(ComputePhase, RefusesSmallGridsAndUnknownNamesBeforeSimulating) {
  const SimParams params = velmorin_fixture::startup_params();
  Calls calls;
  PhaseSpec spec = small_spec();
  spec.x_steps = 1;
  auto result = compute_phase(spec, params, std::nullopt, recorder(calls));
  ASSERT_FALSE(result.has_value());
  // The error reports the steps received as x×y.
  EXPECT_EQ(result.error(), "x_steps e y_steps deben ser ≥ 2 (recibí 1×4)");

  spec = small_spec();
  spec.y_steps = 0;
  result = compute_phase(spec, params, std::nullopt, recorder(calls));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "x_steps e y_steps deben ser ≥ 2 (recibí 3×0)");

  for (bool on_x : {true, false}) {
    spec = small_spec();
    (on_x ? spec.x_param : spec.y_param) = "move_speed";
    result = compute_phase(spec, params, std::nullopt, recorder(calls));
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().starts_with("param desconocido `move_speed`; opciones: "));
  }
  EXPECT_TRUE(calls.progress.empty());
}

// The cell's replicas, rebuilt by hand from the seed rule and the override order.
float replica(const PhaseSpec& spec, const SimParams& base,
              const std::optional<Conceptos>& concepts, std::size_t ix, std::size_t iy,
              std::uint64_t r) {
  // The cell index is row-major: ix = 2, iy = 1 with 3 x steps gives index 5, so the seed is
  // base_seed + 5000 + r. Replicas get consecutive seeds.
  const std::uint64_t seed = spec.base_seed + (iy * spec.x_steps + ix) * 1000u + r;
  velmorin_core::World world = velmorin_core::worldgen::seed(seed, 40, 120, Conceptos{});
  // When concepts are given, they replace the ones in the generated world.
  if (concepts)
    world.conceptos = *concepts;
  SimParams params = base;
  // The axis value is a linear interpolation with both ends included: ix = 1 over [0.5, 4] with 3
  // steps gives 0.5 + 0.5 · 3.5 = 2.25.
  const float x = spec.x_min + static_cast<float>(ix) / static_cast<float>(spec.x_steps - 1) *
                                   (spec.x_max - spec.x_min);
  const float y = spec.y_min + static_cast<float>(iy) / static_cast<float>(spec.y_steps - 1) *
                                   (spec.y_max - spec.y_min);
  // x is applied before y, so when both axes name one field the y value is the one that stays.
  EXPECT_TRUE(apply_param_override(params, spec.x_param, x).has_value());
  EXPECT_TRUE(apply_param_override(params, spec.y_param, y).has_value());
  return simulate_order(std::move(world), params, spec.ticks, spec.order);
}

// The mean and the population deviation (dividing by 3, not 2) are accumulated in double and cast
// to float. The variance is clamped at 0 before the square root, and the exact comparison needs
// the same arithmetic.
TEST(ComputePhase, CellsAreReplicaStatisticsOfSeededWorlds) {
  const SimParams params = velmorin_fixture::startup_params();
  PhaseSpec spec = small_spec();
  spec.order = {OrderParam::Gini};
  const std::optional<Conceptos> concepts = velmorin_fixture::default_conceptos();
  const auto m = compute_phase(spec, params, concepts, nullptr, 4);
  ASSERT_TRUE(m.has_value());

  for (const auto& [ix, iy] : {std::pair<std::size_t, std::size_t>{0, 0}, {2, 1}, {1, 3}}) {
    double sum = 0, sum_sq = 0;
    for (std::uint64_t r = 0; r < 3; ++r) {
      const double v = replica(spec, params, concepts, ix, iy, r);
      sum += v;
      sum_sq += v * v;
    }
    const double mean = sum / 3;
    EXPECT_EQ(m->mean[iy][ix], static_cast<float>(mean)) << ix << "," << iy;
    EXPECT_EQ(m->std[iy][ix],
              static_cast<float>(std::sqrt(std::max(sum_sq / 3 - mean * mean, 0.0))));
  }
  EXPECT_EQ(m->x_param, "extract_rate");
  EXPECT_EQ(m->y_param, "metabolic_cost");
  EXPECT_EQ(m->order_label, "gini_E");
  EXPECT_EQ(m->reps, 3u);
  EXPECT_EQ(m->x_max, 4.0f);
  EXPECT_GT(m->max_std, 0.0f);
}

// Both axes name metabolic_cost. If x won, the cell at ix = 2 would get a cost of 50, so a
// positive result there shows y's value was used.
TEST(ComputePhase, SameFieldOnBothAxesTakesY) {
  const SimParams params = velmorin_fixture::startup_params();
  PhaseSpec spec = small_spec();
  spec.x_param = spec.y_param = "metabolic_cost";
  spec.x_max = 50.0f; // lethal if x won
  spec.reps = 1;
  const auto m = compute_phase(spec, params, std::nullopt, nullptr, 2);
  ASSERT_TRUE(m.has_value());
  for (std::size_t iy = 0; iy < spec.y_steps; ++iy) {
    for (std::size_t ix = 0; ix < spec.x_steps; ++ix) {
      EXPECT_EQ(m->mean[iy][ix], replica(spec, params, std::nullopt, ix, iy, 0));
    }
  }
  EXPECT_GT(m->mean[0][2], 0.0f);
}

// A replica count of 0 runs one replica. Every deviation is then 0, and the ASCII export leaves
// out the ensemble line.
TEST(ComputePhase, ZeroRepsRunsOneWithoutDeviation) {
  PhaseSpec spec = small_spec();
  spec.reps = 0;
  spec.order = {OrderParam::PolarOrder};
  const auto m = compute_phase(spec, velmorin_fixture::startup_params(), std::nullopt, nullptr);
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->reps, 1u);
  EXPECT_EQ(m->max_std, 0.0f);
  for (const auto& row : m->std)
    EXPECT_EQ(row, std::vector<float>(3, 0.0f));
  EXPECT_EQ(m->norm_std_at(1, 1), 0.0f);
  EXPECT_EQ(m->to_ascii().find("ensemble"), std::string::npos);
}

// Progress arrives once per row: done grows by x_steps = 3 up to 12 total cells. Runs with 2 to 64
// threads, including more threads than cells, and a run with the default thread count all match
// the serial run bit for bit.
TEST(ComputePhase, BitIdenticalOnAnyThreadCountWithOrderedProgress) {
  const SimParams params = velmorin_fixture::startup_params();
  PhaseSpec spec = small_spec();
  spec.order = {OrderParam::MoranMean};
  spec.x_param = "contagion_rate";
  spec.x_min = 0.0f;
  spec.x_max = 0.3f;

  Calls serial_calls;
  const auto serial = compute_phase(spec, params, std::nullopt, recorder(serial_calls), 1);
  ASSERT_TRUE(serial.has_value());
  const std::vector<std::pair<std::size_t, std::size_t>> rows = {
      {3, 12}, {6, 12}, {9, 12}, {12, 12}};
  EXPECT_EQ(serial_calls.progress, rows);

  for (std::size_t threads : {2u, 5u, 16u, 64u}) {
    Calls calls;
    const auto parallel = compute_phase(spec, params, std::nullopt, recorder(calls), threads);
    ASSERT_TRUE(parallel.has_value());
    EXPECT_EQ(bits_of(*parallel), bits_of(*serial)) << threads << " threads";
    EXPECT_EQ(calls.progress, rows);
    for (std::thread::id id : calls.threads)
      EXPECT_EQ(id, std::this_thread::get_id());
  }
  const auto again = compute_phase(spec, params, std::nullopt, nullptr);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(bits_of(*again), bits_of(*serial));
}

// An exception thrown from the progress callback leaves compute_phase after the first call. The 40
// rows leave work pending that must then be abandoned.
TEST(ComputePhase, ThrowingProgressStopsTheWorkers) {
  PhaseSpec spec = small_spec();
  spec.y_steps = 40;
  int calls = 0;
  const PhaseProgress throwing = [&calls](std::size_t, std::size_t) {
    ++calls;
    throw std::runtime_error("caller gave up");
  };
  EXPECT_THROW(
      (void)compute_phase(spec, velmorin_fixture::startup_params(), std::nullopt, throwing, 4),
      std::runtime_error);
  EXPECT_EQ(calls, 1);
}

// The same world is passed to every call. The zero-tick call still measures the generated 120
// agents. A cost of 1000 wipes out the population within 50 ticks, so both population and largest
// tribe read 0.
TEST(SimulateOrder, StopsAtExtinctionAndMeasuresZero) {
  SimParams params = velmorin_fixture::startup_params();
  params.metabolic_cost = 1000.0f;
  velmorin_core::World world = velmorin_core::worldgen::seed(42, 40, 120, Conceptos{});
  EXPECT_EQ(simulate_order(world, params, 50, {OrderParam::Population}), 0.0f);
  EXPECT_EQ(simulate_order(world, params, 50, {OrderParam::LargestTribe}), 0.0f);
  EXPECT_EQ(simulate_order(world, params, 0, {OrderParam::Population}), 120.0f);
}

} // namespace
} // namespace velmorin_sim::phase
