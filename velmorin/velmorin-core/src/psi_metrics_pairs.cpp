#include "psi_metrics_pairs.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace velmorin_core::detail {

namespace {
// Buckets per axis at most; wider buckets stay correct, only less selective.
constexpr double kMaxBucketsPerAxis = 1024;
// Buckets a little wider than the radius: a pair that passes the single-precision test
// (whose rounding can admit distances a few ulps beyond the radius) is never more than
// one bucket apart.
constexpr double kBucketMargin = 1.0 + 1e-5;
} // namespace

NeighbourPairs::NeighbourPairs(std::span<const float> xs, std::span<const float> ys, float radius)
    : m_xs(xs), m_ys(ys), m_r2(radius * radius) {
  const std::size_t n = xs.size();
  // A squared radius below the normal range loses the precision the margin relies on:
  // squared distances that underflow to 0 pass the test at any number of radii.
  if (!std::isfinite(radius) || !std::isfinite(m_r2) || !(m_r2 >= FLT_MIN) || n == 0)
    return;
  double min_x = xs[0], max_x = xs[0], min_y = ys[0], max_y = ys[0];
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(xs[i]) || !std::isfinite(ys[i]))
      return; // scan every pair instead
    min_x = std::min<double>(min_x, xs[i]);
    max_x = std::max<double>(max_x, xs[i]);
    min_y = std::min<double>(min_y, ys[i]);
    max_y = std::max<double>(max_y, ys[i]);
  }
  double size = static_cast<double>(radius) * kBucketMargin;
  size = std::max(
      {size, (max_x - min_x) / kMaxBucketsPerAxis, (max_y - min_y) / kMaxBucketsPerAxis, 1e-30});
  m_min_x = min_x;
  m_min_y = min_y;
  m_size = size;
  m_cols = static_cast<std::size_t>((max_x - min_x) / size) + 1;
  m_rows = static_cast<std::size_t>((max_y - min_y) / size) + 1;

  m_bucket.resize(n);
  m_start.assign(m_cols * m_rows + 1, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const auto cx = std::min(static_cast<std::size_t>((xs[i] - min_x) / size), m_cols - 1);
    const auto cy = std::min(static_cast<std::size_t>((ys[i] - min_y) / size), m_rows - 1);
    m_bucket[i] = static_cast<std::uint32_t>(cy * m_cols + cx);
    ++m_start[m_bucket[i] + 1];
  }
  for (std::size_t b = 0; b + 1 < m_start.size(); ++b)
    m_start[b + 1] += m_start[b];
  m_items.resize(n);
  std::vector<std::uint32_t> fill(m_start.begin(), m_start.end() - 1);
  for (std::size_t i = 0; i < n; ++i)
    m_items[fill[m_bucket[i]]++] = static_cast<std::uint32_t>(i);
}

void NeighbourPairs::scan_all(std::size_t i, std::vector<std::uint32_t>& out) const {
  const std::size_t n = m_xs.size();
  for (std::size_t j = 0; j < n; ++j) {
    if (j != i && within(i, j))
      out.push_back(static_cast<std::uint32_t>(j));
  }
}

void NeighbourPairs::neighbours_of(std::size_t i, std::vector<std::uint32_t>& out) const {
  out.clear();
  if (m_cols == 0) {
    scan_all(i, out);
    return;
  }
  const std::size_t b = m_bucket[i];
  const std::size_t cx = b % m_cols;
  const std::size_t cy = b / m_cols;
  const std::size_t x0 = cx > 0 ? cx - 1 : 0;
  const std::size_t x1 = std::min(cx + 1, m_cols - 1);
  const std::size_t y0 = cy > 0 ? cy - 1 : 0;
  const std::size_t y1 = std::min(cy + 1, m_rows - 1);
  std::size_t runs = 0;
  for (std::size_t y = y0; y <= y1; ++y) {
    for (std::size_t x = x0; x <= x1; ++x) {
      const std::size_t bucket = y * m_cols + x;
      const std::size_t before = out.size();
      for (std::size_t k = m_start[bucket]; k < m_start[bucket + 1]; ++k) {
        const std::uint32_t j = m_items[k];
        if (j != i && within(i, j))
          out.push_back(j);
      }
      if (out.size() > before)
        ++runs;
    }
  }
  // Each bucket's run is ascending; only runs from several buckets need ordering.
  if (runs > 1)
    std::sort(out.begin(), out.end());
}

} // namespace velmorin_core::detail
