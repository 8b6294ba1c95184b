// The node table (ids with generations, structural errors), dirty marking, the layout
// cache, and rounded against unrounded results.

#include <gtest/gtest.h>

#include "fixture.h"

using namespace fixture;
using fg::NodeId;
using fg::TreeError;

namespace {

// Checks that ids stay dead after remove and clear. Removal frees the slot, and the next new_leaf
// takes that slot under another generation, so the stale id no longer matches.
TEST(Tree, RemovedAndClearedIdsNameNoNode) {
  fg::Tree tree;
  const NodeId a = *tree.new_leaf({});
  ASSERT_TRUE(tree.remove(a));
  EXPECT_FALSE(tree.contains(a));
  const NodeId b = *tree.new_leaf({});
  EXPECT_EQ(b.slot(), a.slot()); // the slot is re-used under a new generation
  EXPECT_NE(b.generation(), a.generation());
  EXPECT_TRUE(tree.contains(b));
  // A stale id is refused by a mutating call as well, not only by contains.
  EXPECT_FALSE(tree.mark_dirty(a).has_value());

  // After clear the table is empty, and b stays dead even once c exists, so clear does not hand
  // out an id equal to b.
  tree.clear();
  EXPECT_FALSE(tree.contains(b));
  EXPECT_EQ(tree.size(), 0u);
  const NodeId c = *tree.new_leaf({});
  EXPECT_TRUE(tree.contains(c));
  EXPECT_FALSE(tree.contains(b));
}

// Each structural check must fail with its own error kind.
TEST(Tree, StructuralErrorsAreReported) {
  fg::Tree tree;
  const NodeId leaf = *tree.new_leaf({});
  const NodeId parent = *tree.new_node({}, std::vector<NodeId>{leaf});

  // An id built by hand rather than returned by the tree names no live node, so it gives
  // UnknownNode.
  const NodeId dead = NodeId::make(99, 0);
  auto unknown = tree.new_node({}, std::vector<NodeId>{dead});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().kind, TreeError::Kind::UnknownNode);

  // leaf already belongs to parent, so giving it a second parent is refused rather than moving it.
  auto adopted = tree.new_node({}, std::vector<NodeId>{leaf});
  ASSERT_FALSE(adopted);
  EXPECT_EQ(adopted.error().kind, TreeError::Kind::ChildHasParent);

  // Making parent a child of its own child would close a cycle, which is reported as
  // ChildIsAncestor.
  auto cycle = tree.set_children(leaf, std::vector<NodeId>{parent});
  ASSERT_FALSE(cycle);
  EXPECT_EQ(cycle.error().kind, TreeError::Kind::ChildIsAncestor);

  // Only the message is checked for a duplicated child, not the kind.
  auto twice = tree.set_children(parent, std::vector<NodeId>{leaf, leaf});
  ASSERT_FALSE(twice);
  EXPECT_FALSE(twice.error().message.empty());
  EXPECT_EQ(tree.children(parent).size(), 1u); // a failed edit changes nothing
}

// Lays out once so that every node starts clean. Then confirms that set_style returns whether the
// style changed, and that a change dirties only the node and its ancestor chain (a, row, root)
// while b and other stay clean.
TEST(Tree, StyleChangesMarkTheNodeAndItsAncestorsOnly) {
  auto b =
      build(box("root", {w(200), h(100)},
                {box("row", {}, {box("a", {w(10)}), box("b", {w(10)})}), box("other", {w(10)})}));
  b->compute(200, 100);
  for (const auto& [name, id] : b->names)
    EXPECT_FALSE(b->tree.is_dirty(id)) << name;

  // Setting an equal style returns false and marks nothing.
  fg::Style same = b->tree.style(b->id("a"));
  EXPECT_FALSE(*b->tree.set_style(b->id("a"), same));
  EXPECT_FALSE(b->tree.is_dirty(b->id("row")));

  same.size.width = fg::pt(20);
  EXPECT_TRUE(*b->tree.set_style(b->id("a"), same));
  EXPECT_TRUE(b->tree.is_dirty(b->id("a")));
  EXPECT_TRUE(b->tree.is_dirty(b->id("row")));
  EXPECT_TRUE(b->tree.is_dirty(b->id("root")));
  EXPECT_FALSE(b->tree.is_dirty(b->id("b")));
  EXPECT_FALSE(b->tree.is_dirty(b->id("other")));
}

