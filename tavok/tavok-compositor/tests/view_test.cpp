/*
 * Tests the View<Msg> builder API. Each builder returns the view with a field of its ViewNode set;
 * rarely used fields live in a ViewRare that is allocated on first need, while semantics and text
 * live in optionals. Handlers are stored as shared callables returning type-erased AnyMsg values,
 * which take_msg reads back as a given message type. Tests chain builders, often on rvalues
 * through std::move, then inspect node() directly. census walks a tree with censo_rec, counting
 * its nodes and how many of them own a ViewRare.
 */
#include <gtest/gtest.h>

#include <memory>

#include "tavok_compositor/tavok_compositor.h"
#include "test_msg.h"

namespace {

using namespace tavok_compositor;
using tavok_compositor::fixtures::Click;
using tavok_compositor::fixtures::Moved;
using tavok_compositor::fixtures::Msg;
using tavok_compositor::fixtures::Plan;
using V = View<Msg>;

// Returns (nodes, nodes with rare extras) for the tree under v; censo_rec adds to both counters,
// so they start at zero.
std::pair<std::uint64_t, std::uint64_t> census(const V& v) {
  std::uint64_t nodes = 0, rare = 0;
  censo_rec(v, nodes, rare);
  return {nodes, rare};
}

TEST(View, RareExtrasAreMadeOnceAndReadAsDefaultsBefore) {
  V plain = V{}.fill(Color{1, 0, 0, 1});
  EXPECT_FALSE(plain.node().rare);
  // Before any rare builder runs, rare is null, yet rare_or_default still gives fields that read
  // as defaults, so readers need no null check.
  const ViewRare& d = plain.node().rare_or_default();
  EXPECT_EQ(d.cursor, cursor::kAbsent);
  EXPECT_EQ(d.image_fit, image_fit::kUnset);
  EXPECT_FALSE(d.blend.has_value());
  EXPECT_FALSE(d.on_drag);
  EXPECT_EQ(census(plain), (std::pair<std::uint64_t, std::uint64_t>{1, 0}));

  V one = std::move(plain).cursor(cursor::kPointer);
  // The first rare builder allocates the extras, and the later focus_key reuses that same
  // allocation, as the pointer comparison checks.
  const ViewRare* first = one.node().rare.get();
  ASSERT_NE(first, nullptr);
  V two = std::move(one).focus_key(7);
  EXPECT_EQ(two.node().rare.get(), first);
  EXPECT_EQ(two.node().rare->cursor, cursor::kPointer);
  EXPECT_EQ(two.node().rare->focus_key, 7u);
}

TEST(View, SemanticsBuilders) {
  // Setting a semantic flag to false on a view without semantics does not create a SemanticsSpec.
  EXPECT_FALSE(V{}.aria_focused(false).node().semantics.has_value());
  const V r = V{}.role(role::kSlider);
  ASSERT_TRUE(r.node().semantics.has_value());
  const SemanticsSpec& s = *r.node().semantics;
  EXPECT_EQ(s.role, role::kSlider);
  // Setting only the role leaves every flag false and every text field empty.
  EXPECT_FALSE(s.checked || s.pressed || s.expanded || s.disabled || s.read_only || s.required ||
               s.hidden || s.focused);
  EXPECT_FALSE(s.label || s.value || s.description);

  std::string owned = "Volumen";
  // Chained aria builders write into one SemanticsSpec, and aria_expanded(false) is kept as false
  // once semantics exist.
  const V l = V{}.aria_label(owned).aria_value("3").aria_focused(true).aria_expanded(false);
  EXPECT_EQ(*l.node().semantics->label, "Volumen");
  EXPECT_EQ(*l.node().semantics->value, "3");
  EXPECT_EQ(l.node().semantics->focused, true);
  EXPECT_EQ(l.node().semantics->expanded, false);
  EXPECT_EQ(l.node().semantics->role, role::kNone); // other fields keep their values
}

TEST(View, AlphaIsClamped) {
  // Values above 1 or below 0 are clamped to the nearest bound; values inside pass unchanged.
  const std::pair<float, float> cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.25f, 0.25f}};
  for (auto [given, stored] : cases)
    EXPECT_EQ(V{}.alpha(given).node().alpha, stored) << given;
}

