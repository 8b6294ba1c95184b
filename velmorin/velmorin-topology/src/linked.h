#pragma once

#include <cstddef>

#include "velmorin_topology/point_cloud.h"

namespace velmorin_topology::detail {

// Squared distance of points i and j, summed in f32 from the first coordinate on.
inline float squared_distance(const PointCloud& cloud, std::size_t i, std::size_t j) {
  const float* a = cloud.data.data() + i * cloud.dim;
  const float* b = cloud.data.data() + j * cloud.dim;
  float sum = 0.0f;
  for (std::size_t k = 0; k < cloud.dim; ++k) {
    const float d = a[k] - b[k];
    sum += d * d;
  }
  return sum;
}

// Closed ball: a pair exactly eps apart is linked; a NaN on either side links nothing.
inline bool linked(const PointCloud& cloud, std::size_t i, std::size_t j, float eps_sq) {
  return squared_distance(cloud, i, j) <= eps_sq;
}

} // namespace velmorin_topology::detail
