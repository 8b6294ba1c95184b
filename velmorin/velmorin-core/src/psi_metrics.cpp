#include "velmorin_core/psi_metrics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "psi_metrics_pairs.h"
#include <platform/log/log.h>

namespace velmorin_core {

namespace {

constexpr float kDefaultMoranRadius = 6.0f;

// Moran's I of several value columns over the same positions. The neighbour test does not
// depend on the values, so it is done once per pair for all columns; each column still
// sums its terms in (i outer, j inner) order, so every result equals morans_i_for alone.
void morans_i_columns(std::span<const std::span<const float>> columns, std::span<const float> xs,
                      std::span<const float> ys, float radius, std::span<float> out) {
  // Every skipped column reports 0: too few points, a radius that is not positive (NaN included),
  // no spread, or no neighbour pairs.
  std::fill(out.begin(), out.end(), 0.0f);
  const std::size_t n = xs.size();
  if (n < 2 || !(radius > 0.0f))
    return;
  const std::size_t c_count = columns.size();

  // Deviations from the mean, column-major; columns without spread are left out.
  std::vector<std::vector<double>> dev(c_count);
  std::vector<double> s2(c_count, 0.0);
  std::vector<std::size_t> active;
  for (std::size_t c = 0; c < c_count; ++c) {
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i)
      sum += columns[c][i];
    const double mean = sum / static_cast<double>(n);
    dev[c].resize(n);
    double ss = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double d = static_cast<double>(columns[c][i]) - mean;
      dev[c][i] = d;
      ss += d * d;
    }
    s2[c] = ss;
    // A column whose summed squared deviation is below 1e-12, such as one where all values are
    // equal, would divide by almost zero, so it keeps 0.
    if (!(ss < 1e-12))
      active.push_back(c);
  }
  if (active.empty())
    return;

  // Neighbour pairs in (i ascending, j ascending) order: every column adds its terms in
  // the order of a scan over all ordered pairs.
  const detail::NeighbourPairs index(xs, ys, radius);
  std::vector<double> num(c_count, 0.0);
  std::uint64_t pairs = 0;
  std::vector<std::uint32_t> near;
  for (std::size_t i = 0; i < n; ++i) {
    index.neighbours_of(i, near);
    for (const std::uint32_t j : near) {
      for (const std::size_t c : active)
        num[c] += dev[c][j] * dev[c][i];
    }
    // pairs counts ordered pairs, so each neighbouring couple adds two to the weight total.
    pairs += near.size();
  }
  if (pairs == 0)
    return;
  const double w = static_cast<double>(pairs);
  for (const std::size_t c : active) {
    // I = (n / W) · Σ dev_i·dev_j / Σ dev², where W is the number of ordered neighbour pairs. For
    // example, two neighbours with values 0 and 2 have deviations ±1, so num = −2, s2 = 2 and W =
    // 2, giving I = (2/2)·(−2/2) = −1.
    out[c] = static_cast<float>((static_cast<double>(n) / w) * (num[c] / s2[c]));
  }
}

} // namespace

float morans_i_for(std::span<const float> values, std::span<const float> xs,
                   std::span<const float> ys, float radius) {
  // Values and positions of different lengths are fatal, since each value is paired with the
  // position at the same index.
  if (values.size() != xs.size() || values.size() != ys.size())
    platform::log::fatal("velmorin_core", "morans_i_for: values and positions differ in length");
  const std::span<const float> columns[1] = {values};
  float out[1];
  morans_i_columns(columns, xs, ys, radius, out);
  return out[0];
}

