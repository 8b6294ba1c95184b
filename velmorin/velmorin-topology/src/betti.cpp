#include "velmorin_topology/betti.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "linked.h"
#include "velmorin_topology/union_find.h"

namespace velmorin_topology {
namespace {

// The link graph with closed neighbourhoods (every vertex is its own neighbour) as bit rows.
class LinkGraph {
public:
  LinkGraph(const PointCloud& cloud, float eps)
      : m_n(cloud.len), m_words((cloud.len + 63) / 64), m_bits(m_n * m_words, 0) {
    const float eps_sq = eps * eps;
    for (std::size_t i = 0; i < m_n; ++i) {
      set(i, i);
      for (std::size_t j = i + 1; j < m_n; ++j) {
        if (detail::linked(cloud, i, j, eps_sq)) {
          set(i, j);
          set(j, i);
          ++m_edges;
        }
      }
    }
  }

  [[nodiscard]] bool has(std::size_t v, std::size_t w) const {
    return (row(v)[w / 64] >> (w % 64)) & 1u;
  }
  [[nodiscard]] const std::uint64_t* row(std::size_t v) const {
    return m_bits.data() + v * m_words;
  }
  [[nodiscard]] std::size_t size() const { return m_n; }
  [[nodiscard]] std::size_t words() const { return m_words; }
  [[nodiscard]] std::size_t edge_count() const { return m_edges; }

private:
  void set(std::size_t v, std::size_t w) {
    m_bits[v * m_words + w / 64] |= std::uint64_t{1} << (w % 64);
  }

  std::size_t m_n;
  std::size_t m_words;
  std::vector<std::uint64_t> m_bits;
  std::size_t m_edges = 0;
};

// The vertices left after removing dominated ones until none is left: v is dominated by a
// neighbour w when every neighbour of v is also one of w. Removing such a vertex is a
// deformation retraction of the flag complex (v's link is a cone over w), so the Betti
// numbers stay; near-complete graphs, the costly case of the reduction, shrink to a few
// vertices.
std::vector<std::uint32_t> undominated(const LinkGraph& graph) {
  const std::size_t n = graph.size();
  const std::size_t words = graph.words();
  std::vector<std::uint64_t> alive(words, 0);
  for (std::size_t v = 0; v < n; ++v)
    alive[v / 64] |= std::uint64_t{1} << (v % 64);
  const auto is_alive = [&](std::size_t v) { return (alive[v / 64] >> (v % 64)) & 1u; };
  const auto dominates = [&](std::size_t w, std::size_t v) {
    const std::uint64_t* nv = graph.row(v);
    const std::uint64_t* nw = graph.row(w);
    for (std::size_t k = 0; k < words; ++k) {
      if ((nv[k] & alive[k] & ~nw[k]) != 0)
        return false;
    }
    return true;
  };

  for (bool removed = true; removed;) {
    removed = false;
    for (std::size_t v = 0; v < n; ++v) {
      if (!is_alive(v))
        continue;
      const std::uint64_t* nv = graph.row(v);
      bool dominated = false;
      for (std::size_t k = 0; k < words && !dominated; ++k) {
        for (std::uint64_t bits = nv[k] & alive[k]; bits != 0 && !dominated; bits &= bits - 1) {
          const std::size_t w = k * 64 + static_cast<std::size_t>(std::countr_zero(bits));
          dominated = w != v && dominates(w, v);
        }
      }
      if (dominated) {
        alive[v / 64] &= ~(std::uint64_t{1} << (v % 64));
        removed = true;
      }
    }
  }
  std::vector<std::uint32_t> kept;
  for (std::size_t v = 0; v < n; ++v) {
    if (is_alive(v))
      kept.push_back(static_cast<std::uint32_t>(v));
  }
  return kept;
}

// The edges among the given vertices (renumbered 0, 1, ... in their order) as lists of
// higher-numbered neighbours concatenated in (i, j) order, so an edge's number is its
// position in `neighbour`.
struct Edges {
  std::vector<std::size_t> first;       // one offset per vertex, plus the end
  std::vector<std::uint32_t> neighbour; // ascending within each vertex

  [[nodiscard]] std::size_t count() const { return neighbour.size(); }
};

Edges edges_among(const LinkGraph& graph, const std::vector<std::uint32_t>& vertices) {
  Edges edges;
  edges.first.reserve(vertices.size() + 1);
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    edges.first.push_back(edges.neighbour.size());
    for (std::size_t j = i + 1; j < vertices.size(); ++j) {
      if (graph.has(vertices[i], vertices[j]))
        edges.neighbour.push_back(static_cast<std::uint32_t>(j));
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

  // b0 from the linked pairs in discovery order.
  const LinkGraph graph(cloud, eps);
  UnionFind uf = UnionFind::make(n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      if (graph.has(i, j))
        uf.unite(i, j);
    }
  }
  const std::size_t b0 = uf.components;
  if (graph.edge_count() == 0)
    return {b0, 0};

  // b1 = E - (n - b0) - rank of the triangle boundaries, taken on the smaller complex of
  // the same homotopy type.
  const std::vector<std::uint32_t> vertices = undominated(graph);
  const Edges edges = edges_among(graph, vertices);
  const std::size_t m = vertices.size();
  UnionFind kept = UnionFind::make(m);
  for (std::size_t a = 0; a < m; ++a) {
    for (std::size_t e = edges.first[a]; e < edges.first[a + 1]; ++e)
      kept.unite(a, edges.neighbour[e]);
  }
  // The cycle space has this dimension; once the triangles span it, b1 is 0 and no further
  // triangle can add to the rank.
  const std::size_t cycles = edges.count() - (m - kept.components);
  if (cycles == 0)
    return {b0, 0};
  BoundaryRank boundary(edges.count());

  // Triangles (a, u, w), a < u < w, in order: u and w both in a's list and w in u's list.
  // Edge numbers satisfy (a,u) < (a,w) < (u,w), so (u,w) is the pivot.
  for (std::size_t a = 0; a < m && boundary.rank() < cycles; ++a) {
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
  return {b0, cycles - boundary.rank()};
}

} // namespace velmorin_topology
