#pragma once
// The balanced tree under a rope: an AVL tree whose every node holds one non-empty chunk, with
// join and split as the primitives of every structural change.

#include "platform/rope/rope.h"

#include <memory>
#include <string>
#include <utility>

namespace platform::rope {

struct Node {
  std::string chunk;
  Summary own; // of `chunk` alone
  Summary sum; // of the whole subtree, in order
  std::unique_ptr<Node> left;
  std::unique_ptr<Node> right;
  int height = 1;
};

namespace detail {

using Tree = std::unique_ptr<Node>;

[[nodiscard]] inline int height_of(const Tree& t) {
  return t ? t->height : 0;
}
[[nodiscard]] inline const Summary& sum_of(const Tree& t) {
  static const Summary empty;
  return t ? t->sum : empty;
}

// Recomputes a node's height and subtree summary from its children.
void update(Node& n);
[[nodiscard]] Tree make_leaf(std::string chunk);
[[nodiscard]] Tree clone(const Tree& t);

// Every node of L before m before every node of R; m has no children.
[[nodiscard]] Tree join(Tree left, Tree middle, Tree right);
[[nodiscard]] Tree join2(Tree left, Tree right);
// Characters [0, c) and [c, end); a chunk cut at c becomes two nodes.
[[nodiscard]] std::pair<Tree, Tree> split(Tree t, std::size_t c);
// A balanced tree of the text cut into chunks of about kTargetChunk bytes (valid UTF-8).
[[nodiscard]] Tree build(std::string_view text);

} // namespace detail
} // namespace platform::rope
