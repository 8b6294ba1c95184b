#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "velmorin_core/lemmings.h"
#include "velmorin_core/params.h"
#include "velmorin_core/world.h"

namespace velmorin_core {

// How the psi traits are spread over the agents and over the map. Pure measurement.
struct PsiMetrics {
  // Point-biserial correlation of trait d (row) with doing action a (column, action order).
  std::array<std::array<float, kActionCount>, kPsiTraits> corr{};
  std::array<float, kPsiTraits> polar{}; // Esteban-Ray polarisation per trait
  std::array<float, kPsiTraits> moran{}; // Moran's I per trait within the radius
  float polar5 = 0;                      // of the fifth trait; 0 unless every agent has one
  float moran5 = 0;

  // All zero for fewer than 2 agents. `moran_radius` is in cells.
  [[nodiscard]] static PsiMetrics from_lemmings(const Lemmings& lemmings, float moran_radius);
  // from_lemmings of the world's agents with radius 6.
  [[nodiscard]] static PsiMetrics from_world(const World& world);
  [[nodiscard]] static PsiMetrics from_world_with_moran_radius(const World& world, float radius);

  bool operator==(const PsiMetrics&) const = default;
};

// Esteban-Ray polarisation (alpha 1, scale 1) of the values over eight equal bins between
// their minimum and maximum; 0 for fewer than 2 values or a range below 1e-9.
[[nodiscard]] float polarization_esteban_ray(std::span<const float> values);

// Moran's I of the values over all ordered pairs of agents within `radius` of each other
// (agents at the same position are neighbours); 0 when nothing is defined: fewer than 2
// values, no positive radius, no spread of values, or no pair within reach. The terms are
// summed over i, then j, ascending; candidates come from a bucket grid, so the cost grows
// with the number of neighbours rather than with n * (n - 1).
[[nodiscard]] float morans_i_for(std::span<const float> values, std::span<const float> xs,
                                 std::span<const float> ys, float radius);

// Three psi clusters (the tribes) found by k-means.
struct PsiKMeans {
  std::vector<std::uint8_t> labels; // cluster 0..2 per agent, agent order
  std::array<std::array<float, kPsiTraits>, 3> centroids{};
  std::array<std::uint32_t, 3> counts{}; // members under `labels`
  float inertia = 0;            // sum of squared distances to the centroids, last assignment
  std::uint32_t iterations = 0; // assignment passes done, 1..20

  bool operator==(const PsiKMeans&) const = default;
};

// k-means with k = 3 from the round-robin start (agent j in cluster j mod 3), at most 20
// passes, ties to the lower cluster. None for fewer than 3 agents.
[[nodiscard]] std::optional<PsiKMeans> kmeans_psi(const World& world);

} // namespace velmorin_core
