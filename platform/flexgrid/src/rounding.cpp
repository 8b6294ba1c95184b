// Pixel snapping: the absolute position of every edge is rounded, and a box's rounded size
// is the distance between its rounded edges, so neighbours never gap or overlap.

#include <cmath>

#include "storage.h"

namespace platform::flexgrid {

namespace {

float snap(float v) {
  return std::floor(v + 0.5f);
}

// ax, ay: the node's parent's unrounded absolute position; rx, ry: its rounded one.
// Unless forced (an ancestor moved), subtrees without changed boxes keep their rounding.
void round_subtree(detail::Storage& s, std::uint32_t node, float ax, float ay, float rx, float ry,
                   bool force) {
  const detail::NodeData& n = s.nodes[node];
  detail::NodeLayouts& nl = s.layouts[node];
  if (!force && !nl.subtree_changed)
    return;
  const bool force_children = force || nl.changed;
  nl.changed = nl.subtree_changed = false;
  const Layout& u = nl.unrounded;
  const float x = ax + u.location.x;
  const float y = ay + u.location.y;
  const float left = snap(x);
  const float top = snap(y);
  Layout& r = nl.rounded;
  r = u;
  r.location = {left - rx, top - ry};
  r.size = {snap(x + u.size.width) - left, snap(y + u.size.height) - top};
  r.content_size = {snap(x + u.content_size.width) - left, snap(y + u.content_size.height) - top};
  // Margins, padding and borders keep their computed values.
  for (NodeId c : n.children)
    round_subtree(s, c.slot(), x, y, left, top, force_children);
}

void walk(const detail::Storage& s, std::uint32_t node, bool rounded, float px, float py,
          void (*fn)(void*, NodeId, Point<float>, Size<float>), void* context) {
  const detail::NodeLayouts& l = s.layouts[node];
  const Layout& layout = rounded ? l.rounded : l.unrounded;
  const float x = px + layout.location.x;
  const float y = py + layout.location.y;
  fn(context, NodeId::make(node, s.nodes[node].generation), {x, y}, layout.size);
  for (NodeId c : s.nodes[node].children)
    walk(s, c.slot(), rounded, x, y, fn, context);
}

} // namespace

bool Tree::walk_absolute(NodeId root, bool rounded, WalkFn fn, void* context) const {
  if (!contains(root))
    return false;
  walk(*m_storage, root.slot(), rounded, 0, 0, fn, context);
  return true;
}

std::expected<void, TreeError> Tree::round_layout(NodeId root) {
  if (!contains(root)) {
    return std::unexpected(
        TreeError{TreeError::Kind::UnknownNode, "layout root is not in the tree"});
  }
  detail::Storage& s = *m_storage;
  if (s.rounded_epoch == s.epoch && s.rounded_root == root.value)
    return {};
  // The root is rounded against the origin; a root rounded last time against another
  // origin, or a new root, is redone whole.
  round_subtree(s, root.slot(), 0, 0, 0, 0, s.rounded_root != root.value);
  s.rounded_epoch = s.epoch;
  s.rounded_root = root.value;
  return {};
}

} // namespace platform::flexgrid