TEST(View, TextAlignedResetsEveryOtherTextField) {
  V v = V{}.text_aligned("uno", 12, Color{0, 0, 0, 1}, 0)
            .text_max_lines(2, true)
            .text_family("Inter")
            .text_weight(700)
            .text_runs({{0, 1, Color{1, 0, 0, 1}}})
            .text_no_wrap();
  // The second text_aligned replaces the whole TextSpec, dropping the earlier weight, family,
  // runs, line limit and no-wrap in favour of defaults.
  V w = std::move(v).text_aligned("dos", 14, Color{1, 1, 1, 1}, 1);
  const TextSpec& t = *w.node().text;
  EXPECT_EQ(t.text, "dos");
  EXPECT_EQ(t.size, 14);
  EXPECT_EQ(t.align, 1);
  EXPECT_FALSE(t.max_lines || t.family || t.runs || t.spans);
  EXPECT_EQ(t.weight, 400);
  EXPECT_EQ(t.line_height, 1.2f);
  EXPECT_EQ(t.width, 100);
  EXPECT_FALSE(t.no_wrap || t.ellipsis || t.italic || t.underline);
}

TEST(View, ChildrenReplaceAndCensusCountsRareNodes) {
  std::vector<V> kids;
  kids.push_back(V{}.cursor(cursor::kText));
  kids.push_back(V{}.fill(Color{}));
  V parent = V{}.children(std::move(kids));
  // Only the cursor child needs rare extras, so three nodes are counted with one rare;
  // children({}) then replaces the list with an empty one.
  EXPECT_EQ(census(parent), (std::pair<std::uint64_t, std::uint64_t>{3, 1}));
  V empty = std::move(parent).children({});
  EXPECT_TRUE(empty.node().children.empty());
}

TEST(View, HandlersReturnTheirMessagesAndTheReplacedOneIsReleased) {
  // The first handler captures the only other owner of `captured`, so watch expires exactly when
  // the node releases that handler.
  auto captured = std::make_shared<int>(1);
  std::weak_ptr<int> watch = captured;
  V v =
      V{}.on_click_at([c = std::move(captured)](float, float, float, float) -> std::optional<Msg> {
        return Click{*c};
      });
  EXPECT_FALSE(watch.expired());
  v = std::move(v).on_click_at([](float x, float y, float w, float h) {
    return std::optional<Msg>(Moved{x, y, w, h});
  });
  EXPECT_TRUE(watch.expired()); // the first handler had its only reference in the node

  // take_msg<Msg> recovers the stored message only when asked for the type that was stored.
  const AnyMsg m = (*v.node().rare->on_click_at)(1, 2, 3, 4);
  EXPECT_EQ(take_msg<Msg>(m), Msg(Moved{1, 2, 3, 4}));
  EXPECT_FALSE(take_msg<int>(m).has_value()); // another message type reads as none

  // draggable stores its callback as on_drag; returning nullopt at End yields an AnyMsg with no
  // value.
  v = std::move(v).draggable([](DragPhase p, float dx, float) -> std::optional<Msg> {
    if (p == DragPhase::End)
      return std::nullopt;
    return Click{static_cast<int>(dx)};
  });
  EXPECT_EQ(take_msg<Msg>((*v.node().rare->on_drag)(DragPhase::Move, 5, 0)), Msg(Click{5}));
  EXPECT_FALSE((*v.node().rare->on_drag)(DragPhase::End, 5, 0).has_value());
}

