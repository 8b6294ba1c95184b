#pragma once
// Layout builders: views that make their content from the size layout gives them. The
// runtime resolves them in two passes: build, mount and lay out a provisional tree, collect
// the size of every layout-builder node, build again and expand each builder with its size.

#include <cstddef>
#include <span>
#include <vector>

#include "tavok_compositor/mounted.h"
#include "tavok_compositor/view.h"

namespace tavok_compositor {

// The laid-out size of one layout-builder node of the provisional tree.
struct Constraints {
  float width = 0;
  float height = 0;
  bool operator==(const Constraints&) const = default;
};

namespace layout_builder {

// Whether the view or any view below it carries a layout builder; stops at the first found.
[[nodiscard]] bool has_layout_builder(const ViewNode& view);
template <class Msg>
[[nodiscard]] bool has_layout_builder(const View<Msg>& view) {
  return has_layout_builder(view.node());
}

// One entry per mounted layout-builder node, in list order: its laid-out size, or (0, 0)
// when it has no rectangle.
[[nodiscard]] std::vector<Constraints> collect_builder_constraints(
    std::span<const MountedNode> nodes, const ComputedLayout& layout);

// The view with its layout builders expanded: the n-th builder met in pre-order is called
// with the n-th constraint ((0, 0) past the end) and its result becomes the node's only
// child; the result is not expanded further. `cursor` advances by one per builder used.
[[nodiscard]] ViewNode expand_rec(ViewNode view, std::span<const Constraints> constraints,
                                  std::size_t& cursor);
template <class Msg>
[[nodiscard]] View<Msg> expand_rec(View<Msg> view, std::span<const Constraints> constraints,
                                   std::size_t& cursor) {
  return View<Msg>(expand_rec(std::move(view).into_node(), constraints, cursor));
}

}  // namespace layout_builder
}  // namespace tavok_compositor
