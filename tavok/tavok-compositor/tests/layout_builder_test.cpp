/*
 * Tests layout builder expansion. expand_rec walks a view tree in pre-order and replaces each
 * builder node's children with the view its callback builds from the next Constraints in the list.
 * collect_builder_constraints derives those constraints from a provisional layout of the mounted
 * tree. The cursor counts the builders consumed, missing constraints become 0x0, and builder nodes
 * inside a freshly built view are left unexpanded.
 */
#include <gtest/gtest.h>

#include "tavok_compositor/layout_builder.h"
#include "tavok_compositor/render/montaje.h"
#include "test_msg.h"

namespace {

using namespace tavok_compositor;
using namespace tavok_compositor::layout_builder;
using tavok_compositor::fixtures::Msg;
using V = View<Msg>;

// A builder that records the size it was called with into a label of its result.
V sized_builder(std::vector<Constraints>* calls) {
  // The callback logs its (w, h) and returns a label holding the truncated size, e.g. 100x20, so
  // the tests can see which constraint each builder received.
  return V{}.layout_builder([calls](float w, float h) {
    calls->push_back({w, h});
    return V{}.text_aligned(std::to_string(int(w)) + "x" + std::to_string(int(h)), 10,
                            Color{}, 0);
  });
}

std::string built_text(const ViewNode& n) {
  // Yields "?" unless the node has exactly one child carrying text, which is the shape one
  // expanded builder leaves.
  return n.children.size() == 1 && n.children[0].text ? n.children[0].text->text : "?";
}

// [root: A, row(B)], each builder node starting with a child of its own.
V two_builders(std::vector<Constraints>* calls) {
  // A gets a child of its own so the test can check that expansion discards it. B sits one level
  // down inside a row, which checks that pre-order reaches nested builders.
  std::vector<V> a_kids;
  a_kids.push_back(V{});
  std::vector<V> row;
  row.push_back(sized_builder(calls));
  std::vector<V> kids;
  kids.push_back(sized_builder(calls).children(std::move(a_kids)));
  kids.push_back(V{}.children(std::move(row)));
  return V{}.children(std::move(kids));
}

TEST(LayoutBuilder, TreeWithoutBuildersIsUnchanged) {
  std::vector<V> kids;
  kids.push_back(V{}.fill(Color{1, 0, 0, 1}));
  V v = V{}.children(std::move(kids));
  EXPECT_FALSE(has_layout_builder(v));
  std::size_t cursor = 0;
  // With no builders the cursor stays at 0 and the fill passes through unchanged.
  const V out = expand_rec(std::move(v), {}, cursor);
  EXPECT_EQ(cursor, 0u);
  ASSERT_EQ(out.node().children.size(), 1u);
  EXPECT_EQ(out.node().children[0].fill, (Color{1, 0, 0, 1}));
}

TEST(LayoutBuilder, BuildersTakeTheirConstraintsInPreOrder) {
  struct Case {
    const char* name;
    std::vector<Constraints> constraints;
    const char* a;
    const char* b;
  };
  const Case cases[] = {
      {"one each", {{100, 20}, {50, 50}}, "100x20", "50x50"},
      {"fewer constraints than builders", {{100, 20}}, "100x20", "0x0"},
      {"none", {}, "0x0", "0x0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Constraints> calls;
    V v = two_builders(&calls);
    EXPECT_TRUE(has_layout_builder(v));
    std::size_t cursor = 0;
    const V out = expand_rec(std::move(v), c.constraints, cursor);
    // The cursor reaches 2 in every case, even when the list is shorter, and both callbacks run;
    // entries beyond the list's end come out as 0x0.
    EXPECT_EQ(cursor, 2u);
    EXPECT_EQ(calls.size(), 2u);
    const ViewNode& a = out.node().children[0];
    const ViewNode& b = out.node().children[1].children[0];
    EXPECT_EQ(built_text(a), c.a);  // the former child is gone
    EXPECT_EQ(built_text(b), c.b);
    // After expansion the node no longer holds its builder callback.
    EXPECT_FALSE(a.rare->layout_builder);
  }
}

TEST(LayoutBuilder, ConstraintsComeFromTheProvisionalLayout) {
  tavok_text::Typesetter ts;
  std::vector<Constraints> calls;
  std::vector<V> kids;
  kids.push_back(sized_builder(&calls).size(pt(120), pt(30)));
  kids.push_back(V{}.size(pt(10), pt(10)));
  kids.push_back(sized_builder(&calls).flex_grow(1));
  kids.push_back(sized_builder(&calls).display(Display::None));
  LayoutTree tree;
  const Mounted m = render::montaje::mount(tree, V{}.children(std::move(kids)));
  auto layout = tree.compute_with_measure_reciclando(
      m.root, 200, 50, render::montaje::LeafMeasure{ts, m}, std::nullopt);
  ASSERT_TRUE(layout);
  // In the 200x50 row the fixed builder keeps 120x30 and the box takes 10. flex_grow gives the
  // third builder the remaining 200 - 120 - 10 = 70 at the row's 30 px height. The Display::None
  // builder gets 0x0.
  EXPECT_EQ(collect_builder_constraints(m.nodes, *layout),
            (std::vector<Constraints>{{120, 30}, {70, 30}, {0, 0}}));
  // A node missing from the layout contributes (0, 0).
  ComputedLayout empty;
  EXPECT_EQ(collect_builder_constraints(m.nodes, empty),
            (std::vector<Constraints>{{0, 0}, {0, 0}, {0, 0}}));
}

TEST(LayoutBuilder, BuilderInsideABuiltViewIsNotCalled) {
  int inner_calls = 0;
  V v = V{}.layout_builder([&inner_calls](float, float) {
    return V{}.layout_builder([&inner_calls](float, float) {
      ++inner_calls;
      return V{};
    });
  });
  std::size_t cursor = 0;
  // Only the outer builder consumes a constraint, so the cursor stops at 1 and the inner builder
  // survives untouched in the built child.
  const V out = expand_rec(std::move(v), std::vector<Constraints>{{5, 5}, {6, 6}}, cursor);
  EXPECT_EQ(cursor, 1u);
  EXPECT_EQ(inner_calls, 0);
  EXPECT_TRUE(has_layout_builder(out.node().children[0]));
}

}  // namespace
