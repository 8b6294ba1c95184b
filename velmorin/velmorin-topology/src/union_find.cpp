/*
 * Implements the disjoint-set forest: `make` builds singleton roots, `find` compresses paths as it
 * climbs, and `unite` links roots by rank and keeps `components` current.
 */
#include "velmorin_topology/union_find.h"

#include <cstdint>

#include <platform/log/log.h>

namespace velmorin_topology {

UnionFind UnionFind::make(std::size_t n) {
  // parent stores 32-bit indices, so larger counts are refused here.
  if (n > UINT32_MAX)
    platform::log::fatal("velmorin_topology", "UnionFind: more elements than 32-bit indices");
  UnionFind uf;
  uf.parent.resize(n);
  for (std::size_t i = 0; i < n; ++i)
    uf.parent[i] = static_cast<std::uint32_t>(i);
  uf.rank.assign(n, 0);
  uf.components = n;
  return uf;
}

std::uint32_t UnionFind::find(std::uint32_t a) {
  while (parent[a] != a) {
    // Path halving: each step points the element at its grandparent, then moves there.
    parent[a] = parent[parent[a]];
    a = parent[a];
  }
  return a;
}

bool UnionFind::unite(std::size_t a, std::size_t b) {
  // The check comes before the narrowing casts to uint32 below.
  if (a >= parent.size() || b >= parent.size()) {
    platform::log::fatal("velmorin_topology", "UnionFind::unite: index out of range");
  }
  const std::uint32_t ra = find(static_cast<std::uint32_t>(a));
  const std::uint32_t rb = find(static_cast<std::uint32_t>(b));
  if (ra == rb)
    return false;
  if (rank[ra] < rank[rb]) {
    parent[ra] = rb;
  } else if (rank[ra] > rank[rb]) {
    parent[rb] = ra;
  } else {
    // Rank grows only on equal ranks, so it stays within log2(n) and fits a byte.
    parent[rb] = ra;
    ++rank[ra];
  }
  // This runs only for a real merge, so `components` drops once per merge.
  --components;
  return true;
}

} // namespace velmorin_topology
