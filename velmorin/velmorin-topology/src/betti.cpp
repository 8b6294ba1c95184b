#include "velmorin_topology/betti.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "linked.h"
#include "velmorin_topology/union_find.h"

namespace velmorin_topology {
namespace {

// The linked pairs (i < j) as adjacency lists of higher-numbered neighbours, concatenated in
// discovery order, so an edge's number is its position in `neighbour`.
struct Edges {
  std::vector<std::size_t> first;       // n + 1 offsets into `neighbour`
  std::vector<std::uint32_t> neighbour; // ascending within each vertex

  [[nodiscard]] std::size_t count() const { return neighbour.size(); }
};

Edges collect_edges(const PointCloud& cloud, float eps) {
  const float eps_sq = eps * eps;
  Edges edges;
  edges.first.reserve(cloud.len + 1);
  for (std::size_t i = 0; i < cloud.len; ++i) {
    edges.first.push_back(edges.neighbour.size());
    for (std::size_t j = i + 1; j < cloud.len; ++j) {
      if (detail::linked(cloud, i, j, eps_sq)) {
        edges.neighbour.push_back(static_cast<std::uint32_t>(j));
      }
    }
  }
  edges.first.push_back(edges.neighbour.size());
  return edges;
}

// Column reduction of triangle boundaries over GF(2). Each column is a bit set over the
// edges; its pivot is its highest set bit. Reduced columns are kept only up to their pivot
// word, since every bit above the pivot is clear.
class BoundaryRank {
public:
  explicit BoundaryRank(std::size_t edge_count)
      : m_pivot_column(edge_count, kNone), m_work((edge_count + 63) / 64, 0) {}

  // Adds the boundary {e0, e1, e2} (e2 the largest) and reduces it against the stored ones.
  void add_triangle(std::size_t e0, std::size_t e1, std::size_t e2) {
    set(e0);
    set(e1);
    set(e2);
    std::size_t top = e2;
    for (;;) {
      const std::size_t stored = m_pivot_column[top];
      const std::size_t words = top / 64 + 1;
      if (stored == kNone) {
        m_pivot_column[top] = m_columns.size();
        m_columns.push_back(m_arena.size());
        m_arena.insert(m_arena.end(), m_work.begin(), m_work.begin() + words);
        std::fill(m_work.begin(), m_work.begin() + words, 0);
        ++m_rank;
        return;
      }
      const std::uint64_t* column = m_arena.data() + m_columns[stored];
      for (std::size_t w = 0; w < words; ++w)
        m_work[w] ^= column[w];
      std::size_t w = words;
      while (w > 0 && m_work[w - 1] == 0)
        --w;
      if (w == 0)
        return; // reduced to nothing: the boundary was already spanned
      top = (w - 1) * 64 + 63 - static_cast<std::size_t>(std::countl_zero(m_work[w - 1]));
    }
  }

  [[nodiscard]] std::size_t rank() const { return m_rank; }

private:
  static constexpr std::size_t kNone = SIZE_MAX;

  void set(std::size_t bit) { m_work[bit / 64] |= std::uint64_t{1} << (bit % 64); }

  std::vector<std::size_t> m_pivot_column; // stored column per pivot edge, or kNone
  std::vector<std::size_t> m_columns;      // offset of each stored column in the arena
  std::vector<std::uint64_t> m_arena;
  std::vector<std::uint64_t> m_work; // the column being reduced
  std::size_t m_rank = 0;
};

} // namespace

Betti betti_at(const PointCloud& cloud, float eps) {
  const std::size_t n = cloud.len;
  if (n == 0)
    return {0, 0};
  if (eps <= 0.0f)
    return {n, 0};

  const Edges edges = collect_edges(cloud, eps);
  UnionFind uf = UnionFind::make(n);
  for (std::size_t a = 0; a < n; ++a) {
    for (std::size_t e = edges.first[a]; e < edges.first[a + 1]; ++e)
      uf.unite(a, edges.neighbour[e]);
  }
  const std::size_t b0 = uf.components;
  const std::size_t edge_count = edges.count();
  if (edge_count == 0)
    return {b0, 0};

  // The cycle space has this dimension; once the triangles span it, b1 is 0 and the
  // remaining triangles cannot add to the rank.
  const std::size_t cycles = edge_count - (n - b0);
  BoundaryRank boundary(edge_count);

  // Triangles (a, u, w), a < u < w, in order: u and w both in a's list and w in u's list.
  // Edge numbers satisfy (a,u) < (a,w) < (u,w), so (u,w) is the pivot.
  for (std::size_t a = 0; a < n && boundary.rank() < cycles; ++a) {
    const std::size_t a_end = edges.first[a + 1];
    for (std::size_t au = edges.first[a]; au < a_end && boundary.rank() < cycles; ++au) {
      const std::uint32_t u = edges.neighbour[au];
      std::size_t aw = au + 1;
      std::size_t uw = edges.first[u];
      const std::size_t u_end = edges.first[u + 1];
      while (aw < a_end && uw < u_end) {
        const std::uint32_t wa = edges.neighbour[aw];
        const std::uint32_t wu = edges.neighbour[uw];
        if (wa < wu) {
          ++aw;
        } else if (wu < wa) {
          ++uw;
        } else {
          boundary.add_triangle(au, aw, uw);
          if (boundary.rank() == cycles)
            break;
          ++aw;
          ++uw;
        }
      }
    }
  }
  const std::size_t rank = boundary.rank();
  return {b0, cycles > rank ? cycles - rank : 0};
}

} // namespace velmorin_topology