float polarization_esteban_ray(std::span<const float> values) {
  const std::size_t n = values.size();
  if (n < 2)
    return 0.0f;
  float lo = std::numeric_limits<float>::infinity();
  float hi = -std::numeric_limits<float>::infinity();
  for (const float v : values) {
    if (v < lo)
      lo = v;
    if (v > hi)
      hi = v;
  }
  const float range = hi - lo;
  // Writing the test as !(range >= 1e-9) also sends a NaN range to 0, as well as a range that is
  // almost zero.
  if (!(range >= 1e-9f))
    return 0.0f;

  std::array<std::uint64_t, 8> counts{};
  for (const float v : values) {
    // Values map onto 8 equal bins across the range. t reaches 8 at the maximum, so the top value
    // is clamped into bin 7.
    const float t = (v - lo) / range * 8.0f;
    std::size_t bin = 0;
    if (t >= 7.0f)
      bin = 7;
    else if (t >= 1.0f)
      bin = static_cast<std::size_t>(t); // NaN and below 1 stay in bin 0
    ++counts[bin];
  }

  std::array<double, 8> share{};
  std::array<double, 8> centre{};
  const double width = static_cast<double>(range) * 0.125;
  for (std::size_t k = 0; k < 8; ++k) {
    share[k] = static_cast<double>(counts[k]) / static_cast<double>(n);
    centre[k] = static_cast<double>(lo) + (static_cast<double>(k) + 0.5) * width;
  }
  double p = 0;
  for (std::size_t j = 0; j < 8; ++j) {
    if (counts[j] == 0)
      continue;
    for (std::size_t k = 0; k < 8; ++k) {
      if (counts[k] == 0)
        continue;
      // P = Σj Σk πj²·πk·|yj − yk|, with the bin centres as y. For example, half the values at
      // each extreme fill bins 0 and 7, whose centres are 0.875·range apart, so P = 2 · 0.25 · 0.5
      // · 0.875·range = 0.21875·range.
      p += share[j] * share[j] * share[k] * std::fabs(centre[j] - centre[k]);
    }
  }
  return static_cast<float>(p);
}

PsiMetrics PsiMetrics::from_lemmings(const Lemmings& a, float moran_radius) {
  PsiMetrics m;
  const std::size_t n = a.size();
  if (n < 2)
    return m;

  // psi5 joins only when its length equals the population; otherwise polar5 and moran5 keep their
  // defaults.
  const bool with_fifth = a.psi5.size() == n;
  std::vector<std::vector<float>> traits(kPsiTraits, std::vector<float>(n));
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t d = 0; d < kPsiTraits; ++d)
      traits[d][i] = a.psi[i][d];
  }

  std::vector<std::span<const float>> columns(traits.begin(), traits.end());
  if (with_fifth)
    columns.emplace_back(a.psi5);
  std::array<float, kPsiTraits + 1> moran{};
  // Only the first columns.size() slots are passed, so moran[kPsiTraits] stays 0 when there is no
  // psi5.
  morans_i_columns(columns, a.x, a.y, moran_radius, std::span(moran).first(columns.size()));

  for (std::size_t d = 0; d < kPsiTraits; ++d) {
    m.polar[d] = polarization_esteban_ray(traits[d]);
    m.moran[d] = moran[d];
  }
  if (with_fifth) {
    m.polar5 = polarization_esteban_ray(a.psi5);
    m.moran5 = moran[kPsiTraits];
  }

  // Point-biserial correlations.
  const double count = static_cast<double>(n);
  // An action code at or above kActionCount still counts toward the trait means but belongs to no
  // group.
  std::array<std::uint64_t, kActionCount> k{};
  std::array<std::array<double, kActionCount>, kPsiTraits> s{};
  std::array<double, kPsiTraits> mean{};
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t act = a.action[i];
    if (act < kActionCount)
      ++k[act];
    for (std::size_t d = 0; d < kPsiTraits; ++d) {
      mean[d] += a.psi[i][d];
      if (act < kActionCount)
        s[d][act] += a.psi[i][d];
    }
  }
  for (std::size_t d = 0; d < kPsiTraits; ++d) {
    mean[d] /= count;
    double var = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double dv = static_cast<double>(a.psi[i][d]) - mean[d];
      var += dv * dv;
    }
    var /= count;
    // A trait with no spread keeps all of its correlations at zero.
    if (var < 1e-12)
      continue;
    for (std::size_t act = 0; act < kActionCount; ++act) {
      const double p = static_cast<double>(k[act]) / count;
      // An action held by no one or by everyone gives no contrast, so its correlation stays zero.
      if (p > 0.999999999 || p < 1e-9)
        continue;
      const double group_mean = s[d][act] / static_cast<double>(k[act]);
      // r = sqrt(p / (1 − p)) · (group mean − overall mean) / σ, using the population variance.
      m.corr[d][act] =
          static_cast<float>(std::sqrt(p / (1 - p)) * (group_mean - mean[d]) / std::sqrt(var));
    }
  }
  return m;
}

PsiMetrics PsiMetrics::from_world(const World& world) {
  return from_lemmings(world.lemmings, kDefaultMoranRadius);
}

PsiMetrics PsiMetrics::from_world_with_moran_radius(const World& world, float radius) {
  return from_lemmings(world.lemmings, radius);
}

} // namespace velmorin_core
