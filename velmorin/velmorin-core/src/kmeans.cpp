/*
 * Splits the lemmings into three clusters by their psi traits using Lloyd's k-means. Labels start
 * round-robin (i % 3) and the centroids start as the means of those groups. Each pass relabels
 * every lemming to its nearest centroid, sums the squared distances as inertia, and then
 * recomputes the means. The loop stops when inertia changes by less than the tolerance, or after
 * twenty passes. The result holds the labels, centroids, per-cluster counts, final inertia and
 * pass count.
 */
#include <cmath>
#include <limits>

#include "velmorin_core/detail/float_ops.h"
#include "velmorin_core/psi_metrics.h"

namespace velmorin_core {

namespace {

constexpr std::size_t kClusters = 3;
constexpr std::uint32_t kMaxPasses = 20;
// The single-precision 1e-4, widened: the stop test compares doubles.
constexpr double kTolerance = static_cast<double>(1e-4f);

using Centroids = std::array<std::array<float, kPsiTraits>, kClusters>;

// The mean psi of each cluster's members; a cluster without members keeps `previous`.
Centroids means_of(const Lemmings& a, const std::vector<std::uint8_t>& labels,
                   const Centroids& previous) {
  std::array<std::array<double, kPsiTraits>, kClusters> sums{};
  std::array<std::uint64_t, kClusters> counts{};
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const std::uint8_t c = labels[i];
    // Labels are only ever 0, 1 or 2, as written by kmeans_psi, so indexing counts and sums cannot
    // go past the three clusters.
    ++counts[c];
    for (std::size_t t = 0; t < kPsiTraits; ++t)
      sums[c][t] += a.psi[i][t];
  }
  Centroids out = previous;
  for (std::size_t c = 0; c < kClusters; ++c) {
    if (counts[c] == 0)
      continue;
    for (std::size_t t = 0; t < kPsiTraits; ++t) {
      out[c][t] = static_cast<float>(sums[c][t] / static_cast<double>(counts[c]));
    }
  }
  return out;
}

float distance2(const Psi& psi, const std::array<float, kPsiTraits>& centroid) {
  const float d0 = psi[0] - centroid[0];
  const float d1 = psi[1] - centroid[1];
  const float d2 = psi[2] - centroid[2];
  const float d3 = psi[3] - centroid[3];
  // The order of the additions is fixed; reordering them can change the float rounding and so the
  // labels and inertia.
  return ((d1 * d1 + d0 * d0) + d2 * d2) + d3 * d3;
}

} // namespace

std::optional<PsiKMeans> kmeans_psi(const World& world) {
  const Lemmings& a = world.lemmings;
  const std::size_t n = a.size();
  // With fewer than three lemmings the three clusters cannot all have members, so no result is
  // given.
  if (n < kClusters)
    return std::nullopt;

  PsiKMeans result;
  result.labels.resize(n);
  for (std::size_t i = 0; i < n; ++i)
    result.labels[i] = static_cast<std::uint8_t>(i % kClusters);
  // The empty Centroids{} is never kept: with n ≥ 3, the round-robin labels give every cluster at
  // least one member.
  Centroids centroids = means_of(a, result.labels, Centroids{});

  double prev = std::numeric_limits<double>::infinity();
  double inertia = 0;
  std::uint32_t passes = 0;
  while (true) {
    ++passes;
    inertia = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const float dist0 =
          detail::fmin(distance2(a.psi[i], centroids[0]), std::numeric_limits<float>::max());
      const float dist1 = distance2(a.psi[i], centroids[1]);
      const float dist2 = distance2(a.psi[i], centroids[2]);
      const float best01 = detail::fmin(dist0, dist1);
      std::uint8_t label = 0;
      // Ties go to the lower index. Cluster 2 wins only when it is strictly nearer than both
      // others, and cluster 1 only when it is strictly nearer than cluster 0.
      if (best01 > dist2)
        label = 2;
      else if (dist0 > dist1)
        label = 1;
      result.labels[i] = label;
      inertia += detail::fmin(best01, dist2);
    }
    // On the first pass prev is infinite, so this test fails and the loop always runs at least two
    // passes.
    if (std::fabs(prev - inertia) < kTolerance)
      break;
    // The centroids are updated after the convergence test. On convergence they are the ones the
    // final labels were measured against; at the pass limit they are the means of the final
    // labels.
    centroids = means_of(a, result.labels, centroids);
    if (passes == kMaxPasses)
      break;
    prev = inertia;
  }

  result.centroids = centroids;
  for (const std::uint8_t label : result.labels)
    ++result.counts[label];
  result.inertia = static_cast<float>(inertia);
  result.iterations = passes;
  return result;
}

} // namespace velmorin_core
