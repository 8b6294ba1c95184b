#pragma once

#include <cstddef>
#include <vector>

#include "velmorin_topology/point_cloud.h"

// Single-linkage measures under the same distance rule as `betti_at`.
namespace velmorin_topology {

// Linked groups at scale eps: 0 without points, `len` when eps <= 0.
[[nodiscard]] std::size_t num_components_at(const PointCloud& cloud, float eps);

// Size of the largest linked group over `len`; 0 without points.
[[nodiscard]] float largest_component_fraction(const PointCloud& cloud, float eps);

// Distances at which groups merge under single linkage, ascending: the edge lengths of a
// minimum spanning tree (pairs by squared distance in total order, then i, then j).
[[nodiscard]] std::vector<float> merge_scales(const PointCloud& cloud);

// Groups left when single linkage stops just below its largest gap between merge scales
// (the first of equal gaps); `len` for fewer than two points.
[[nodiscard]] std::size_t suggested_clusters(const PointCloud& cloud);

} // namespace velmorin_topology
