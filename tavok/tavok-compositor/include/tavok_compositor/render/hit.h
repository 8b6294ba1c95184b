#pragma once
// Hit testing over a laid-out frame: which node under a point takes a kind of interaction,
// which cursor shows there, which focusable node lies under it, which nodes scroll there and
// how a wheel delta is shared out among them, and the Tab focus order.
//
// Every test is one forward walk over the mounted list (pre-order) with the frame's layout.
// A later node wins over an earlier one (paint order); any match inside an over-layer subtree
// wins over every match outside one. Rectangles are half-open: the left and top edges are
// inside, the right and bottom edges outside. The walk sees the node geometry that painting
// draws: node transforms (a transform that collapses space, |det| < 1e-9, hides the subtree),
// sticky offsets, and the clip shape of a clipping node, which hides the parts of its subtree
// that it clips away. Nothing here changes the tree.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tavok_compositor/mounted.h"

namespace tavok_compositor::render::hit {

// An optional index into the mounted list the test ran over.
using NodeIndex = std::optional<std::size_t>;
using Nodes = std::span<const MountedNode>;

namespace detail {
using PredFn = bool (*)(const void* context, const MountedNode& node);
[[nodiscard]] NodeIndex walk(Nodes nodes, const ComputedLayout& layout, float x, float y,
                             PredFn pred, const void* context);
} // namespace detail

// The winning node under (x, y) among those for which pred(node) holds.
template <class Pred>
[[nodiscard]] NodeIndex hit_test_pred(Nodes nodes, const ComputedLayout& layout, float x, float y,
                                      Pred pred) {
  return detail::walk(
      nodes, layout, x, y,
      [](const void* c, const MountedNode& n) -> bool { return (*static_cast<const Pred*>(c))(n); },
      &pred);
}

// The winning node with a handler of each kind.
[[nodiscard]] NodeIndex hit_test_drop(Nodes nodes, const ComputedLayout& layout, float x, float y);
// on_click, on_click_at, on_press_at, a drag handler or a gesture.
[[nodiscard]] NodeIndex hit_test_click(Nodes nodes, const ComputedLayout& layout, float x, float y);
[[nodiscard]] NodeIndex hit_test_hover(Nodes nodes, const ComputedLayout& layout, float x, float y);
[[nodiscard]] NodeIndex hit_test_scale(Nodes nodes, const ComputedLayout& layout, float x, float y);
[[nodiscard]] NodeIndex hit_test_ripple(Nodes nodes, const ComputedLayout& layout, float x,
                                        float y);
[[nodiscard]] NodeIndex hit_test_rotate(Nodes nodes, const ComputedLayout& layout, float x,
                                        float y);
[[nodiscard]] NodeIndex hit_test_double_tap(Nodes nodes, const ComputedLayout& layout, float x,
                                            float y);
[[nodiscard]] NodeIndex hit_test_long_press(Nodes nodes, const ComputedLayout& layout, float x,
                                            float y);
[[nodiscard]] NodeIndex hit_test_selectable(Nodes nodes, const ComputedLayout& layout, float x,
                                            float y);
[[nodiscard]] NodeIndex hit_test_right_click(Nodes nodes, const ComputedLayout& layout, float x,
                                             float y);
[[nodiscard]] NodeIndex hit_test_middle_click(Nodes nodes, const ComputedLayout& layout, float x,
                                              float y);
[[nodiscard]] NodeIndex hit_test_pointer_move(Nodes nodes, const ComputedLayout& layout, float x,
                                              float y);

// The cursor code of the winning node among those that ask for one; none: the default arrow.
[[nodiscard]] std::optional<std::uint8_t> hit_test_cursor(Nodes nodes, const ComputedLayout& layout,
                                                          float x, float y);
// The focus key of the winning node among those that have one.
[[nodiscard]] std::optional<std::uint64_t>
hit_test_focusable(Nodes nodes, const ComputedLayout& layout, float x, float y);

// Every node under (x, y) with a scroll handler, innermost (last painted) first. The over
// layer plays no part here.
[[nodiscard]] std::vector<std::size_t>
hit_test_scroll_chain(Nodes nodes, const ComputedLayout& layout, float x, float y);
// Offers (dx, dy) along the chain, calling the nodes' scroll handlers in order, and returns
// the messages they produced, in that order. A consuming handler passes on what it leaves
// (clamped by clamp_rest); a plain one that answers takes the whole delta; a delta of at most
// 1e-4 on both axes stops the offer. A NaN component counts as 0; indices outside the list
// are passed over.
[[nodiscard]] std::vector<AnyMsg>
consume_scroll_chain(Nodes nodes, std::span<const std::size_t> chain, float dx, float dy);
// `rest` held between 0 and `previous`: never more than was offered, never reversed. A NaN
// on either side gives 0.
[[nodiscard]] float clamp_rest(float rest, float previous);

// The focus keys of every laid-out node that has one, in tree order (not de-duplicated, not
// checked for visibility).
[[nodiscard]] std::vector<std::uint64_t> focus_order(Nodes nodes, const ComputedLayout& layout);
// The key after `current` in the order (before it when backwards), wrapping at both ends; the
// first (last) key when current is absent or not in the order; none for an empty order.
[[nodiscard]] std::optional<std::uint64_t> next_focus(std::span<const std::uint64_t> order,
                                                      std::optional<std::uint64_t> current,
                                                      bool backwards);

} // namespace tavok_compositor::render::hit
