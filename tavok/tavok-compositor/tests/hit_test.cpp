/*
 * Checks the render::hit queries against Frames built by hit_fixture, where a tree of Nodes is
 * flattened in pre-order. Every expected NodeIndex is therefore a node's pre-order position, and
 * std::nullopt means nothing is found. Cases are tables run in a loop with a fresh Frame each, and
 * the setters below compose through with, so one node can carry several fields. Besides point hits
 * through clips, transforms, sticky offsets and over-layer regions, the tests cover which fields
 * each named test answers to, cursor and focus lookups, scroll chains with clamp_rest, and focus
 * stepping.
 */
#include "tavok_compositor/render/hit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "hit_fixture.h"

namespace {

using namespace tavok_compositor;
using namespace tavok_compositor::fixtures;
using namespace tavok_compositor::render::hit;
using platform::geom::Affine;

AnyMsg msg(int v) {
  return AnyMsg::of<int>(v);
}
// Assumes m holds an int; it is used only on messages built by msg.
int value(const AnyMsg& m) {
  return *m.get<int>();
}

// Setters of node fields.
void click(MountedNode& n) {
  n.on_click = msg(1);
}
// Runs a and then b on the same node, so a node can be both clickable and transformed, for
// example.
auto with(std::function<void(MountedNode&)> a, std::function<void(MountedNode&)> b) {
  return [a, b](MountedNode& n) {
    a(n);
    b(n);
  };
}
// Captures the transform by value, so each case's node gets its own copy.
auto transformed(Affine t) {
  return [t](MountedNode& n) { n.raro().transform = t; };
}
void over(MountedNode& n) {
  n.over_layer = true;
}
void clips(MountedNode& n) {
  n.clip_children = true;
}

constexpr Rect kBox{0, 0, 100, 100};

// expected is the pre-order index of the node the test should find in the flattened tree, or
// std::nullopt.
struct HitCase {
  const char* name;
  std::vector<Node> tree;
  float x, y;
  NodeIndex expected;
};

TEST(HitTest, ClickWalk) {
  // Rectangles are half-open: x from 10 up to but not including 30, so the right and bottom edges
  // miss. With a root at 0 and two children, the later sibling is index 2. Scaling Rect{0, 0, 10,
  // 10} by 2 about its centre (5, 5) covers −5 up to 15, so x = −4 hits. A zero scale has a zero
  // determinant and hides the node and its children; scale(1e-4, 1e-4) is expected to still hit.
  const HitCase cases[] = {
      {"empty list", {}, 0, 0, std::nullopt},
      {"left and top edges are inside", {{Rect{10, 10, 20, 20}, click}}, 10, 10, 0},
      {"right edge is outside", {{Rect{10, 10, 20, 20}, click}}, 30, 15, std::nullopt},
      {"bottom edge is outside", {{Rect{10, 10, 20, 20}, click}}, 15, 30, std::nullopt},
      {"zero width never matches", {{Rect{0, 0, 0, 10}, click}}, 0, 5, std::nullopt},
      {"a node without a rectangle cannot match, its child can",
       {{std::nullopt, with(click, transformed(Affine::scale(0))), {{Rect{0, 0, 10, 10}, click}}}},
       5,
       5,
       1},
      {"a non-clipping parent lets a child beyond it match",
       {{Rect{0, 0, 10, 10}, nullptr, {{Rect{50, 50, 10, 10}, click}}}},
       55,
       55,
       1},
      {"a clipping parent that misses hides its children",
       {{Rect{0, 0, 10, 10}, clips, {{Rect{50, 50, 10, 10}, click}}}},
       55,
       55,
       std::nullopt},
      {"the later of two overlapping siblings wins",
       {{kBox, nullptr, {{kBox, click}, {kBox, click}}}},
       5,
       5,
       2},
      {"a descendant wins over its ancestor",
       {{kBox, click, {{Rect{0, 0, 10, 10}, click}}}},
       5,
       5,
       1},
      {"an ancestor takes the point its descendant misses",
       {{kBox, click, {{Rect{0, 0, 10, 10}, click}}}},
       50,
       50,
       0},
      {"an over-layer match wins over a later ordinary one",
       {{kBox, nullptr, {{kBox, with(over, click)}, {kBox, click}}}},
       5,
       5,
       1},
      {"among over-layer matches the last wins",
       {{kBox, nullptr, {{kBox, with(over, click)}, {kBox, click}, {kBox, with(over, click)}}}},
       5,
       5,
       3},
      {"a node without a rectangle opens an over-layer region",
       {{kBox, nullptr, {{std::nullopt, over, {{kBox, click}}}, {kBox, click}}}},
       5,
       5,
       2},
      {"a translation moves the hit area",
       {{Rect{0, 0, 10, 10}, with(click, transformed(Affine::translate(100, 0)))}},
       105,
       5,
       0},
      {"... and the old place is empty",
       {{Rect{0, 0, 10, 10}, with(click, transformed(Affine::translate(100, 0)))}},
       5,
       5,
       std::nullopt},
      {"a scale applies about the centre",
       {{Rect{0, 0, 10, 10}, with(click, transformed(Affine::scale(2)))}},
       -4,
       5,
       0},
      {"a parent's transform carries its child",
       {{Rect{0, 0, 10, 10},
         transformed(Affine::translate(0, 200)),
         {{Rect{0, 0, 10, 10}, click}}}},
       5,
       205,
       1},
      {"a transform of zero determinant hides the whole subtree",
       {{kBox, with(click, transformed(Affine::scale(0))), {{kBox, click}}}},
       50,
       50,
       std::nullopt},
      {"a determinant just above the threshold still hits",
       {{kBox, with(click, transformed(Affine::scale(1e-4, 1e-4)))}},
       50,
       50,
       0},
  };
  // A new Frame per case, so no layout or node from one case leaks into the next.
  for (const HitCase& c : cases) {
    const Frame f(c.tree);
    EXPECT_EQ(hit_test_click(f.nodes, f.layout, c.x, c.y), c.expected) << c.name;
  }
}

// What painting shows is what a click finds: sticky offsets move a node, and a clip shape
// (path, polygon, ellipse, inset, padding) hides what it clips away from the children.
TEST(HitTest, StickyOffsetsAndClipShapes) {
  auto sticky_top = [](MountedNode& n) { n.raro().sticky = Sticky{.top = 0.0f}; };
  auto inset = [](MountedNode& n) {
    n.clip_children = true;
    n.raro().clip_inset = Insets{10, 10, 10, 10};
  };
  auto ellipse = [](MountedNode& n) {
    n.clip_children = true;
    n.raro().clip_ellipse = ClipEllipse{.cx_pct = 50,
                                        .cy_pct = 50,
                                        .rx = {.keyword = 1}, // closest side
                                        .ry = {.keyword = 1}};
  };
  auto triangle = [](MountedNode& n) { // right-angled, corner at the top-left
    n.clip_children = true;
    n.raro().clip_polygon.vertices =
        std::vector<PolygonVertex>{{0, 0, 0, 0}, {0, 100, 0, 0}, {0, 0, 0, 100}};
  };
  auto bad_path = [](MountedNode& n) {
    n.clip_children = true;
    n.raro().clip_path.data = "M 0 0 L";
  };
  auto path = [](MountedNode& n) {
    n.clip_children = true;
    n.raro().clip_path.data = "M0 0 H50 V50 H0 Z";
  };
  // far_child lies outside kBox, at x 150 to 160, so only an unclipped parent lets it be hit.
  const Node child{kBox, click};
  const Node far_child{Rect{150, 50, 10, 10}, click};
  // The sticky header is laid out at y −50 but is expected to be hit at (5, 5), and not at y −45.
  // Inset 10 leaves the child visible from 10 up to 90, so 90 misses. With the ellipse centred at
  // (50, 50), the corner point (5, 5) misses. For the triangle, (90, 90) lies past its hypotenuse.
  // The path covers the square from 0 to 50, so (60, 10) misses. A path that fails to parse clips
  // nothing, so even the child outside its parent is hit.
  const HitCase cases[] = {
      {"a stuck header is hit where it is painted",
       {{kBox, clips, {{Rect{0, -50, 100, 20}, with(click, sticky_top)}}}},
       5,
       5,
       1},
      {"... and not where layout put it",
       {{kBox, nullptr, {{Rect{0, -50, 100, 20}, with(click, sticky_top)}}}},
       5,
       -45,
       std::nullopt},
      {"an inset clip hides the child's margin", {{kBox, inset, {child}}}, 5, 5, std::nullopt},
      {"... the child shows inside it", {{kBox, inset, {child}}}, 10, 10, 1},
      {"... its far edge is outside", {{kBox, inset, {child}}}, 90, 50, std::nullopt},
      {"the clipping node itself keeps its whole rectangle",
       {{kBox, with(click, inset), {child}}},
       5,
       5,
       0},
      {"an ellipse clip hides the corners", {{kBox, ellipse, {child}}}, 5, 5, std::nullopt},
      {"... not the middle", {{kBox, ellipse, {child}}}, 50, 50, 1},
      {"a polygon clip hides the far triangle", {{kBox, triangle, {child}}}, 90, 90, std::nullopt},
      {"... not the near one", {{kBox, triangle, {child}}}, 10, 10, 1},
      {"a path clip", {{kBox, path, {child}}}, 60, 10, std::nullopt},
      {"... inside it", {{kBox, path, {child}}}, 0, 0, 1},
      {"a path that does not parse clips nothing", {{kBox, bad_path, {far_child}}}, 155, 55, 1},
  };
  for (const HitCase& c : cases) {
    const Frame f(c.tree);
    EXPECT_EQ(hit_test_click(f.nodes, f.layout, c.x, c.y), c.expected) << c.name;
  }
}

// Each named test picks exactly the nodes with its own fields.
TEST(HitTest, NamedTestsTakeTheirOwnFields) {
  using Test = NodeIndex (*)(Nodes, const ComputedLayout&, float, float);
  // Pairs a named test with setters that should each, alone, make a node a target of that test and
  // of no other.
  struct Kind {
    const char* name;
    Test test;
    std::vector<std::function<void(MountedNode&)>> fields;
  };
  // These handlers return an empty message: only their presence on a node matters here.
  const PointHandler point =
      fn<AnyMsg(float, float, float, float)>([](float, float, float, float) { return AnyMsg{}; });
  const DragHandler drag =
      fn<AnyMsg(DragPhase, float, float)>([](DragPhase, float, float) { return AnyMsg{}; });
  const GestureHandler gesture = fn<AnyMsg(std::uint8_t, float, float, float)>(
      [](std::uint8_t, float, float, float) { return AnyMsg{}; });
  const Kind kinds[] = {
      {"drop", hit_test_drop, {[](MountedNode& n) {
         n.raro().on_drop = fn<AnyMsg(const SharedDragPayload&)>(
             [](const SharedDragPayload&) { return AnyMsg{}; });
       }}},
      {"click",
       hit_test_click,
       {click, [&](MountedNode& n) { n.raro().on_click_at = point; },
        [&](MountedNode& n) { n.raro().on_press_at = point; },
        [&](MountedNode& n) { n.raro().on_drag = drag; },
        [&](MountedNode& n) {
          n.raro().on_drag_at = fn<AnyMsg(DragPhase, float, float, float, float)>(
              [](DragPhase, float, float, float, float) { return AnyMsg{}; });
        },
        [&](MountedNode& n) { n.raro().on_drag_fling = drag; }}},
      {"hover", hit_test_hover, {[](MountedNode& n) {
         n.hover_fill = Color{1, 0, 0, 1};
       }}},
      {"scale", hit_test_scale, {[&](MountedNode& n) { n.raro().on_scale = gesture; }}},
      {"ripple", hit_test_ripple, {[](MountedNode& n) { n.raro().ripple = RippleSpec{}; }}},
      {"rotate", hit_test_rotate, {[&](MountedNode& n) { n.raro().on_rotate = gesture; }}},
      {"double tap",
       hit_test_double_tap,
       {[](MountedNode& n) { n.raro().double_tap_msg = msg(2); },
        [&](MountedNode& n) { n.raro().on_double_tap_at = point; }}},
      {"long press",
       hit_test_long_press,
       {[](MountedNode& n) { n.raro().long_press_msg = msg(2); },
        [&](MountedNode& n) { n.raro().on_long_press_at = point; }}},
      {"selectable", hit_test_selectable, {[](MountedNode& n) { n.raro().selectable = 4; }}},
      {"right click",
       hit_test_right_click,
       {[](MountedNode& n) { n.raro().right_click_msg = msg(3); },
        [&](MountedNode& n) { n.raro().on_right_click_at = point; },
        [&](MountedNode& n) { n.raro().on_right_click_screen = point; }}},
      {"middle click", hit_test_middle_click, {[](MountedNode& n) {
         n.raro().middle_click_msg = msg(3);
       }}},
      {"pointer move", hit_test_pointer_move, {[&](MountedNode& n) {
         n.raro().on_pointer_move = point;
       }}},
  };
  // Every setter is tried against every test; only the owning test should find node 0.
  for (const Kind& owner : kinds) {
    for (const auto& field : owner.fields) {
      const Frame f({{kBox, field}});
      for (const Kind& test : kinds) {
        const NodeIndex expected = &test == &owner ? NodeIndex{0} : std::nullopt;
        EXPECT_EQ(test.test(f.nodes, f.layout, 5, 5), expected)
            << "node of " << owner.name << ", test " << test.name;
      }
    }
  }
  // A node whose rare fields exist but are all unset is found by none of the tests.
  const Frame bare({{kBox, [](MountedNode& n) { n.raro(); }}});
  for (const Kind& test : kinds)
    EXPECT_EQ(test.test(bare.nodes, bare.layout, 5, 5), std::nullopt);
}

TEST(HitTest, CursorAndFocusableNode) {
  auto cursor_of = [](std::uint8_t c) { return [c](MountedNode& n) { n.raro().cursor = c; }; };
  auto focus = [](std::uint64_t k) { return [k](MountedNode& n) { n.raro().focus_key = k; }; };
  // Node 0 has a pointer cursor and focus 7. Its children are node 1 (text cursor at 0..10), node
  // 2 (focus 8 at 20..30) and node 3 (only raro(), at 40..50). Node 4 is a bare root at 200.
  const Frame f({{kBox,
                  with(cursor_of(cursor::kPointer), focus(7)),
                  {{Rect{0, 0, 10, 10}, cursor_of(cursor::kText)},
                   {Rect{20, 0, 10, 10}, focus(8)},
                   {Rect{40, 0, 10, 10}, [](MountedNode& n) { n.raro(); }}}},
                 {Rect{200, 0, 10, 10}, nullptr}});
  // The innermost cursor wins. At 45 node 3 has none, so node 0's pointer applies. At 205 no node
  // carries a cursor.
  EXPECT_EQ(hit_test_cursor(f.nodes, f.layout, 5, 5), cursor::kText);
  EXPECT_EQ(hit_test_cursor(f.nodes, f.layout, 45, 5), cursor::kPointer);
  EXPECT_EQ(hit_test_cursor(f.nodes, f.layout, 205, 5), std::nullopt);
  EXPECT_EQ(hit_test_focusable(f.nodes, f.layout, 25, 5), 8u);
  // At (5, 5) node 1 has no focus key, so the lookup falls back to node 0's key 7.
  EXPECT_EQ(hit_test_focusable(f.nodes, f.layout, 5, 5), 7u);
  EXPECT_EQ(hit_test_focusable(f.nodes, f.layout, 205, 5), std::nullopt);
}

// Scroll handlers that log what they are offered.
struct ScrollLog {
  // Each offer is logged as "name dx,dy", with std::to_string writing six decimals.
  std::vector<std::string> calls;

