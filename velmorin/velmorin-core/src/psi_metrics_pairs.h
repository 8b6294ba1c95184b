#pragma once

// Neighbour pairs for Moran's I: every j != i whose squared distance from i, computed in
// single precision as (x_j - x_i)^2 + (y_j - y_i)^2, is at most radius^2. The result equals
// a scan of all pairs, j ascending for each i, so sums taken over it add the same terms in
// the same order; a bucket grid only narrows the candidates.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velmorin_core::detail {

class NeighbourPairs {
public:
  NeighbourPairs(std::span<const float> xs, std::span<const float> ys, float radius);

  // The neighbours of i in ascending order, into `out` (cleared first).
  void neighbours_of(std::size_t i, std::vector<std::uint32_t>& out) const;

private:
  [[nodiscard]] bool within(std::size_t i, std::size_t j) const {
    const float dx = m_xs[j] - m_xs[i];
    const float dy = m_ys[j] - m_ys[i];
    return dx * dx + dy * dy <= m_r2;
  }
  void scan_all(std::size_t i, std::vector<std::uint32_t>& out) const;

  std::span<const float> m_xs;
  std::span<const float> m_ys;
  float m_r2 = 0;
  // Bucket grid; unused (m_cols == 0) when a position or the radius is not finite, or
  // the squared radius is subnormal.
  double m_min_x = 0;
  double m_min_y = 0;
  double m_size = 0;
  std::size_t m_cols = 0;
  std::size_t m_rows = 0;
  std::vector<std::uint32_t> m_start;  // bucket b holds m_items[m_start[b] .. m_start[b + 1])
  std::vector<std::uint32_t> m_items;  // agent indices, ascending within each bucket
  std::vector<std::uint32_t> m_bucket; // bucket of each agent
};

} // namespace velmorin_core::detail
