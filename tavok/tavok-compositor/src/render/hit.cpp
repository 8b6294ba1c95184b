// The hit-test walk: one forward pass that places every node as painting does (the node space
// of sticky offsets and transforms, each restored when the walk reaches the end of the subtree
// that set it), and tracks the end of the over-layer subtree the walk is in.

#include "tavok_compositor/render/hit.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "pintado_detail.h"

namespace tavok_compositor::render::hit {

namespace geom = platform::geom;
using geom::Affine;

namespace {

// Half-open on the right and bottom, the far edges summed in single precision.
bool rect_contains(const Rect& r, double px, double py) {
  const float right = r.x + r.w;
  const float bottom = r.y + r.h;
  return r.x <= px && px < right && r.y <= py && py < bottom;
}

// Whether (px, py) lies inside the flattened path under its fill rule. A horizontal ray to
// the right counts the edges it crosses; an edge holds its lower end and not its upper, and
// the point itself counts as left of an edge through it, so that rectangles come out
// half-open as node rectangles do.
bool path_contains(const geom::BezPath& path, platform::vector::Fill rule, double px, double py) {
  int winding = 0;
  int crossings = 0;
  geom::Point start{}, last{};
  bool open = false;
  auto edge = [&](geom::Point a, geom::Point b) {
    const bool up = a.y <= py && py < b.y;
    const bool down = b.y <= py && py < a.y;
    if (!up && !down)
      return;
    const double x = a.x + (py - a.y) * (b.x - a.x) / (b.y - a.y);
    if (!(x > px))
      return;
    winding += up ? 1 : -1;
    ++crossings;
  };
  auto close = [&] {
    if (open)
      edge(last, start);
    open = false;
  };
  geom::flatten(path, geom::kFlattenTolerance, [&](const geom::PathEl& el) {
    switch (el.verb) {
    case geom::PathVerb::MoveTo:
      close();
      start = last = el.p[0];
      open = true;
      break;
    case geom::PathVerb::LineTo:
      edge(last, el.p[0]);
      last = el.p[0];
      break;
    case geom::PathVerb::ClosePath:
      close();
      last = start;
      break;
    default:
      break;
    }
  });
  close();
  return rule == platform::vector::Fill::EvenOdd ? (crossings % 2) == 1 : winding != 0;
}

// Whether the children of a clipping node may be hit at (px, py): inside the shape painting
// clips them to. An SVG path that does not parse clips nothing, as in painting.
bool children_visible_at(const MountedNode& n, const Rect& r, double px, double py) {
  if (!n.rare || !pintado::detail::has_clip_shape(*n.rare))
    return rect_contains(r, px, py);
  const auto shape = pintado::detail::children_clip(*n.rare, r);
  if (!shape)
    return true;
  return path_contains(shape->path, shape->rule, px, py);
}

enum class OverLayer : bool { Ignore, Track };

// Calls hit(i, inside_over) for every node whose rectangle holds the point as the user sees
// it.
template <class Hit>
void walk_nodes(Nodes nodes, const ComputedLayout& layout, float x, float y, OverLayer over,
                Hit&& hit) {
  pintado::detail::NodeSpace space;
  std::size_t over_end = 0;
  const std::size_t count = nodes.size();
  std::size_t i = 0;
  while (i < count) {
    const MountedNode& n = nodes[i];
    const std::size_t skip_to = std::max(i + 1, n.subtree_end);
    // 1. Restore what ended subtrees set.
    space.leave_ended(i);
    // 2. An over-layer region opens even at a node without a rectangle.
    if (over == OverLayer::Track && n.over_layer && i >= over_end)
      over_end = n.subtree_end;
    // 3. Without a rectangle a node cannot match; its descendants still may.
    const auto r = layout.get(n.node_id);
    if (!r) {
      ++i;
      continue;
    }
    // 4. Sticky offsets and the node's own transform, applied before the enclosing ones: the
    // node and its subtree placed as painting places them.
    space.enter(n, *r);
    // 5. The point in the node's space.
    double px = x, py = y;
    if (!space.saved.empty()) {
      const Affine& current = space.current;
      if (std::abs(current.determinant()) < 1e-9) {
        i = skip_to;
        continue;
      }
      const geom::Point p = current.inverse().apply({px, py});
      px = p.x;
      py = p.y;
    }
    // 6-8.
    if (rect_contains(*r, px, py))
      hit(i, i < over_end);
    // 7. A clipping node hides what it clips away.
    if (n.clip_children && !children_visible_at(n, *r, px, py)) {
      i = skip_to;
      continue;
    }
    ++i;
  }
}

} // namespace

namespace detail {

NodeIndex walk(Nodes nodes, const ComputedLayout& layout, float x, float y, PredFn pred,
               const void* context) {
  NodeIndex ordinary, over_match;
  walk_nodes(nodes, layout, x, y, OverLayer::Track, [&](std::size_t i, bool in_over) {
    if (pred(context, nodes[i]))
      (in_over ? over_match : ordinary) = i;
  });
  return over_match ? over_match : ordinary;
}

} // namespace detail

namespace {

bool drop_target(const MountedNode& n) {
  return n.rare && n.rare->on_drop;
}
bool click_target(const MountedNode& n) {
  if (n.on_click)
    return true;
  if (!n.rare)
    return false;
  const ViewRare& r = *n.rare;
  return r.on_click_at || r.on_press_at || r.on_drag || r.on_drag_at || r.on_drag_fling ||
         r.gesture;
}
bool hover_target(const MountedNode& n) {
  return n.hover_fill.has_value();
}
bool scale_target(const MountedNode& n) {
  return n.rare && n.rare->on_scale;
}
bool ripple_target(const MountedNode& n) {
  return n.rare && n.rare->ripple;
}
bool rotate_target(const MountedNode& n) {
  return n.rare && n.rare->on_rotate;
}
bool double_tap_target(const MountedNode& n) {
  return n.rare && (n.rare->double_tap_msg || n.rare->on_double_tap_at);
}
bool long_press_target(const MountedNode& n) {
  return n.rare && (n.rare->long_press_msg || n.rare->on_long_press_at);
}
bool selectable_target(const MountedNode& n) {
  return n.rare && n.rare->selectable;
}
bool right_click_target(const MountedNode& n) {
  return n.rare &&
         (n.rare->right_click_msg || n.rare->on_right_click_at || n.rare->on_right_click_screen);
}
bool middle_click_target(const MountedNode& n) {
  return n.rare && n.rare->middle_click_msg;
}
bool pointer_move_target(const MountedNode& n) {
  return n.rare && n.rare->on_pointer_move;
}
bool has_cursor(const MountedNode& n) {
  return n.rare && n.rare->cursor != cursor::kAbsent;
}
bool focusable(const MountedNode& n) {
  return n.rare && n.rare->focus_key;
}
bool scrolls(const MountedNode& n) {
  return n.rare && (n.rare->on_scroll || n.rare->on_scroll_consume);
}

} // namespace

NodeIndex hit_test_drop(Nodes nodes, const ComputedLayout& layout, float x, float y) {
  return hit_test_pred(nodes, layout, x, y, drop_target);
}
NodeIndex hit_test_click(Nodes nodes, const ComputedLayout& layout, float x, float y) {
  return hit_test_pred(nodes, layout, x, y, click_target);
}
NodeIndex hit_test_hover(Nodes nodes, const ComputedLayout& layout, float x, float y) {
  return hit_test_pred(nodes, layout, x, y, hover_target);
}
NodeIndex hit_test_scale(Nodes nodes, const ComputedLayout& layout, float x, float y) {
  return hit_test_pred(nodes, layout, x, y, scale_target);
}
NodeIndex hit_test_ripple(Nodes nodes, const ComputedLayout& layout, float x, float y) {
  return hit_test_pred(nodes, layout, x, y, ripple_target);
}
NodeIndex hit_test_rotate(Nodes nodes, const ComputedLayout& layout, float x, float y) {
  return hit_test_pred(nodes, layout, x, y, rotate_target);
}
NodeIndex hit_test_double_tap(Nodes nodes, const ComputedLayout& layout, float x, float y) {
  return hit_test_pred(nodes, layout, x, y, double_tap_target);
}
NodeIndex hit_test_long_press(Nodes nodes, const ComputedLayout& layout, float x, float y) {
  return hit_test_pred(nodes, layout, x, y, long_press_target);
}
NodeIndex hit_test_selectable(Nodes nodes, const ComputedLayout& layout, float x, float y) {
  return hit_test_pred(nodes, layout, x, y, selectable_target);
}
NodeIndex hit_test_right_click(Nodes nodes, const ComputedLayout& layout, float x, float y) {
  return hit_test_pred(nodes, layout, x, y, right_click_target);
}
NodeIndex hit_test_middle_click(Nodes nodes, const ComputedLayout& layout, float x, float y) {
  return hit_test_pred(nodes, layout, x, y, middle_click_target);
}
NodeIndex hit_test_pointer_move(Nodes nodes, const ComputedLayout& layout, float x, float y) {
  return hit_test_pred(nodes, layout, x, y, pointer_move_target);
}

std::optional<std::uint8_t> hit_test_cursor(Nodes nodes, const ComputedLayout& layout, float x,
                                            float y) {
  const NodeIndex i = hit_test_pred(nodes, layout, x, y, has_cursor);
  if (!i)
    return std::nullopt;
  return nodes[*i].rare->cursor;
}

std::optional<std::uint64_t> hit_test_focusable(Nodes nodes, const ComputedLayout& layout, float x,
                                                float y) {
  const NodeIndex i = hit_test_pred(nodes, layout, x, y, focusable);
  if (!i)
    return std::nullopt;
  return nodes[*i].rare->focus_key;
}

std::vector<std::size_t> hit_test_scroll_chain(Nodes nodes, const ComputedLayout& layout, float x,
                                               float y) {
  std::vector<std::size_t> chain;
  walk_nodes(nodes, layout, x, y, OverLayer::Ignore, [&](std::size_t i, bool) {
    if (scrolls(nodes[i]))
      chain.push_back(i);
  });
  std::reverse(chain.begin(), chain.end());
  return chain;
}

float clamp_rest(float rest, float previous) {
  if (std::isnan(rest) || std::isnan(previous))
    return 0;
  return previous >= 0 ? std::clamp(rest, 0.0f, previous) : std::clamp(rest, previous, 0.0f);
}

std::vector<AnyMsg> consume_scroll_chain(Nodes nodes, std::span<const std::size_t> chain, float dx,
                                         float dy) {
  constexpr float kNegligible = 1e-4f;
  if (std::isnan(dx))
    dx = 0;
  if (std::isnan(dy))
    dy = 0;
  std::vector<AnyMsg> out;
  for (const std::size_t i : chain) {
    if (std::abs(dx) <= kNegligible && std::abs(dy) <= kNegligible)
      break;
    if (i >= nodes.size() || !nodes[i].rare)
      continue;
    const ViewRare& r = *nodes[i].rare;
    if (r.on_scroll_consume) {
      ScrollConsumed c = (*r.on_scroll_consume)(dx, dy);
      if (c.msg)
        out.push_back(std::move(c.msg));
      dx = clamp_rest(c.dx, dx);
      dy = clamp_rest(c.dy, dy);
    } else if (r.on_scroll) {
      AnyMsg m = (*r.on_scroll)(dx, dy);
      if (m) {
        out.push_back(std::move(m));
        break;
      }
    }
  }
  return out;
}

std::vector<std::uint64_t> focus_order(Nodes nodes, const ComputedLayout& layout) {
  std::vector<std::uint64_t> order;
  for (const MountedNode& n : nodes) {
    if (focusable(n) && layout.get(n.node_id))
      order.push_back(*n.rare->focus_key);
  }
  return order;
}

std::optional<std::uint64_t> next_focus(std::span<const std::uint64_t> order,
                                        std::optional<std::uint64_t> current, bool backwards) {
  if (order.empty())
    return std::nullopt;
  const std::size_t n = order.size();
  const auto at = current ? std::find(order.begin(), order.end(), *current) : order.end();
  if (at == order.end())
    return backwards ? order.back() : order.front();
  const auto p = static_cast<std::size_t>(at - order.begin());
  return backwards ? order[(p + n - 1) % n] : order[(p + 1) % n];
}

} // namespace tavok_compositor::render::hit
