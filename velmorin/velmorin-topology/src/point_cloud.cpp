/*
 * Flattens points into `data` row by row, either from a world's agents (optionally subsampled) or
 * from an explicit list that must match `dim`.
 */
#include "velmorin_topology/point_cloud.h"

namespace velmorin_topology {

PointCloud PointCloud::from_world(const velmorin_core::World& world, UsePsi use_psi,
                                  std::size_t max_points) {
  const velmorin_core::Lemmings& agents = world.lemmings;
  const std::size_t n = agents.size();
  const std::size_t stride =
      (max_points == 0 || max_points >= n) ? 1 : (n + max_points - 1) / max_points;
  // A world with no agents never takes the fifth trait, so its psi cloud has dimension 4.
  const bool with_psi5 = agents.psi5_complete() && n > 0;

  PointCloud cloud;
  cloud.dim = use_psi == UsePsi::Yes ? (with_psi5 ? 5 : 4) : 2;
  // This is the number of loop steps 0, stride, 2·stride, ... below n, for example ceil(250 / 3) =
  // 84.
  cloud.len = (n + stride - 1) / stride;
  cloud.data.reserve(cloud.len * cloud.dim);
  for (std::size_t i = 0; i < n; i += stride) {
    if (use_psi == UsePsi::Yes) {
      cloud.data.insert(cloud.data.end(), agents.psi[i].begin(), agents.psi[i].end());
      if (with_psi5)
        cloud.data.push_back(agents.psi5[i]);
    } else {
      cloud.data.push_back(agents.x[i]);
      cloud.data.push_back(agents.y[i]);
    }
  }
  return cloud;
}

std::expected<PointCloud, std::string>
PointCloud::from_points(std::size_t dim, std::span<const std::vector<float>> points) {
  PointCloud cloud;
  cloud.dim = dim;
  // `len` is set before the check. On a wrong length the partly filled cloud is dropped and only
  // the error is returned.
  cloud.len = points.size();
  cloud.data.reserve(dim * points.size());
  for (const std::vector<float>& p : points) {
    if (p.size() != dim)
      return std::unexpected(std::string(kWrongDimension));
    cloud.data.insert(cloud.data.end(), p.begin(), p.end());
  }
  return cloud;
}

} // namespace velmorin_topology