// Each record of a gesture is made with a fresh state; a click without a pointer presses a
// state of its own and leaves every record alone.
TEST(View, AGestureMakesAFreshStatePerRecord) {
  // The gesture's per-record state; steps counts the calls made on one state.
  struct Count {
    int steps = 0;
  };
  const V v = V{}.gesture<Count>(
      [](Count& c, float x, float, float, float) -> std::optional<Msg> {
        return Click{++c.steps * 100 + static_cast<int>(x)};
      },
      [](Count& c, float dx, float) -> std::optional<Msg> {
        return Click{++c.steps * 100 + static_cast<int>(dx)};
      },
      [](Count& c) -> std::optional<Msg> { return Click{c.steps}; });
  const auto& rare = *v.node().rare;
  // Each call of rare.gesture makes a new record with its own Count. For first, press at x 7 gives
  // 1×100+7 and move by 3 gives 2×100+3.
  auto first = (*rare.gesture)();
  EXPECT_EQ(take_msg<Msg>(first->press(7, 0, 10, 10)), Msg(Click{107}));
  EXPECT_EQ(take_msg<Msg>(first->move(3, 0)), Msg(Click{203}));
  // The plain click runs press on a Count of its own, 1×100+5, without touching first.
  EXPECT_EQ(take_msg<Msg>((*rare.on_click_at)(5, 5, 10, 10)), Msg(Click{105}));
  auto second = (*rare.gesture)();
  EXPECT_EQ(take_msg<Msg>(second->press(1, 0, 10, 10)), Msg(Click{101}));
  // first has taken two steps and second one, so their releases report 2 and 1.
  EXPECT_EQ(take_msg<Msg>(first->release()), Msg(Click{2}));
  EXPECT_EQ(take_msg<Msg>(second->release()), Msg(Click{1}));
}

TEST(View, CopiedMessagesShareTheirPayloadAndCloneAsPlainValues) {
  // A thousand floats behind a shared pointer to const, standing for a large immutable payload.
  auto cells = std::make_shared<const std::vector<float>>(1000, 0.5f);
  const V a = V{}.on_click(Plan{cells});
  const V b = a; // a deep copy of the node
  // same_box reports that both copies of the view hold the same boxed message.
  EXPECT_TRUE(b.node().on_click.same_box(a.node().on_click));
  const auto delivered = take_msg<Msg>(b.node().on_click);
  ASSERT_TRUE(delivered.has_value());
  EXPECT_EQ(std::get<Plan>(*delivered).cells, cells); // same world, not a copy of it
}

TEST(View, PaintersAreSharedOnCopy) {
  const V v = V{}.paint_with([](platform::vector::Scene&, tavok_text::Typesetter&, PaintRect) {})
                  .paint_over([](platform::vector::Scene&, tavok_text::Typesetter&, PaintRect) {})
                  .gpu_paint_with([](auto&&...) {});
  const V copy = v;
  // Painters are compared by pointer, so equality means the copy shares them, while the ViewRare
  // that holds two of them is a separate object.
  EXPECT_EQ(copy.node().painter, v.node().painter);
  EXPECT_EQ(copy.node().rare->over_painter, v.node().rare->over_painter);
  EXPECT_EQ(copy.node().rare->gpu_painter, v.node().rare->gpu_painter);
  EXPECT_NE(copy.node().rare.get(), v.node().rare.get()); // the extras themselves are copied
}

TEST(View, AnimationBuildersFillTheEnterSpec) {
  const Affine down{1, 0, 0, 1, 0, 24};
  const V v = V{}.animated_enter_from(9, std::chrono::milliseconds(320), down);
  const EnterExitSpec& s = *v.node().rare->enter_exit;
  EXPECT_EQ(s.key, 9u);
  EXPECT_EQ(s.duration, std::chrono::milliseconds(320));
  // enter and fade are on and every exit option is off; the easing is ease_out_cubic, checked by
  // sampling at 0.5.
  EXPECT_TRUE(s.enter && s.fade);
  EXPECT_FALSE(s.exit || s.underlay_ghost || s.exit_no_fade || s.content_key || s.exit_to);
  EXPECT_EQ(s.from, down);
  EXPECT_EQ(s.easing(0.5f), anim::ease_out_cubic(0.5f));
  // animated_inout also turns on exit.
  EXPECT_TRUE(V{}.animated_inout(1, std::chrono::milliseconds(160)).node().rare->enter_exit->exit);
}

