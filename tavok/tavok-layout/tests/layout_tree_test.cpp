/*
 * Tests of LayoutTree and ComputedLayout: a lone root, nested flex children with rounding, refusal
 * of foreign and stale ids, and engine errors. They also cover the map's shrink and growth rules
 * and reuse of a previous layout with a measure function that counts its calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "tavok_layout/tavok_layout.h"

namespace {

using namespace tavok_layout;
namespace fg = platform::flexgrid;

Style sized(fg::Dimension w, fg::Dimension h) {
  Style s;
  s.size = {w, h};
  return s;
}

TEST(LayoutTree, RootWithoutChildrenGivesOneRectAtTheOrigin) {
  LayoutTree tree;
  EXPECT_EQ(tree.engine().capacity(), 16u);
  // Percent sizes resolve against the 800 × 600 window, so the root fills it from the origin.
  const NodeId root = *tree.leaf(sized(fg::pct(100), fg::pct(100)));
  const auto layout = tree.compute(root, 800, 600);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->size(), 1u);
  EXPECT_EQ(layout->get(root), (Rect{0, 0, 800, 600}));
}

TEST(LayoutTree, ChildRectsAreAbsoluteAndWholeWithRounding) {
  LayoutTree tree;
  EXPECT_TRUE(tree.rounding());
  Style third;
  third.flex_grow = 1;
  third.flex_basis = fg::pt(0);
  Style inner_style = sized(fg::pt(10), fg::pt(10));
  inner_style.margin = {fg::pt(2.5f), fg::pt(0), fg::pt(1.25f), fg::pt(0)};
  const NodeId inner = *tree.leaf(inner_style);
  const NodeId a = *tree.leaf(third);
  const NodeId b = *tree.node(third, std::vector<NodeId>{inner});
  const NodeId c = *tree.leaf(third);
  Style root_style = sized(fg::pt(100), fg::pt(30));
  root_style.padding = {fg::pt(5), fg::pt(5), fg::pt(5), fg::pt(5)};
  const NodeId root = *tree.node(root_style, std::vector<NodeId>{a, b, c});
  const auto layout = tree.compute(root, 800, 600);
  ASSERT_TRUE(layout);
  // Thirds of 90 start at 5, 35 and 65; the child of b sits 2.5, 1.25 inside it.
  EXPECT_EQ(layout->get(b), (Rect{35, 5, 30, 20}));
  // x = 35 + 2.5 = 37.5 and y = 5 + 1.25 = 6.25 round to 38 and 6.
  EXPECT_EQ(layout->get(inner), (Rect{38, 6, 10, 10}));
  for (NodeId n : {root, a, b, c, inner}) {
    const Rect r = *layout->get(n);
    for (float v : {r.x, r.y, r.w, r.h}) EXPECT_EQ(v, std::floor(v));
  }
}

TEST(LayoutTree, UnknownAndForeignIdsAreAbsent) {
  LayoutTree tree, other;
  const NodeId root = *tree.leaf({});
  const NodeId foreign = *other.leaf({});
  // Each tree made one leaf, so the values match and only the tree identity tells them apart.
  ASSERT_EQ(foreign.value, root.value);  // same slot and generation, another tree
  const auto layout = tree.compute(root, 100, 100);
  ASSERT_TRUE(layout);
  EXPECT_TRUE(layout->get(root).has_value());
  // The map is tagged with tree's identity, so the foreign id misses even though an equal value is
  // stored.
  EXPECT_FALSE(layout->get(foreign).has_value());
  EXPECT_FALSE(layout->get(NodeId::make(5, 0)).has_value());
  EXPECT_FALSE(layout->get(NodeId{}).has_value());
  EXPECT_FALSE(tree.contains(foreign));
  EXPECT_FALSE(tree.node({}, std::vector<NodeId>{foreign}).has_value());
  EXPECT_FALSE(tree.compute(foreign, 10, 10).has_value());
}

TEST(LayoutTree, EngineErrorsBecomeLayoutErrors) {
  LayoutTree tree;
  const NodeId child = *tree.leaf({});
  ASSERT_TRUE(tree.node({}, std::vector<NodeId>{child}));
  // Adding the same child to a second node is refused by the engine, and its message is kept.
  const auto again = tree.node({}, std::vector<NodeId>{child});
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().display(), "flexgrid: " + again.error().message);
  EXPECT_EQ(again.error().debug(), "Engine(" + again.error().message + ")");
  tree.clear();
  EXPECT_FALSE(tree.contains(child));
  EXPECT_FALSE(tree.compute(child, 10, 10).has_value());
}

TEST(ComputedLayout, ClearShrinksOnlyOversizedStorage) {
  ComputedLayout small;
  small.reserve(100);
  ASSERT_GE(small.capacity(), 100u);
  for (std::uint32_t i = 0; i < 3; ++i) small.insert(NodeId::make(i, 0), {});
  // 3 entries against a capacity of 112 (128 slots): 112 > 4 × 3, so storage drops to slots_for(6)
  // = 8 slots, a capacity of 7.
  small.limpiar();
  EXPECT_TRUE(small.empty());
  EXPECT_GE(small.capacity(), 6u);
  EXPECT_LT(small.capacity(), 20u);

  ComputedLayout busy;
  busy.reserve(100);
  const std::size_t cap = busy.capacity();
  for (std::uint32_t i = 0; i < 30; ++i) busy.insert(NodeId::make(i, 0), {});
  // 30 entries: 112 is not above 4 × 30 = 120, so the slots are only emptied and the capacity
  // stays.
  busy.limpiar();
  EXPECT_TRUE(busy.empty());
  EXPECT_EQ(busy.capacity(), cap);
  EXPECT_FALSE(busy.get(NodeId::make(3, 0)).has_value());
}

TEST(ComputedLayout, InsertReplacesAndGrows) {
  ComputedLayout map;
  for (std::uint32_t i = 0; i < 1000; ++i) map.insert(NodeId::make(i, 1), {float(i), 0, 1, 1});
  // Reinserting key 7 overwrites its slot, leaving the count at 1000.
  map.insert(NodeId::make(7, 1), {70, 0, 1, 1});
  EXPECT_EQ(map.size(), 1000u);
  EXPECT_EQ(map.get(NodeId::make(7, 1))->x, 70);
  EXPECT_EQ(map.get(NodeId::make(999, 1))->x, 999);
  EXPECT_FALSE(map.get(NodeId::make(7, 2)).has_value());
  // Ids with every bit set are keys like any other.
  map.insert(NodeId{~std::uint64_t{0}}, {1, 2, 3, 4});
  EXPECT_EQ(map.get(NodeId{~std::uint64_t{0}}), (Rect{1, 2, 3, 4}));
}

// Leaves that measure like text: 10 px per character on one line.
struct Measurer {
  std::map<std::uint64_t, float> widths;
  int calls = 0;
  ContentSize operator()(NodeId n, KnownSize known, AvailableSize) {
    ++calls;
    const auto it = widths.find(n.value);
    const float w = it == widths.end() ? 0 : it->second;
    // A size fixed by the style or parent wins; otherwise the leaf gets its table width and a
    // height of 20.
    return {known.width.value_or(w), known.height.value_or(20)};
  }
};

TEST(LayoutTree, RecycledLayoutKeepsItsStorageAndRectangles) {
  LayoutTree tree;
  Measurer m;
  std::vector<NodeId> leaves;
  for (int i = 0; i < 50; ++i) {
    const NodeId l = *tree.leaf({});
    m.widths[l.value] = static_cast<float>(10 * (i % 7 + 1));
    leaves.push_back(l);
  }
  Style col;
  col.flex_direction = fg::FlexDirection::Column;
  col.align_items = fg::AlignItems::FlexStart;
  const NodeId root = *tree.node(col, leaves);
  auto first = tree.compute_with_measure_reciclando(root, 400, 300, m, std::nullopt);
  ASSERT_TRUE(first);
  const ComputedLayout copy = *first;
  const std::size_t cap = first->capacity();
  // In a column of 20 px leaves, leaf 3 starts at y = 3 × 20 = 60, and flex-start keeps its
  // measured width of 10 × 4 = 40.
  EXPECT_EQ(first->get(leaves[3]), (Rect{0, 60, 40, 20}));
  m.calls = 0;
  auto second = tree.compute_with_measure_reciclando(root, 400, 300, m, std::move(*first));
  ASSERT_TRUE(second);
  EXPECT_EQ(m.calls, 0);  // nothing changed: nothing is measured again
  // Growing from empty, 51 rectangles reached 64 slots, a capacity of 56. That is not above 4 ×
  // 51, so limpiar kept the slots.
  EXPECT_EQ(second->capacity(), cap);
  for (NodeId l : leaves) EXPECT_EQ(second->get(l), copy.get(l));

  // A changed style re-lays out that node; an equal style does not.
  EXPECT_FALSE(tree.set_style(leaves[0], Style{}));
  Style wider;
  wider.size.width = fg::pt(77);
  EXPECT_TRUE(tree.set_style(leaves[0], wider));
  auto third = tree.compute_with_measure_reciclando(root, 400, 300, m, std::move(*second));
  ASSERT_TRUE(third);
  EXPECT_EQ(third->get(leaves[0])->w, 77);
  // In a column the other leaves keep their measured widths and 20 px rows, so their rectangles
  // match the first run.
  EXPECT_EQ(third->get(leaves[1]), copy.get(leaves[1]));
}

}  // namespace
