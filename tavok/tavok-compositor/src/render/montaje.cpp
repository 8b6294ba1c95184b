/*
 * Turns a view tree into a flat pre-order list of mounted nodes, each backed by a layout-tree
 * node, consuming the views as it goes. mount_recursive emplaces a node before its children and
 * mounts the children through a shared id stack. It then creates or recycles the node's layout
 * node and records subtree_end as one past the node's last descendant. Leaves also register what
 * measuring needs. mount builds fresh nodes, while recycled ids are looked up by pre-order
 * position.
 */
#include "tavok_compositor/render/montaje.h"

#include <cstdio>
#include <cstdlib>

namespace tavok_compositor {

TextMeasure TextMeasure::of(const TextSpec& t) {
  TextMeasure m;
  // The MeasureStyle part is assigned from t before the fields measuring reads are copied.
  static_cast<tavok_text::MeasureStyle&>(m) = t;
  m.max_lines = t.max_lines;
  m.text = t.text;
  m.spans = t.spans;
  m.no_wrap = t.no_wrap;
  return m;
}

namespace render::montaje {
namespace {

[[noreturn]] void fatal(const char* what, const tavok_layout::LayoutError& e) {
  std::fprintf(stderr, "tavok-compositor: %s: %s\n", what, e.display().c_str());
  std::abort();
}

// Step 2: the mounted node with the view's own fields.
void take_fields(MountedNode& n, ViewNode& view) {
  // Text, semantics, click handler and painter are moved out, leaving the view without them. The
  // rest are copied.
  n.text = std::move(view.text);
  n.alpha = view.alpha;
  n.semantics = std::move(view.semantics);
  n.on_click = std::move(view.on_click);
  n.corner_radius = view.corner_radius;
  n.painter = std::move(view.painter);
  n.fill = view.fill;
  n.hover_fill = view.hover_fill;
  n.over_layer = view.over_layer;
  n.clip_children = view.clip_children;
}

}  // namespace

NodeId mount_recursive(LayoutTree& tree, ViewNode& view, std::vector<MountedNode>& nodes,
                       TextMeasureMap& text_measures, IntrinsicSizeMap& intrinsic_sizes,
                       std::optional<std::span<const NodeId>> recycled,
                       std::vector<NodeId>& child_stack) {
  const std::size_t m = nodes.size();
  const std::size_t t = child_stack.size();

  // 1-3. Take the view apart. The extras move over whole; the builders are released and the
  // children of a memo placeholder are not mounted (its content is spliced in later).
  take_fields(nodes.emplace_back(), view);
  std::optional<IntrinsicSize> intrinsic;
  bool memo = false;
  if (view.rare) {
    ViewRare& rare = *view.rare;
    MountedNode& n = nodes[m];
    if (rare.memo) {
      memo = true;
      n.memo_flag = true;
      n.memo_key = rare.memo->key;
      // A placeholder keeps only its key. Resetting the memo means the rare data moved onto the
      // node carries none.
      rare.memo.reset();
    }
    n.has_layout_builder = rare.layout_builder != nullptr;
    rare.layout_builder = nullptr;
    intrinsic = rare.intrinsic_size;
    rare.intrinsic_size.reset();
    n.rare = std::move(view.rare);
  }

  // 4. The children, in order.
  if (!memo) {
    for (ViewNode& child : view.children) {
      child_stack.push_back(mount_recursive(tree, child, nodes, text_measures, intrinsic_sizes,
                                            recycled, child_stack));
    }
  }
  // Children pushed their ids above t, so i == t means none were mounted. This also holds for a
  // memo placeholder, which therefore becomes a leaf.
  const std::size_t i = child_stack.size();

  // 5. The node's layout node.
  NodeId id;
  if (recycled) {
    // Recycled ids are indexed by pre-order position m, and the previous tree's parent links stay.
    // Only the style is written.
    id = (*recycled)[m];
    tree.set_style(id, view.style);
  } else if (i == t) {
    auto leaf = tree.leaf(std::move(view.style));
    if (!leaf) fatal("layout leaf", leaf.error());
    id = *leaf;
  } else {
    auto node = tree.node(std::move(view.style),
                          std::span<const NodeId>(child_stack.data() + t, i - t));
    if (!node) fatal("layout node", node.error());
    id = *node;
  }

  // 6-7.
  child_stack.resize(t);
  // The node is fetched again rather than kept from step 1, because the recursive mounts may have
  // grown nodes and invalidated earlier references.
  MountedNode& n = nodes[m];
  n.node_id = id;
  // One past the last descendant: a node at index 5 with 3 descendants ends at 9.
  n.subtree_end = nodes.size();

  // 8. What a leaf's measure needs.
  if (i == t) {
    if (intrinsic) intrinsic_sizes.insert_or_assign(id, *intrinsic);
    // Text laid out from runs gets no measure entry.
    if (n.text && !n.text->runs) text_measures.insert_or_assign(id, TextMeasure::of(*n.text));
  }
  view.children.clear();
  return id;
}

Mounted mount(LayoutTree& tree, ViewNode view) {
  Mounted out;
  std::vector<NodeId> stack;
  out.root = mount_recursive(tree, view, out.nodes, out.text_measures, out.intrinsic_sizes,
                             std::nullopt, stack);
  return out;
}

}  // namespace render::montaje
}  // namespace tavok_compositor
