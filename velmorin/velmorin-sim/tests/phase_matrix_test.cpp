/*
 * Tests PhaseMatrix arithmetic. recompute_range finds the value range and the largest deviation,
 * norm_at and norm_std_at scale cells by them, and diff subtracts a baseline grid cell by cell.
 * Matrices are built through one helper that sets the grid shape from the cell rows and then
 * computes the range, which the normalisers depend on. diff refuses matrices whose axes, grid size
 * or order label differ, but ignores ranges and replica counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "velmorin_sim/phase.h"

namespace velmorin_sim::phase {
namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A matrix with the given cells (rows are y) and its range computed.
PhaseMatrix matrix_of(std::vector<std::vector<float>> mean, std::vector<std::vector<float>> std) {
  PhaseMatrix m;
  m.x_param = "move_cost";
  m.y_param = "extract_rate";
  m.order_label = "gini_E";
  // The grid size is taken from the rows, so mean must hold at least one row for front() to be
  // valid.
  m.y_steps = static_cast<std::uint32_t>(mean.size());
  m.x_steps = static_cast<std::uint32_t>(mean.front().size());
  m.mean = std::move(mean);
  m.std = std::move(std);
  m.recompute_range();
  return m;
}

// Only finite values count toward the range. The finite means 2, 5 and -1 give min -1 and max 5,
// and the finite deviations 0.5, 3, 0 and 1 give max_std 3.
TEST(PhaseMatrix, RangeSkipsNonNumbers) {
  const PhaseMatrix m =
      matrix_of({{kNan, 2, -kInf}, {5, kInf, -1}}, {{0.5f, kNan, 3}, {kInf, 0, 1}});
  EXPECT_EQ(m.min, -1.0f);
  EXPECT_EQ(m.max, 5.0f);
  EXPECT_EQ(m.max_std, 3.0f);

  // With no finite mean, the range falls back to [0, 1]. max_std stays 0 because the finite
  // deviations are all negative and never exceed its starting value.
  const PhaseMatrix none = matrix_of({{kNan, kNan}, {kInf, kNan}}, {{-1, -2}, {kNan, -3}});
  EXPECT_EQ(none.min, 0.0f);
  EXPECT_EQ(none.max, 1.0f);
  EXPECT_EQ(none.max_std, 0.0f);
}

// norm_at takes (ix, iy) and returns (v - min) / (max - min): for cell (1, 0), (2 - 1) / (5 - 1) =
// 0.25. norm_std_at divides by max_std: 2 / 4 = 0.5.
TEST(PhaseMatrix, Norms) {
  const PhaseMatrix m = matrix_of({{1, 2}, {3, 5}}, {{0, 1}, {2, 4}});
  EXPECT_EQ(m.norm_at(0, 0), 0.0f);
  EXPECT_EQ(m.norm_at(1, 0), 0.25f);
  EXPECT_EQ(m.norm_at(1, 1), 1.0f);
  EXPECT_EQ(m.norm_std_at(0, 1), 0.5f);
  EXPECT_EQ(m.norm_std_at(1, 1), 1.0f);

  PhaseMatrix outside = m;
  outside.mean[0][0] = 9; // beyond the stored range: clamped
  outside.mean[0][1] = -9;
  EXPECT_EQ(outside.norm_at(0, 0), 1.0f);
  EXPECT_EQ(outside.norm_at(1, 0), 0.0f);
}

// A zero-width range or a zero max_std normalises to 0 instead of dividing by zero.
TEST(PhaseMatrix, FlatMatrixNormalisesToZero) {
  const PhaseMatrix flat = matrix_of({{0.3f, 0.3f}, {0.3f, 0.3f}}, {{0, 0}, {0, 0}});
  EXPECT_EQ(flat.min, flat.max);
  EXPECT_EQ(flat.max_std, 0.0f);
  for (std::size_t iy = 0; iy < 2; ++iy) {
    for (std::size_t ix = 0; ix < 2; ++ix) {
      EXPECT_EQ(flat.norm_at(ix, iy), 0.0f);
      EXPECT_EQ(flat.norm_std_at(ix, iy), 0.0f);
    }
  }
}

// delta is this matrix minus the baseline, so 3 - 0.5 = 2.5, and a NaN on either side stays NaN.
// max_abs skips NaN. norm_signed_at divides by max_abs, so -1 / 2.5 = -0.4.
TEST(PhaseMatrix, DiffAgainstAComparableBaseline) {
  PhaseMatrix now = matrix_of({{1, 2}, {3, kNan}}, {{0, 0}, {0, 0}});
  PhaseMatrix baseline = matrix_of({{2, 2}, {0.5f, 1}}, {{0, 0}, {0, 0}});
  baseline.x_min = -4; // ranges and reps are not compared
  baseline.y_max = 8;
  baseline.reps = 5;
  now.x_max = 2;

  const auto d = now.diff(baseline);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->delta[0], (std::vector<float>{-1, 0}));
  EXPECT_EQ(d->delta[1][0], 2.5f);
  EXPECT_TRUE(std::isnan(d->delta[1][1]));
  EXPECT_EQ(d->max_abs, 2.5f);
  EXPECT_EQ(d->x_max, 2.0f); // axes come from this matrix
  EXPECT_EQ(d->x_min, 0.0f);
  EXPECT_EQ(d->order_label, "gini_E");
  EXPECT_EQ(d->norm_signed_at(0, 0), -0.4f);
  EXPECT_EQ(d->norm_signed_at(0, 1), 1.0f);

  // Subtracting a matrix from itself gives max_abs 0, and the signed norm is then 0 rather than a
  // division by zero.
  const auto zero = now.diff(now);
  ASSERT_TRUE(zero.has_value());
  EXPECT_EQ(zero->max_abs, 0.0f);
  EXPECT_EQ(zero->norm_signed_at(0, 0), 0.0f);
}

// Each copy changes exactly one of order label, x parameter, y parameter, x steps or y steps, and
// each one alone is refused. x_steps = 3 is refused even though the cell rows still hold two
// columns.
TEST(PhaseMatrix, DiffRefusesOtherAxesGridOrOrder) {
  const PhaseMatrix base = matrix_of({{1, 2}, {3, 4}}, {{0, 0}, {0, 0}});
  std::vector<PhaseMatrix> others(5, base);
  others[0].order_label = "N";
  others[1].x_param = "move_cost2";
  others[2].y_param = "social_radius";
  others[3].x_steps = 3;
  others[4].y_steps = 3;
  for (const PhaseMatrix& other : others) {
    const auto d = base.diff(other);
    ASSERT_FALSE(d.has_value());
    EXPECT_EQ(d.error(), "las matrices no son comparables (ejes/grilla/orden distintos)");
  }
}

} // namespace
} // namespace velmorin_sim::phase
