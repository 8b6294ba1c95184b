/*
 * Derives the display range of a PhaseMatrix and compares two matrices. recompute_range stores the
 * smallest and largest finite means and the largest finite deviation; norm_at, norm_std_at and the
 * ASCII export scale cells by these, so it must run after mean and std are filled. diff subtracts
 * a baseline cell by cell into a PhaseDiff, whose max_abs then scales norm_signed_at.
 */
#include <algorithm>
#include <cmath>

#include "velmorin_sim/phase.h"

namespace velmorin_sim::phase {

void PhaseMatrix::recompute_range() {
  // The first finite value seeds both lo and hi, so the 0 starting values never pull the range
  // toward zero.
  bool any = false;
  float lo = 0.0f;
  float hi = 0.0f;
  for (const std::vector<float>& row : mean) {
    for (float v : row) {
      if (!std::isfinite(v))
        continue;
      lo = any ? std::min(lo, v) : v;
      hi = any ? std::max(hi, v) : v;
      any = true;
    }
  }
  // With no finite mean (empty matrix, or all NaN or inf) the range falls back to [0, 1].
  min = any ? lo : 0.0f;
  max = any ? hi : 1.0f;

  // Deviations are non-negative, so 0 is a valid start; non-finite ones are skipped.
  max_std = 0.0f;
  for (const std::vector<float>& row : std) {
    for (float v : row) {
      if (std::isfinite(v))
        max_std = std::max(max_std, v);
    }
  }
}

float PhaseMatrix::norm_at(std::size_t ix, std::size_t iy) const {
  const float range = max - min;
  // A flat range maps every cell to 0. Example: min 2, max 6 and a mean of 5 give 3/4 = 0.75.
  if (std::fabs(range) < 1e-9f)
    return 0.0f;
  return std::clamp((mean[iy][ix] - min) / range, 0.0f, 1.0f);
}

float PhaseMatrix::norm_std_at(std::size_t ix, std::size_t iy) const {
  // Example: max_std 0.4 and a std of 0.1 give 0.25.
  if (max_std < 1e-9f)
    return 0.0f;
  return std::clamp(std[iy][ix] / max_std, 0.0f, 1.0f);
}

std::expected<PhaseDiff, std::string> PhaseMatrix::diff(const PhaseMatrix& baseline) const {
  // Only grid shape, axis names and order label must agree; axis ranges and replica counts may
  // differ.
  if (x_steps != baseline.x_steps || y_steps != baseline.y_steps || x_param != baseline.x_param ||
      y_param != baseline.y_param || order_label != baseline.order_label) {
    return std::unexpected(
        std::string("las matrices no son comparables (ejes/grilla/orden distintos)"));
  }
  PhaseDiff out{
      .x_param = x_param,
      .y_param = y_param,
      .order_label = order_label,
      .x_steps = x_steps,
      .y_steps = y_steps,
      .x_min = x_min,
      .x_max = x_max,
      .y_min = y_min,
      .y_max = y_max,
  };
  out.delta.resize(mean.size());
  // Indices are bounded by both matrices: rows the baseline lacks stay empty, and columns it lacks
  // stay 0.
  for (std::size_t iy = 0; iy < mean.size() && iy < baseline.mean.size(); ++iy) {
    const std::vector<float>& a = mean[iy];
    const std::vector<float>& b = baseline.mean[iy];
    out.delta[iy].resize(a.size(), 0.0f);
    for (std::size_t ix = 0; ix < a.size() && ix < b.size(); ++ix) {
      const float d = a[ix] - b[ix];
      out.delta[iy][ix] = d;
      // Non-finite differences stay in delta but do not set the scale.
      if (std::isfinite(d))
        out.max_abs = std::max(out.max_abs, std::fabs(d));
    }
  }
  return out;
}

float PhaseDiff::norm_signed_at(std::size_t ix, std::size_t iy) const {
  if (max_abs < 1e-9f)
    return 0.0f;
  // Example: max_abs 4 and delta -2 give -0.5.
  return std::clamp(delta[iy][ix] / max_abs, -1.0f, 1.0f);
}

} // namespace velmorin_sim::phase