  // The handler returns msg(answer), or an empty message when answer is 0, together with the rest
  // passed on: dx × keep_x and dy × keep_y.
  auto consume(std::string name, float keep_x, float keep_y, int answer) {
    return [this, name, keep_x, keep_y, answer](MountedNode& n) {
      n.raro().on_scroll_consume = fn<ScrollConsumed(float, float)>([=, this](float dx, float dy) {
        calls.push_back(name + " " + std::to_string(dx) + "," + std::to_string(dy));
        return ScrollConsumed{answer ? msg(answer) : AnyMsg{}, dx * keep_x, dy * keep_y};
      });
    };
  }
  // A plain handler returns no rest, only msg(answer) or, when answer is 0, an empty message.
  auto plain(std::string name, int answer) {
    return [this, name, answer](MountedNode& n) {
      n.raro().on_scroll = fn<AnyMsg(float, float)>([=, this](float dx, float dy) {
        calls.push_back(name + " " + std::to_string(dx) + "," + std::to_string(dy));
        return answer ? msg(answer) : AnyMsg{};
      });
    };
  }
};

TEST(HitTest, ScrollChainInnermostFirst) {
  ScrollLog log;
  const Frame f(
      {{kBox,
        with(over, log.plain("outer", 0)),
        {{Rect{0, 0, 50, 50}, log.plain("inner", 0), {{Rect{0, 0, 10, 10}, click}}},
         {Rect{60, 0, 40, 40}, with(log.plain("side", 0), transformed(Affine::scale(0)))}}}});
  // Node 2 is clickable but has no scroll handler, so the chain at (5, 5) is inner (1) then outer
  // (0). At (70, 10) the zero-scaled side node is hidden and only the outer node remains.
  EXPECT_EQ(hit_test_scroll_chain(f.nodes, f.layout, 5, 5), (std::vector<std::size_t>{1, 0}));
  EXPECT_EQ(hit_test_scroll_chain(f.nodes, f.layout, 70, 10), (std::vector<std::size_t>{0}));
  EXPECT_TRUE(hit_test_scroll_chain(f.nodes, f.layout, 500, 5).empty());
  EXPECT_TRUE(hit_test_scroll_chain({}, f.layout, 5, 5).empty());
}

TEST(HitTest, ConsumeScrollChain) {
  struct Case {
    const char* name;
    float dx, dy;
    std::vector<std::string> calls;
    std::vector<int> msgs;
    // The chain: [0] consumes, keeping (keep0x, keep0y) of the delta; [1] plain; [2] consumes.
    float keep0x = 1, keep0y = 1;
    int answer0 = 0, answer1 = 0;
  };
  // Field order after the logged calls and messages is keep0x, keep0y, answer0, answer1. With keep
  // 0.5, the 4,8 offer leaves 2,4 for the rest of the chain. keep0x −1 gives −4, which has the
  // opposite sign and becomes 0. keep0x 3 gives 12, held to the offered 4. keep 0,0 leaves
  // nothing, so the offer stops. A plain handler that answers 6 ends the chain before last.
  const Case cases[] = {
      {"a negligible delta calls nobody", 1e-4f, -1e-4f, {}, {}},
      {"a NaN counts as 0", std::numeric_limits<float>::quiet_NaN(), 1e-5f, {}, {}},
      {"a consumer that keeps nothing back passes the whole delta on",
       3,
       -2,
       {"first 3.000000,-2.000000", "plain 3.000000,-2.000000", "last 3.000000,-2.000000"},
       {}},
      {"half consumed, and a message",
       4,
       8,
       {"first 4.000000,8.000000", "plain 2.000000,4.000000", "last 2.000000,4.000000"},
       {5},
       0.5f,
       0.5f,
       5},
      {"a rest of the opposite sign becomes 0",
       4,
       8,
       {"first 4.000000,8.000000", "plain 0.000000,8.000000", "last 0.000000,8.000000"},
       {},
       -1,
       1},
      {"a rest beyond the offer is held to it",
       4,
       8,
       {"first 4.000000,8.000000", "plain 4.000000,8.000000", "last 4.000000,8.000000"},
       {},
       3,
       1},
      {"a fully consumed delta stops the offer", 4, 8, {"first 4.000000,8.000000"}, {5}, 0, 0, 5},
      {"a plain handler that answers takes the rest",
       4,
       8,
       {"first 4.000000,8.000000", "plain 4.000000,8.000000"},
       {6},
       1,
       1,
       0,
       6},
  };
  for (const Case& c : cases) {
    ScrollLog log;
    // The nodes are three roots, indexed last 0, plain 1, first 2. Node 2 also has a plain handler
    // that must never be logged, so on a node that has both handlers the consuming one is the one
    // called.
    const Frame f(
        {{kBox, log.consume("last", 1, 1, 0)},
         {kBox, log.plain("plain", c.answer1)},
         {kBox, with(log.consume("first", c.keep0x, c.keep0y, c.answer0), log.plain("never", 9))}});
    // The chain is given in offer order, first to last, as hit_test_scroll_chain would produce it.
    const std::vector<std::size_t> chain{2, 1, 0};
    std::vector<int> got;
    for (const AnyMsg& m : consume_scroll_chain(f.nodes, chain, c.dx, c.dy))
      got.push_back(value(m));
    EXPECT_EQ(log.calls, c.calls) << c.name;
    EXPECT_EQ(got, c.msgs) << c.name;
  }
}

TEST(HitTest, ClampRest) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A rest is kept when it has the sign of the previous offer and no larger size: 5 of 10 stays 5,
  // while 15 of 10 becomes 10. The opposite sign gives 0, as with −3 of 10. Against a previous 0,
  // and when either value is NaN, the result is 0.
  const struct {
    float rest, previous, expected;
  } cases[] = {{5, 10, 5},  {15, 10, 10}, {-3, 10, 0},  {-5, -10, -5}, {-15, -10, -10},
               {3, -10, 0}, {0.5f, 0, 0}, {nan, 10, 0}, {5, nan, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(clamp_rest(c.rest, c.previous), c.expected) << c.rest << " of " << c.previous;
  }
}

TEST(HitTest, FocusOrder) {
  auto focus = [](std::uint64_t k) { return [k](MountedNode& n) { n.raro().focus_key = k; }; };
  // Focus keys are collected in pre-order from every node with a rectangle, even one clipped away
  // or scaled to zero. The node with no rectangle (key 9) is left out, and the duplicate key 1
  // appears twice.
  const Frame f({{kBox,
                  with(focus(3), clips),
                  {{Rect{500, 500, 10, 10}, focus(1)}, // clipped away, still in the order
                   {std::nullopt, focus(9)},           // not laid out
                   {Rect{0, 0, 10, 10}, with(focus(2), transformed(Affine::scale(0)))},
                   {Rect{0, 0, 10, 10}, focus(1)}}}});
  EXPECT_EQ(focus_order(f.nodes, f.layout), (std::vector<std::uint64_t>{3, 1, 2, 1}));
  EXPECT_TRUE(focus_order({}, f.layout).empty());

  const std::vector<std::uint64_t> order{3, 1, 2};
  const std::vector<std::uint64_t> one{4};
  // next_focus wraps: after 3 comes 1, after 2 comes 3, and backwards from 1 comes 3. An absent or
  // unknown current key goes to the first key forward and to the last backwards. An empty order
  // gives nothing, and a single key leads back to itself.
  const struct {
    std::span<const std::uint64_t> order;
    std::optional<std::uint64_t> current;
    bool backwards;
    std::optional<std::uint64_t> expected;
  } cases[] = {
      {{}, 3, false, std::nullopt},
      {order, 3, false, 1},
      {order, 2, false, 3},
      {order, 3, true, 2},
      {order, 1, true, 3},
      {order, std::nullopt, false, 3},
      {order, std::nullopt, true, 2},
      {order, 42, false, 3},
      {order, 42, true, 2},
      {one, 4, false, 4},
      {one, 4, true, 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(next_focus(c.order, c.current, c.backwards), c.expected);
  }
}

} // namespace
