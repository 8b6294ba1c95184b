/*
 * Answers single-linkage questions with a union-find forest, using the same pair test from
 * linked.h as betti_at, so the results agree with its b0. num_components_at and
 * largest_component_fraction unite every pair within eps through link_all. merge_scales sorts all
 * pairs by squared distance and keeps each pair that joins two sets, Kruskal style.
 * suggested_clusters then cuts that sequence at its widest gap.
 */
#include "velmorin_topology/linkage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "linked.h"
#include "velmorin_topology/union_find.h"

namespace velmorin_topology {
namespace {

// Every linked pair (i < j, i outer) united in a fresh set forest.
UnionFind link_all(const PointCloud& cloud, float eps) {
  UnionFind uf = UnionFind::make(cloud.len);
  const float eps_sq = eps * eps;
  for (std::size_t i = 0; i < cloud.len; ++i) {
    for (std::size_t j = i + 1; j < cloud.len; ++j) {
      if (detail::linked(cloud, i, j, eps_sq))
        uf.unite(i, j);
    }
  }
  return uf;
}

// A key whose signed order is the IEEE total order of the float (-NaN < -inf < ... < -0 <
// +0 < ... < inf < +NaN).
std::int32_t total_order_key(float v) {
  const auto bits = std::bit_cast<std::int32_t>(v);
  // For a non-negative float the sign shift gives 0 and the bits stay as they are. For a negative
  // one the arithmetic shift gives all ones, and after the unsigned shift 0x7FFFFFFF flips every
  // bit but the sign, so larger magnitudes sort lower. For example, -0.0 (0x80000000) becomes -1,
  // just below +0's key of 0.
  return bits ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 31) >> 1);
}

struct Pair {
  // Sorting on this integer orders NaN squared distances after infinity.
  std::int32_t key; // total-order key of the squared distance
  float dist_sq;
  std::uint32_t i;
  std::uint32_t j;
};

} // namespace

std::size_t num_components_at(const PointCloud& cloud, float eps) {
  if (cloud.len == 0)
    return 0;
  if (eps <= 0.0f)
    return cloud.len;
  return link_all(cloud, eps).components;
}

float largest_component_fraction(const PointCloud& cloud, float eps) {
  if (cloud.len == 0)
    return 0.0f;
  // A NaN eps fails `eps > 0`, so it gives singletons as well: each point is alone and the
  // fraction is 1/len.
  UnionFind uf = eps > 0.0f ? link_all(cloud, eps) : UnionFind::make(cloud.len);
  std::vector<std::size_t> members(cloud.len, 0);
  std::size_t largest = 0;
  for (std::size_t i = 0; i < cloud.len; ++i) {
    // This counts the members under each root. On {0, 1, 2, 10, 11, 30} at eps 1 the largest group
    // has 3 of 6 points, giving 0.5.
    largest = std::max(largest, ++members[uf.find(static_cast<std::uint32_t>(i))]);
  }
  return static_cast<float>(largest) / static_cast<float>(cloud.len);
}

std::vector<float> merge_scales(const PointCloud& cloud) {
  std::vector<float> scales;
  if (cloud.len < 2)
    return scales;

  std::vector<Pair> pairs;
  pairs.reserve(cloud.len * (cloud.len - 1) / 2);
  for (std::size_t i = 0; i < cloud.len; ++i) {
    for (std::size_t j = i + 1; j < cloud.len; ++j) {
      const float d = detail::squared_distance(cloud, i, j);
      pairs.push_back(
          {total_order_key(d), d, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j)});
    }
  }
  // Ties on distance fall back to (i, j), so equal lengths always pick the same tree.
  std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
    if (a.key != b.key)
      return a.key < b.key;
    if (a.i != b.i)
      return a.i < b.i;
    return a.j < b.j;
  });

  UnionFind uf = UnionFind::make(cloud.len);
  scales.reserve(cloud.len - 1);
  for (const Pair& p : pairs) {
    // A pair counts only when it joins two separate groups. Once len - 1 merges have happened,
    // everything is one group and the remaining pairs are skipped.
    if (uf.unite(p.i, p.j)) {
      scales.push_back(std::sqrt(p.dist_sq));
      if (scales.size() == cloud.len - 1)
        break;
    }
  }
  return scales;
}

std::size_t suggested_clusters(const PointCloud& cloud) {
  if (cloud.len < 2)
    return cloud.len;
  const std::vector<float> s = merge_scales(cloud);
  const std::size_t m = s.size();
  // k is the index of the merge after which the widest gap opens. Stopping just below s[k + 1]
  // keeps merges 0..k, so k + 1 groups have joined.
  std::size_t k = m == 0 ? 0 : m - 1;
  // Starting at -infinity lets the first gap win even when it is zero. The strict `>` keeps the
  // first of equal gaps, and a NaN gap never wins.
  float best_gap = -std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i + 1 < m; ++i) {
    const float gap = s[i + 1] - s[i];
    if (gap > best_gap) {
      best_gap = gap;
      k = i;
    }
  }
  // For merges 1, 1, 2 ({0, 1, 3, 4}) the gaps are 0 and 1, so k = 1 and the result is 4 - 2 = 2
  // groups.
  return cloud.len != k + 1 ? cloud.len - k - 1 : 1;
}

} // namespace velmorin_topology