// A column of rows of text leaves, like a side panel of labels.
N panel(int rows) {
  std::vector<N> kids;
  for (int r = 0; r < rows; ++r) {
    const std::string n = std::to_string(r);
    // Each row adds itself plus three children, so panel(40) has 40 × 4 + 1 = 161 nodes.
    kids.push_back(box("row" + n, {fixture::gap(8, 0)},
                       {text("label" + n, "label number " + n, {grow(1), shrink(1)}),
                        box("track" + n, {w(80), h(12)}), text("value" + n, "0.50")}));
  }
  return box("root", {column(), w(300)}, std::move(kids));
}

// A second compute with nothing changed must call no measure function and lay out no node. The
// whole request is answered by the root's cache entry, and the output must match the first pass.
TEST(Cache, RelayoutWithNothingDirtyDoesNoWork) {
  auto b = build(panel(40));
  b->compute(300, 2000);
  const std::string first = dump(*b);
  // Both the fixture's counter and the tree's stats are reset, so only the second pass is counted.
  b->tree.reset_stats();
  b->measure_calls = 0;
  b->compute(300, 2000);
  EXPECT_EQ(b->measure_calls, 0);
  EXPECT_EQ(b->tree.stats().measure_calls, 0u);
  EXPECT_EQ(b->tree.stats().node_layouts, 0u);
  EXPECT_EQ(b->tree.stats().cache_hits, 1u); // the root answers from its cache
  EXPECT_EQ(dump(*b), first);
}

// The text lives in the fixture's texts table, not in the style, so the tree cannot see the change
// and mark_dirty is called by hand.
TEST(Cache, OneDirtyLeafRelaysOutOnlyItsAncestors) {
  auto b = build(panel(40));
  b->compute(300, 2000);
  const NodeId leaf = b->id("label7");
  b->texts[leaf.value] = "a much longer label that now wraps onto more lines";
  ASSERT_TRUE(b->tree.mark_dirty(leaf));
  b->tree.reset_stats();
  b->measure_calls = 0;
  // Cleared so that the loop below sees only the ids measured during the second pass.
  b->measured.clear();
  b->compute(300, 2000);
  // The leaf, its row and the root run again; every other row and its leaves hit their
  // caches. (The row runs a few times, for its base size, cross size and final layout.)
  const auto row = b->tree.children(b->id("row7"));
  // Every remeasured node must be a child of row7. label7's siblings may be measured again because
  // their row lays out again.
  for (NodeId m : b->measured) {
    EXPECT_TRUE(std::find(row.begin(), row.end(), m) != row.end());
  }
  EXPECT_GE(b->measure_calls, 1);
  // Bounds the relayout work well below the 161 nodes of the tree.
  EXPECT_LE(b->tree.stats().node_layouts, 20u); // of 161 nodes

  // The result equals a layout from scratch.
  auto fresh = build(panel(40));
  fresh->texts[fresh->id("label7").value] = b->texts[leaf.value];
  fresh->compute(300, 2000);
  EXPECT_EQ(dump(*b), dump(*fresh));
  EXPECT_EQ(b->tree.layout(leaf).size.height, 80);
}

// The cache also depends on available space. Narrowing from 200 to 100 must lay the text out again
// without any mark_dirty, so it wraps into a 100-wide box and its height goes from 20 to 40.
TEST(Cache, NewAvailableSizeLaysOutAgain) {
  auto b = build(box("root", {}, {text("t", "aaaa bbbb cccc", {shrink(1)})}));
  b->compute(200, 100);
  EXPECT_EQ(b->tree.layout(b->id("t")).size.height, 20);
  b->compute(100, 100);
  EXPECT_EQ(b->tree.layout(b->id("t")).size.width, 100);
  EXPECT_EQ(b->tree.layout(b->id("t")).size.height, 40);
}

// Three equal growers share 100, so each is 33.333 unrounded. For b the left edge 33.333 rounds to
// 33 and the right edge 66.667 rounds to 67, giving width 67 − 33 = 34 rather than round(33.333) =
// 33.
TEST(Rounding, UnroundedLayoutKeepsFractions) {
  auto b = build(box("root", {w(100), h(10)},
                     {box("a", {grow(1)}), box("b", {grow(1)}), box("c", {grow(1)})}));
  b->compute(800, 600);
  const fg::Layout& u = b->tree.unrounded_layout(b->id("b"));
  EXPECT_NEAR(u.location.x, 33.333f, 1e-3);
  EXPECT_NEAR(u.size.width, 33.333f, 1e-3);
  const fg::Layout& r = b->tree.layout(b->id("b"));
  EXPECT_EQ(r.location.x, 33);
  EXPECT_EQ(r.size.width, 34);
}

