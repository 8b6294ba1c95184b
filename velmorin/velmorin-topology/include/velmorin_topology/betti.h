#pragma once

#include <cstddef>

#include "velmorin_topology/point_cloud.h"

namespace velmorin_topology {

// Betti numbers of a Vietoris-Rips complex.
struct Betti {
  std::size_t b0 = 0; // connected groups
  std::size_t b1 = 0; // independent loops not filled by triangles

  bool operator==(const Betti&) const = default;
};

// (b0, b1) of the complex of points, edges and filled triangles at scale `eps`. Two points
// are linked when their squared distance, summed in f32, is at most eps^2. No points gives
// (0, 0); eps <= 0 gives (len, 0); a NaN eps links nothing. The cost grows with the cube of
// the point count: callers bound the cloud.
[[nodiscard]] Betti betti_at(const PointCloud& cloud, float eps);

} // namespace velmorin_topology
