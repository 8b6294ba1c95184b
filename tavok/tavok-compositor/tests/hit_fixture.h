#pragma once
// Mounted lists with rectangles given by hand, for the tests of hit testing and animations:
// a tree of nodes is flattened into pre-order with its subtree ends, and each node with a
// rectangle gets it in the layout.

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "tavok_compositor/mounted.h"

namespace tavok_compositor::fixtures {

struct Node {
  std::optional<Rect> rect;
  std::function<void(MountedNode&)> set; // fields beyond the rectangle
  std::vector<Node> kids;
};

struct Frame {
  std::vector<MountedNode> nodes;
  ComputedLayout layout;

  Frame() = default;
  explicit Frame(const std::vector<Node>& roots) {
    for (const Node& n : roots)
      add(n);
  }

private:
  void add(const Node& n) {
    const std::size_t at = nodes.size();
    MountedNode m;
    m.node_id = NodeId::make(static_cast<std::uint32_t>(at), 1);
    if (n.rect)
      layout.insert(m.node_id, *n.rect);
    if (n.set)
      n.set(m);
    nodes.push_back(std::move(m));
    for (const Node& k : n.kids)
      add(k);
    nodes[at].subtree_end = nodes.size();
  }
};

template <class Signature, class F> SharedFn<Signature> fn(F f) {
  return std::make_shared<const std::function<Signature>>(std::move(f));
}

} // namespace tavok_compositor::fixtures
