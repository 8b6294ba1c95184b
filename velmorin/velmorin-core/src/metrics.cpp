#include "velmorin_core/metrics.h"

#include <algorithm>
#include <vector>

#include "velmorin_core/detail/float_ops.h"

namespace velmorin_core {

float gini_of(std::span<const float> values) {
  std::vector<float> sorted;
  sorted.reserve(values.size());
  for (const float v : values)
    sorted.push_back(v > 0.0f ? v : 0.0f); // NaN fails the test
  std::sort(sorted.begin(), sorted.end());

  double sum = 0;
  double ranked = 0;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    sum += sorted[i];
    ranked += static_cast<double>(i + 1) * sorted[i];
  }
  if (sum <= 0)
    return 0.0f;
  const double n = static_cast<double>(sorted.size());
  const double g = (2 * ranked - (n + 1) * sum) / (n * sum);
  return static_cast<float>(std::clamp(g, 0.0, 1.0));
}

WorldStats WorldStats::from_world(const World& world) {
  const Lemmings& a = world.lemmings;
  const std::size_t n = a.size();
  WorldStats s;
  s.population = n;

  std::uint64_t age_sum = 0;
  double energy_sum = 0;
  std::array<double, kPsiTraits> psi_sum{};
  std::array<double, kPsiTraits> psi_sumsq{};
  for (std::size_t i = 0; i < n; ++i) {
    if (a.action[i] < kActionCount)
      ++s.action_counts[a.action[i]];
    age_sum += a.age[i];
    energy_sum += a.energy[i];
    for (std::size_t d = 0; d < kPsiTraits; ++d) {
      const double v = a.psi[i][d];
      psi_sum[d] += v;
      psi_sumsq[d] += v * v;
    }
  }

  if (n > 0) {
    const double count = static_cast<double>(n);
    for (std::size_t d = 0; d < kPsiTraits; ++d) {
      const double mean = psi_sum[d] / count;
      // An infinite or NaN trait leaves a NaN difference; it reads as no spread rather than
      // carrying NaN into the lab. Narrowing before the max gives the same float as after it.
      s.psi_var[d] =
          detail::fmax(static_cast<float>(psi_sumsq[d] / count - mean * mean), 0.0f);
    }
    s.mean_age = static_cast<float>(static_cast<double>(age_sum) / count);
    s.total_energy = static_cast<float>(energy_sum);
  }

  s.gini = n >= 2 ? gini_of(a.energy) : 0.0f;

  // Each layer is summed in index order; the five sums run side by side so that their
  // additions overlap instead of waiting on one another.
  const Grid& g = world.grid;
  std::array<double, kLayerCount> totals{};
  const std::size_t cells = std::min(
      {g.materia.size(), g.psique.size(), g.poder.size(), g.oro.size(), g.degradacion.size()});
  for (std::size_t i = 0; i < cells; ++i) {
    totals[0] += g.materia[i];
    totals[1] += g.psique[i];
    totals[2] += g.poder[i];
    totals[3] += g.oro[i];
    totals[4] += g.degradacion[i];
  }
  for (std::size_t l = 0; l < kLayerCount; ++l) {
    const std::vector<float>& layer = g.layer(l);
    for (std::size_t i = cells; i < layer.size(); ++i)
      totals[l] += layer[i];
    s.layer_totals[l] = static_cast<float>(totals[l]);
  }
  return s;
}

} // namespace velmorin_core
