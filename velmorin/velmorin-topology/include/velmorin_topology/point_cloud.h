#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "velmorin_core/world.h"

namespace velmorin_topology {

// Which coordinates of an agent become its point.
enum class UsePsi : bool {
  No = false, // the position (x, y)
  Yes = true, // the four psi traits, plus the fifth when every agent carries one
};

// Points of equal dimension, stored one after another.
struct PointCloud {
  std::vector<float> data; // len * dim coordinates
  std::size_t dim = 0;     // coordinates per point
  std::size_t len = 0;     // number of points

  // The agents of a world as points. When `max_points` is non-zero and below the
  // population, every stride-th agent is taken with stride = ceil(n / max_points), so the
  // cloud may hold well under `max_points` points (250 agents, 120 -> stride 3, 84 points).
  [[nodiscard]] static PointCloud from_world(const velmorin_core::World& world, UsePsi use_psi,
                                             std::size_t max_points);

  // The given points in order; every point must have exactly `dim` coordinates.
  [[nodiscard]] static std::expected<PointCloud, std::string>
  from_points(std::size_t dim, std::span<const std::vector<float>> points);

  // Coordinates of point i.
  [[nodiscard]] std::span<const float> point(std::size_t i) const {
    return std::span<const float>(data).subspan(i * dim, dim);
  }

  bool operator==(const PointCloud&) const = default;
};

// Error text of `from_points` for a point of the wrong length.
inline constexpr const char* kWrongDimension = "punto con dimensión incorrecta";

} // namespace velmorin_topology
