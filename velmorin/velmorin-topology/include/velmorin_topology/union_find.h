#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmorin_topology {

// Disjoint sets over the elements 0 .. n-1, union by rank with path halving.
struct UnionFind {
  std::vector<std::uint32_t> parent; // the element itself at a root
  std::vector<std::uint8_t> rank;    // upper bound of the tree height below a root
  std::size_t components = 0;        // number of disjoint sets

  // n singleton sets. Aborts when n does not fit the 32-bit indices.
  [[nodiscard]] static UnionFind make(std::size_t n);

  // Root of a's set; halves the path on the way (each visited element skips to its
  // grandparent).
  [[nodiscard]] std::uint32_t find(std::uint32_t a);

  // Joins the sets of a and b; true when they were apart. The lower-ranked root goes under
  // the other; on equal ranks b's root goes under a's, whose rank grows. Aborts when an
  // index is out of range. (`union` itself is a C++ keyword.)
  bool unite(std::size_t a, std::size_t b);
};

} // namespace velmorin_topology
