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

std::pair<std::uint64_t, std::uint64_t> census(const V& v) {
  std::uint64_t nodes = 0, rare = 0;
  censo_rec(v, nodes, rare);
  return {nodes, rare};
}

TEST(View, RareExtrasAreMadeOnceAndReadAsDefaultsBefore) {
  V plain = V{}.fill(Color{1, 0, 0, 1});
  EXPECT_FALSE(plain.node().rare);
  const ViewRare& d = plain.node().rare_or_default();
  EXPECT_EQ(d.cursor, cursor::kAbsent);
  EXPECT_EQ(d.image_fit, image_fit::kUnset);
  EXPECT_FALSE(d.blend.has_value());
  EXPECT_FALSE(d.on_drag);
  EXPECT_EQ(census(plain), (std::pair<std::uint64_t, std::uint64_t>{1, 0}));

  V one = std::move(plain).cursor(cursor::kPointer);
  const ViewRare* first = one.node().rare.get();
  ASSERT_NE(first, nullptr);
  V two = std::move(one).focus_key(7);
  EXPECT_EQ(two.node().rare.get(), first);
  EXPECT_EQ(two.node().rare->cursor, cursor::kPointer);
  EXPECT_EQ(two.node().rare->focus_key, 7u);
}

TEST(View, SemanticsBuilders) {
  EXPECT_FALSE(V{}.aria_focused(false).node().semantics.has_value());
  const V r = V{}.role(role::kSlider);
  ASSERT_TRUE(r.node().semantics.has_value());
  const SemanticsSpec& s = *r.node().semantics;
  EXPECT_EQ(s.role, role::kSlider);
  EXPECT_FALSE(s.checked || s.pressed || s.expanded || s.disabled || s.read_only || s.required ||
               s.hidden || s.focused);
  EXPECT_FALSE(s.label || s.value || s.description);

  std::string owned = "Volumen";
  const V l = V{}.aria_label(owned).aria_value("3").aria_focused(true).aria_expanded(false);
  EXPECT_EQ(*l.node().semantics->label, "Volumen");
  EXPECT_EQ(*l.node().semantics->value, "3");
  EXPECT_EQ(l.node().semantics->focused, true);
  EXPECT_EQ(l.node().semantics->expanded, false);
  EXPECT_EQ(l.node().semantics->role, role::kNone);  // other fields keep their values
}

TEST(View, AlphaIsClamped) {
  const std::pair<float, float> cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.25f, 0.25f}};
  for (auto [given, stored] : cases) EXPECT_EQ(V{}.alpha(given).node().alpha, stored) << given;
}

TEST(View, TextAlignedResetsEveryOtherTextField) {
  V v = V{}.text_aligned("uno", 12, Color{0, 0, 0, 1}, 0)
            .text_max_lines(2, true)
            .text_family("Inter")
            .text_weight(700)
            .text_runs({{0, 1, Color{1, 0, 0, 1}}})
            .text_no_wrap();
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
  EXPECT_EQ(census(parent), (std::pair<std::uint64_t, std::uint64_t>{3, 1}));
  V empty = std::move(parent).children({});
  EXPECT_TRUE(empty.node().children.empty());
}

TEST(View, HandlersReturnTheirMessagesAndTheReplacedOneIsReleased) {
  auto captured = std::make_shared<int>(1);
  std::weak_ptr<int> watch = captured;
  V v = V{}.on_click_at([c = std::move(captured)](float, float, float, float) -> std::optional<Msg> {
    return Click{*c};
  });
  EXPECT_FALSE(watch.expired());
  v = std::move(v).on_click_at(
      [](float x, float y, float w, float h) { return std::optional<Msg>(Moved{x, y, w, h}); });
  EXPECT_TRUE(watch.expired());  // the first handler had its only reference in the node

  const AnyMsg m = (*v.node().rare->on_click_at)(1, 2, 3, 4);
  EXPECT_EQ(take_msg<Msg>(m), Msg(Moved{1, 2, 3, 4}));
  EXPECT_FALSE(take_msg<int>(m).has_value());  // another message type reads as none

  v = std::move(v).draggable([](DragPhase p, float dx, float) -> std::optional<Msg> {
    if (p == DragPhase::End) return std::nullopt;
    return Click{static_cast<int>(dx)};
  });
  EXPECT_EQ(take_msg<Msg>((*v.node().rare->on_drag)(DragPhase::Move, 5, 0)), Msg(Click{5}));
  EXPECT_FALSE((*v.node().rare->on_drag)(DragPhase::End, 5, 0).has_value());
}

TEST(View, CopiedMessagesShareTheirPayloadAndCloneAsPlainValues) {
  auto cells = std::make_shared<const std::vector<float>>(1000, 0.5f);
  const V a = V{}.on_click(Plan{cells});
  const V b = a;  // a deep copy of the node
  EXPECT_TRUE(b.node().on_click.same_box(a.node().on_click));
  const auto delivered = take_msg<Msg>(b.node().on_click);
  ASSERT_TRUE(delivered.has_value());
  EXPECT_EQ(std::get<Plan>(*delivered).cells, cells);  // same world, not a copy of it
}

TEST(View, PaintersAreSharedOnCopy) {
  const V v = V{}.paint_with([](platform::vector::Scene&, tavok_text::Typesetter&, PaintRect) {})
                  .paint_over([](platform::vector::Scene&, tavok_text::Typesetter&, PaintRect) {})
                  .gpu_paint_with([](auto&&...) {});
  const V copy = v;
  EXPECT_EQ(copy.node().painter, v.node().painter);
  EXPECT_EQ(copy.node().rare->over_painter, v.node().rare->over_painter);
  EXPECT_EQ(copy.node().rare->gpu_painter, v.node().rare->gpu_painter);
  EXPECT_NE(copy.node().rare.get(), v.node().rare.get());  // the extras themselves are copied
}

TEST(View, AnimationBuildersFillTheEnterSpec) {
  const Affine down{1, 0, 0, 1, 0, 24};
  const V v = V{}.animated_enter_from(9, std::chrono::milliseconds(320), down);
  const EnterExitSpec& s = *v.node().rare->enter_exit;
  EXPECT_EQ(s.key, 9u);
  EXPECT_EQ(s.duration, std::chrono::milliseconds(320));
  EXPECT_TRUE(s.enter && s.fade);
  EXPECT_FALSE(s.exit || s.underlay_ghost || s.exit_no_fade || s.content_key || s.exit_to);
  EXPECT_EQ(s.from, down);
  EXPECT_EQ(s.easing(0.5f), anim::ease_out_cubic(0.5f));
  EXPECT_TRUE(V{}.animated_inout(1, std::chrono::milliseconds(160)).node().rare->enter_exit->exit);
}

}  // namespace