// Every builder once: each sets its field, and rare builders share one ViewRare.
TEST(View, EveryBuilderSetsItsField) {
  using O = std::optional<Msg>;
  const Color c{0.1f, 0.2f, 0.3f, 1};
  // Later builders of the same field win: size overrides width and height, absolute overrides
  // position(Relative), and text_weight after text_aligned leaves 700.
  const V v =
      V{}.style(Style{})
          .display(Display::Flex)
          .row()
          .column()
          .flex_direction(FlexDirection::Row)
          .flex_wrap(FlexWrap::Wrap)
          .width(pt(10))
          .height(pct(50))
          .size(pt(1), pt(2))
          .min_width(pt(0))
          .min_height(pt(0))
          .max_width(kAuto)
          .max_height(kAuto)
          .padding(1)
          .padding(1, 2)
          .padding(1, 2, 3, 4)
          .margin(1)
          .margin(1, 2, 3, 4)
          .gap(2)
          .gap(3, 4)
          .flex_grow(1)
          .flex_shrink(1)
          .flex_basis(pt(5))
          .align_items(AlignItems::Center)
          .align_self(AlignItems::End)
          .justify_content(AlignContent::SpaceBetween)
          .align_content(AlignContent::Center)
          .aspect_ratio(2)
          .overflow(Overflow::Clip, Overflow::Visible)
          .position(Position::Relative)
          .inset(kAuto, kAuto, kAuto, kAuto)
          .absolute(pt(3), pt(4))
          .fill(c)
          .hover_fill(c)
          .pressed_fill(c)
          .corner_radius(4)
          .corner_radii({1, 2, 3, 4})
          .alpha(0.5f)
          .fill_gradient(std::nullopt)
          .gradient_absolute(true)
          .border(1, c)
          .shadow({c, 1, 2, 3, 4})
          .effects({{}})
          .image(Image{}, image_fit::kCover)
          .blend(BlendMode{})
          .over_layer()
          .clip_children()
          .backdrop_blur(3)
          .filters({BlurFilter{2}, ColorMatrixFilter{}})
          .text_aligned("t", 12, c, 2)
          .text_weight(700)
          .text_line_height(1.5f)
          .text_no_wrap()
          .text_max_lines(2, true)
          .text_family("Inter")
          .text_italic()
          .text_underline()
          .text_strikethrough()
          .text_break_anywhere()
          .text_letter_spacing(1)
          .text_runs({})
          .text_spans({})
          .on_click(Click{1})
          .on_pointer_enter(Click{2})
          .on_pointer_leave(Click{3})
          .on_right_click(Click{4})
          .on_middle_click(Click{5})
          .on_double_tap(Click{6})
          .on_long_press(Click{7})
          .on_spring(Click{8})
          .on_click_at([](float, float, float, float) -> O { return Click{9}; })
          .on_press_at([](float, float, float, float) { return Msg(Click{10}); })
          .on_right_click_at([](float, float, float, float) -> O { return std::nullopt; })
          .on_right_click_screen([](float, float, float, float) -> O { return std::nullopt; })
          .on_pointer_move([](float, float, float, float) -> O { return std::nullopt; })
          .on_double_tap_at([](float, float, float, float) -> O { return std::nullopt; })
          .on_long_press_at([](float, float, float, float) -> O { return std::nullopt; })
          .draggable([](DragPhase, float, float) -> O { return std::nullopt; })
          .draggable_at([](DragPhase, float dx, float, float, float) -> O {
            // dx is the second argument, so on_drag_at(Move, 3, …) yields Click{3}.
            return Click{static_cast<int>(dx)};
          })
          .on_drag_fling([](DragPhase, float, float) -> O { return std::nullopt; })
          .on_drop([](const SharedDragPayload& payload) -> O {
            // The payload given to drag_payload has two paths, so on_drop yields Click{2}.
            return Click{static_cast<int>(payload->paths.size())};
          })
          .on_scroll([](float, float) -> O { return std::nullopt; })
          .on_scroll_consume([](float dx, float dy) {
            // The handler returns its message with the scroll left over, half of each delta: 4 and
            // 8 leave 2 and 4.
            return std::tuple<O, float, float>{Click{11}, dx / 2, dy / 2};
          })
          .on_scale([](std::uint8_t, float, float, float) -> O { return std::nullopt; })
          .on_rotate([](std::uint8_t, float, float, float) -> O { return std::nullopt; })
          .drag_payload({"uno", {"/a", "/b"}})
          .drag_key(5)
          .focus_key(6)
          .selectable(7)
          .press_key(8)
          .double_tap_mode(1)
          .cursor(cursor::kGrab)
          .transform(Affine{})
          .translate_rel(0.5f, 0)
          .transform_origin({})
          .sticky({.top = 1.0f})
          .intrinsic_size(3, 4)
          .geometry_id(9)
          .clip_path("M0 0 L1 1 Z", 1)
          .clip_polygon({{0, 0, 0, 0}})
          .clip_ellipse({})
          .clip_inset({})
          .clip_padding({})
          .mask_image(Image{})
          .mask_layers({})
          .mask_placement({})
          .memo(1, 2, [] { return V{}; })
          .layout_builder([](float, float) { return V{}; })
          .repaint_boundary(3)
          .enter_exit({})
          .size_anim({})
          .hero({})
          .ripple({})
          .role(role::kButton)
          .aria_label("l")
          .aria_value("v")
          .aria_description("d")
          .aria_disabled(true)
          .aria_expanded(true)
          .aria_checked(false)
          .aria_focused(true)
          .alt_text("alt")
          .a11y_subtree(std::make_shared<const ArbolAccesible>())
          .a11y_action([](std::uint32_t) -> O { return std::nullopt; });
  const ViewNode& n = v.node();
  std::uint64_t nodes = 0, rare = 0;
  censo_rec(n, nodes, rare);
  // All the rare builders share one ViewRare, so the count is one.
  EXPECT_EQ(rare, 1u);
  EXPECT_EQ(n.style.position, Position::Absolute);
  EXPECT_EQ(n.text->weight, 700);
  EXPECT_EQ(n.semantics->role, role::kButton);
  const ViewRare& r = *n.rare;
  EXPECT_EQ(take_msg<Msg>((*r.on_drag_at)(DragPhase::Move, 3, 0, 1, 1)), Msg(Click{3}));
  EXPECT_EQ(take_msg<Msg>((*r.on_press_at)(0, 0, 0, 0)), Msg(Click{10}));
  // The returned tuple arrives as a ScrollConsumed with msg, dx and dy fields.
  const ScrollConsumed left = (*r.on_scroll_consume)(4, 8);
  EXPECT_EQ(take_msg<Msg>(left.msg), Msg(Click{11}));
  EXPECT_EQ(left.dx, 2);
  EXPECT_EQ(left.dy, 4);
  const SharedDragPayload payload = r.drag_payload;
  EXPECT_EQ(take_msg<Msg>((*r.on_drop)(payload)), Msg(Click{2}));
  // on_spring stores its message as spring_msg.
  EXPECT_EQ(take_msg<Msg>(r.spring_msg), Msg(Click{8}));
  EXPECT_EQ(r.filters.size(), 2u);
  // repaint_boundary(3) is stored as cache_boundary.
  EXPECT_EQ(r.cache_boundary, 3u);
  // memo stores its builder inside memo, and layout_builder gets a field of its own.
  EXPECT_TRUE(r.memo && r.memo->builder && r.layout_builder);
  EXPECT_EQ(*n.semantics->description, "d");
}

} // namespace