TEST(Rounding, NestedEdgesSnapToAbsolutePixels) {
  // Offsets of 0.4 at each of three levels: absolute 0.4, 0.8, 1.2 round to 0, 1, 1, so
  // relative rounded positions are 0, 1, 0 rather than each level's own rounding (0, 0, 0).
  auto b = build(box("l1", {padding(fg::pt(0.4f), fg::pt(0), fg::pt(0), fg::pt(0))},
                     {box("l2", {padding(fg::pt(0.4f), fg::pt(0), fg::pt(0), fg::pt(0))},
                          {box("l3", {padding(fg::pt(0.4f), fg::pt(0), fg::pt(0), fg::pt(0))},
                               {box("l4", {w(10), h(10)})})})}));
  b->compute(100, 100);
  EXPECT_EQ(b->tree.layout(b->id("l2")).location.x, 0);
  EXPECT_EQ(b->tree.layout(b->id("l3")).location.x, 1);
  EXPECT_EQ(b->tree.layout(b->id("l4")).location.x, 0);
  // Both edges of l4 shift by the same rounded amount (1.2 → 1, 11.2 → 11), so its width stays 10.
  EXPECT_EQ(b->tree.layout(b->id("l4")).size.width, 10);
}

// Checks that rounding follows a moved ancestor even when the descendants are not restyled. The
// edited tree must dump the same as one built with the final padding.
TEST(Rounding, MovedAncestorReroundsUnchangedDescendants) {
  // Builds four nested boxes in which only l1's left padding varies.
  auto chain = [](float first) {
    return box("l1", {padding(fg::pt(first), fg::pt(0), fg::pt(0), fg::pt(0))},
               {box("l2", {padding(fg::pt(0.3f), fg::pt(0), fg::pt(0), fg::pt(0))},
                    {box("l3", {padding(fg::pt(0.3f), fg::pt(0), fg::pt(0), fg::pt(0))},
                         {box("l4", {w(10), h(10)})})})});
  };
  auto live = build(chain(0.0f));
  live->compute(100, 100);
  // Only l1's padding changes: l2 moves by 0.4, l3 and l4 keep their relative boxes.
  fg::Style s = live->tree.style(live->id("l1"));
  s.padding.left = fg::pt(0.4f);
  ASSERT_TRUE(*live->tree.set_style(live->id("l1"), s));
  live->compute(100, 100);
  auto fresh = build(chain(0.4f));
  fresh->compute(100, 100);
  // Before the edit the absolute edges of l2, l3 and l4 are 0, 0.3 and 0.6, which round to 0, 0
  // and 1, so l4's rounded x was 1. The edit flips it to 0.
  EXPECT_EQ(dump(*live), dump(*fresh));
  // Absolute edges 0.4, 0.7, 1.0 round to 0, 1, 1.
  EXPECT_EQ(live->tree.layout(live->id("l3")).location.x, 1);
  EXPECT_EQ(live->tree.layout(live->id("l4")).location.x, 0);
}

// Records every measure call, to check what the leaf's measure function is given.
TEST(Measure, CalledWithContentBoxAndConstraints) {
  struct Call {
    fg::Size<fg::OptF> known;
    fg::Size<fg::AvailableSpace> avail;
  };
  std::vector<Call> calls;
  fg::Tree tree;
  fg::Style leaf_style;
  leaf_style.padding = {fg::pt(5), fg::pt(5), fg::pt(0), fg::pt(0)};
  leaf_style.flex_grow = 1;
  const NodeId leaf = *tree.new_leaf(leaf_style);
  fg::Style root_style;
  root_style.size = {fg::pt(200), fg::pt(50)};
  const NodeId root = *tree.new_node(root_style, std::vector<NodeId>{leaf});
  // Always returns 30×10. The leaf's final 200×50 comes from flex_grow filling the root's width
  // and from stretching to the root's height, not from this result.
  auto measure = [&](NodeId, fg::Size<fg::OptF> k, fg::Size<fg::AvailableSpace> a) {
    calls.push_back({k, a});
    return fg::Size<float>{30, 10};
  };
  ASSERT_TRUE(tree.compute_layout(
      root, {fg::AvailableSpace::definite(800), fg::AvailableSpace::definite(600)}, measure));
  ASSERT_FALSE(calls.empty());
  // The flex base size asks for the max-content width with the stretched height known.
  EXPECT_EQ(calls[0].avail.width.kind, fg::AvailableSpace::Kind::MaxContent);
  EXPECT_FALSE(calls[0].known.width.has_value());
  EXPECT_EQ(calls[0].known.height, fg::OptF{50});
  EXPECT_EQ(tree.unrounded_layout(leaf).size.width, 200);
  EXPECT_EQ(tree.unrounded_layout(leaf).size.height, 50);
}

} // namespace
