// Dispatch of one node's layout through its cache, hidden subtrees, and the root's layout.

#include <algorithm>

#include "bounds.h"
#include "resolve.h"
#include "storage.h"

namespace platform::flexgrid::detail {
namespace {

// Bounded styles keep each node's numbers finite, but chains of percentages and aspect
// ratios multiply them from one level to the next: bounding every node's answer keeps
// the chain short.
LayoutOutput bounded(LayoutOutput out) {
  out.size = {bounded_length(out.size.width), bounded_length(out.size.height)};
  out.content_size = {bounded_length(out.content_size.width),
                      bounded_length(out.content_size.height)};
  if (out.first_baseline)
    out.first_baseline = bounded_length(*out.first_baseline);
  return out;
}

} // namespace

LayoutOutput compute_node(Ctx& ctx, std::uint32_t node, const LayoutInput& asked) {
  NodeData& n = ctx.node(node);
  if (n.style.display == Display::None) {
    if (asked.run_mode == RunMode::PerformLayout)
      hide_subtree(ctx, node);
    return {};
  }
  // Without sizes or an aspect ratio of its own a node sizes the same in both modes; one
  // mode keeps its cache entries from displacing each other.
  LayoutInput in = asked;
  in.indefinite.width = in.indefinite.width && in.known.width;
  in.indefinite.height = in.indefinite.height && in.known.height;
  if (in.sizing_mode == SizingMode::ContentSize && n.style.size.width.is_auto() &&
      n.style.size.height.is_auto() && !n.style.aspect_ratio) {
    in.sizing_mode = SizingMode::InherentSize;
  }
  // A leaf whose size is settled answers at once; caching it would cost more.
  if (n.children.empty() && in.known.width && in.known.height) {
    ++ctx.s.stats.node_layouts;
    ++ctx.s.epoch;
    n.dirty = false;
    return bounded(compute_leaf(ctx, node, in));
  }
  // Heights are not constraint-dependent: a box's min-content height is its max-content
  // height (its height at its width), so the two constraints share one result.
  if (in.available.height.kind == AvailableSpace::Kind::MinContent) {
    in.available.height = AvailableSpace::max_content();
  }
  {
    LayoutOutput hit;
    const Style& st = n.style;
    const bool plain_leaf = n.children.empty() && !st.aspect_ratio;
    const Size<bool> leaf{plain_leaf && st.min_size.width.is_auto() && st.max_size.width.is_auto(),
                          plain_leaf && st.min_size.height.is_auto() &&
                              st.max_size.height.is_auto()};
    if (ctx.cache(node).get(in, n.percent_sensitive, leaf, hit)) {
      ++ctx.s.stats.cache_hits;
      return hit;
    }
  }
  ++ctx.s.stats.node_layouts;
  ++ctx.s.epoch;
  LayoutOutput out;
  if (n.children.empty()) {
    out = compute_leaf(ctx, node, in);
  } else {
    switch (n.style.display) {
    case Display::Flex:
      out = compute_flexbox(ctx, node, in);
      break;
    case Display::Grid:
      out = compute_grid(ctx, node, in);
      break;
    case Display::Block:
      out = compute_block(ctx, node, in);
      break;
    case Display::None:
      break;
    }
  }
  out = bounded(out);
  ctx.cache(node).store(in, out);
  ctx.node(node).dirty = false;
  return out;
}

void hide_subtree(Ctx& ctx, std::uint32_t node) {
  NodeData& n = ctx.node(node);
  if (!(ctx.layout(node) == Layout{})) {
    ctx.layout(node) = {};
    note_changed(ctx, node);
  }
  ctx.cache(node).clear();
  n.dirty = false;
  for (NodeId c : n.children)
    hide_subtree(ctx, c.slot());
}

} // namespace platform::flexgrid::detail

namespace platform::flexgrid {

std::expected<void, TreeError> Tree::compute_layout(NodeId root, Size<AvailableSpace> available,
                                                    MeasureRef measure) {
  using namespace detail;
  if (!contains(root)) {
    return std::unexpected(
        TreeError{TreeError::Kind::UnknownNode, "layout root is not in the tree"});
  }
  Ctx ctx{*m_storage, measure};
  const std::uint32_t slot = root.slot();
  available = {bounded_space(available.width), bounded_space(available.height)};
  const Style& st = ctx.node(slot).style;
  const Size<OptF> parent{available.width.as_option(), available.height.as_option()};
  const BoxModel b = box_of(ctx.node(slot), parent);
  Size<OptF> known = own_known_size(b, {}, true, st.aspect_ratio);
  if (!known.width && available.width.is_definite()) {
    known.width = std::max(
        clamp_opt(available.width.value - horizontal(b.margin), b.min_size.width, b.max_size.width),
        b.padding_border.width);
    known = own_known_size(b, known, true, st.aspect_ratio);
  }
  const LayoutOutput out = compute_node(
      ctx, slot, {RunMode::PerformLayout, SizingMode::InherentSize, known, parent, available});
  const Layout before = ctx.layout(slot);
  place_child(ctx, slot, {b.margin.left, b.margin.top}, out, b.margin, b.padding, b.border);
  if (!(ctx.layout(slot) == before))
    ++ctx.s.epoch;
  return {};
}

} // namespace platform::flexgrid
