/*
 * Matches two key sequences in order by stripping their common head and tail, then running a
 * greedy diagonal search on the middle bounded by `max_edits`. It snapshots the furthest-reach
 * array before each step and walks the snapshots back to fill partners and marks.
 */
#include "key_matching.h"

#include <algorithm>

namespace tavok_raster::detail {

bool match_keys(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b,
                std::size_t max_edits, Unmatched& out) {
  out.before.assign(a.size(), 0);
  out.after.assign(b.size(), 0);
  out.partner.assign(b.size(), -1);
  std::size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head])
    ++head;
  std::size_t tail = 0;
  // The tail is bounded by what the head left, so the two never overlap: [1,2,3] against [1,3]
  // gives head 1 and tail 1.
  while (tail < a.size() - head && tail < b.size() - head &&
         a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
    ++tail;
  for (std::size_t i = 0; i < head; ++i)
    out.partner[i] = std::int32_t(i);
  for (std::size_t t = 0; t < tail; ++t)
    out.partner[b.size() - 1 - t] = std::int32_t(a.size() - 1 - t);
  const auto n = static_cast<std::ptrdiff_t>(a.size() - head - tail);
  const auto m = static_cast<std::ptrdiff_t>(b.size() - head - tail);
  // With one middle empty, every element of the other is unmatched; in the example, one removal.
  if (n == 0 || m == 0) {
    std::fill_n(out.before.begin() + std::ptrdiff_t(head), n, 1);
    std::fill_n(out.after.begin() + std::ptrdiff_t(head), m, 1);
    return std::size_t(n + m) <= max_edits;
  }
  const auto A = a.subspan(head, std::size_t(n));
  const auto B = b.subspan(head, std::size_t(m));

  // v[k + max_d]: the furthest x reached on diagonal k = x - y. trace[d] holds v as it stood
  // before step d, for the walk back.
  const auto max_d = static_cast<std::ptrdiff_t>(std::min<std::size_t>(max_edits, n + m));
  const std::ptrdiff_t width = 2 * max_d + 1;
  // Two extra slots, offset by `max_d + 1`, keep reads at k ± 1 in bounds when k is ±d.
  std::vector<std::ptrdiff_t> v(std::size_t(width + 2), 0);
  std::vector<std::vector<std::ptrdiff_t>> trace;
  auto at = [&](std::vector<std::ptrdiff_t>& vec, std::ptrdiff_t k) -> std::ptrdiff_t& {
    return vec[std::size_t(k + max_d + 1)];
  };
  std::ptrdiff_t found = -1;
  for (std::ptrdiff_t d = 0; d <= max_d && found < 0; ++d) {
    trace.push_back(v);
    for (std::ptrdiff_t k = -d; k <= d; k += 2) {
      // Either step down from diagonal k+1, which inserts from `after` with x unchanged, or right
      // from k−1, which removes from `before` by advancing x.
      std::ptrdiff_t x =
          (k == -d || (k != d && at(v, k - 1) < at(v, k + 1))) ? at(v, k + 1) : at(v, k - 1) + 1;
      std::ptrdiff_t y = x - k;
      while (x < n && y < m && A[std::size_t(x)] == B[std::size_t(y)]) {
        ++x;
        ++y;
      }
      at(v, k) = x;
      if (x >= n && y >= m) {
        found = d;
        break;
      }
    }
  }
  // No path was found within `max_d` steps, so more than `max_edits` edits are needed.
  if (found < 0)
    return false;

  // Back from (n, m): every step that is not on a diagonal leaves one element unmatched.
  std::ptrdiff_t x = n, y = m;
  for (std::ptrdiff_t d = found; d > 0; --d) {
    // The snapshot for step d holds the reaches after step d−1, which are this step's
    // predecessors.
    auto& prev = trace[std::size_t(d)];
    const std::ptrdiff_t k = x - y;
    const bool down = k == -d || (k != d && at(prev, k - 1) < at(prev, k + 1));
    const std::ptrdiff_t pk = down ? k + 1 : k - 1;
    const std::ptrdiff_t px = at(prev, pk), py = px - pk;
    while (x > px && y > py) {
      --x;
      --y;
      out.partner[head + std::size_t(y)] = std::int32_t(head + std::size_t(x));
    }
    if (down)
      out.after[head + std::size_t(py)] = 1; // y moved: an element of `after` was inserted
    else
      out.before[head + std::size_t(px)] = 1;
    x = px;
    y = py;
  }
  // The leftover run back to the origin is the diagonal found at step 0.
  while (x > 0 && y > 0) {
    --x;
    --y;
    out.partner[head + std::size_t(y)] = std::int32_t(head + std::size_t(x));
  }
  return true;
}

} // namespace tavok_raster::detail
