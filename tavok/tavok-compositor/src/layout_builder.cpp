/*
 * Expands layout builders, which are views whose content depends on their laid-out size. After a
 * layout pass, collect_builder_constraints records, in node order, the width and height of each
 * mounted node flagged as having a builder. expand_rec then walks the view tree in pre-order and
 * hands each builder it meets the next recorded constraints through a shared cursor, so both
 * orders must match. Each builder's single result replaces the view's children.
 */
#include "tavok_compositor/layout_builder.h"

namespace tavok_compositor::layout_builder {
namespace {

void expand_in_place(ViewNode& view, std::span<const Constraints> constraints,
                     std::size_t& cursor) {
  if (view.rare && view.rare->layout_builder) {
    // The builder is taken out of the view and the slot nulled, so it runs at most once.
    const LayoutBuilder builder = std::move(view.rare->layout_builder);
    view.rare->layout_builder = nullptr;
    // When the cursor runs past the recorded constraints, the builder gets default-constructed
    // constraints.
    const Constraints c = cursor < constraints.size() ? constraints[cursor] : Constraints{};
    ++cursor;
    ViewNode built = (*builder)(c.width, c.height);
    view.children.clear();
    view.children.push_back(std::move(built));
    // The result is not walked, so a builder inside it stays unexpanded, and has_layout_builder
    // still reports it.
    return;
  }
  for (ViewNode& child : view.children) expand_in_place(child, constraints, cursor);
}

}  // namespace

bool has_layout_builder(const ViewNode& view) {
  if (view.rare && view.rare->layout_builder) return true;
  for (const ViewNode& child : view.children) {
    if (has_layout_builder(child)) return true;
  }
  return false;
}

std::vector<Constraints> collect_builder_constraints(std::span<const MountedNode> nodes,
                                                     const ComputedLayout& layout) {
  std::vector<Constraints> out;
  for (const MountedNode& node : nodes) {
    if (!node.has_layout_builder) continue;
    const auto r = layout.get(node.node_id);
    // A flagged node without a layout rectangle still contributes an entry, so the cursor stays
    // aligned with later builders.
    out.push_back(r ? Constraints{r->w, r->h} : Constraints{});
  }
  return out;
}

ViewNode expand_rec(ViewNode view, std::span<const Constraints> constraints,
                    std::size_t& cursor) {
  expand_in_place(view, constraints, cursor);
  return view;
}

}  // namespace tavok_compositor::layout_builder
