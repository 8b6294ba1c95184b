// Pixel snapping: the absolute position of every edge is rounded, and a box's rounded size
// is the distance between its rounded edges, so neighbours never gap or overlap.

#include <cmath>

#include "storage.h"

namespace platform::flexgrid {

namespace {

float snap(float v) { return std::floor(v + 0.5f); }

// ax, ay: the node's parent's unrounded absolute position; rx, ry: its rounded one.
void round_subtree(detail::Storage& s, std::uint32_t node, float ax, float ay, float rx, float ry) {
  const detail::NodeData& n = s.nodes[node];
  const Layout& u = s.layouts[node].unrounded;
  const float x = ax + u.location.x;
  const float y = ay + u.location.y;
  const float left = snap(x);
  const float top = snap(y);
  Layout& r = s.layouts[node].rounded;
  r = u;
  r.location = {left - rx, top - ry};
  r.size = {snap(x + u.size.width) - left, snap(y + u.size.height) - top};
  r.content_size = {snap(x + u.content_size.width) - left, snap(y + u.content_size.height) - top};
  r.border = {snap(x + u.border.left) - left, snap(x + u.size.width) - snap(x + u.size.width - u.border.right),
              snap(y + u.border.top) - top, snap(y + u.size.height) - snap(y + u.size.height - u.border.bottom)};
  r.padding = {snap(u.padding.left), snap(u.padding.right), snap(u.padding.top), snap(u.padding.bottom)};
  r.margin = {snap(u.margin.left), snap(u.margin.right), snap(u.margin.top), snap(u.margin.bottom)};
  for (NodeId c : n.children) round_subtree(s, c.slot(), x, y, left, top);
}

}  // namespace

std::expected<void, TreeError> Tree::round_layout(NodeId root) {
  if (!contains(root)) {
    return std::unexpected(TreeError{TreeError::Kind::UnknownNode, "layout root is not in the tree"});
  }
  detail::Storage& s = *m_storage;
  if (s.rounded_epoch == s.epoch && s.rounded_root == root.value) return {};
  round_subtree(s, root.slot(), 0, 0, 0, 0);
  s.rounded_epoch = s.epoch;
  s.rounded_root = root.value;
  return {};
}

}  // namespace platform::flexgrid
