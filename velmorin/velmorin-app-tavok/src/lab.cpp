/*
 * Builds one lab sample from the world, its psi metrics and its stats, adding k-means tribe counts
 * and the Betti numbers of a psi point cloud, then pushes it into the history.
 */
#include "velmorin_app_tavok/lab.h"

#include "velmorin_topology/betti.h"
#include "velmorin_topology/point_cloud.h"

namespace velmorin_app_tavok::lab {

namespace {
constexpr std::size_t kCloudPoints = 120;
constexpr float kBettiScale = 0.35f;
} // namespace

void LabHistory::sample(const velmorin_core::World& world, const velmorin_core::PsiMetrics& psi,
                        const velmorin_core::WorldStats& stats) {
  LabSample s;
  // When kmeans_psi gives nothing, the sample keeps its default tribe counts.
  if (auto km = velmorin_core::kmeans_psi(world))
    s.tribes = km->counts;
  const auto cloud = velmorin_topology::PointCloud::from_world(
      world, velmorin_topology::UsePsi::Yes, kCloudPoints);
  const auto betti = velmorin_topology::betti_at(cloud, kBettiScale);
  s.polar = psi.polar;
  s.moran = psi.moran;
  s.n = static_cast<std::uint32_t>(stats.population);
  s.b0 = static_cast<std::uint32_t>(betti.b0);
  s.b1 = static_cast<std::uint32_t>(betti.b1);
  push(s);
}

} // namespace velmorin_app_tavok::lab
