/*
 * Tests mount, which flattens a View tree into pre-order MountedNodes registered in a LayoutTree.
 * mount moves each view field onto its node and records text leaves in text_measures and intrinsic
 * sizes in intrinsic_sizes. LeafMeasure answers the layout's measurement calls from those maps
 * through measure_text_node, and through measure_intrinsic only when asked. Each case pairs a tree
 * with its subtree ends and with a dump of its layout at 200x100.
 */
#include <gtest/gtest.h>

#include <functional>

#include "dump.h"
#include "tavok_compositor/render/montaje.h"
#include "tavok_text/typesetter.h"
#include "test_msg.h"

namespace {

using namespace tavok_compositor;
using namespace tavok_compositor::render::montaje;
using tavok_compositor::fixtures::dump;
using tavok_compositor::fixtures::ends;
using tavok_compositor::fixtures::Msg;
using V = View<Msg>;

const Color kInk{0, 0, 0, 1};

V box(float w, float h) { return V{}.size(pt(w), pt(h)); }
V label(std::string text, float size = 10) {
  return V{}.text_aligned(std::move(text), size, kInk, 0);
}
// Calls each maker in order, so every case constructs its views afresh each time its build runs.
std::vector<V> list(std::initializer_list<std::function<V()>> makers) {
  std::vector<V> out;
  for (const auto& make : makers) out.push_back(make());
  return out;
}

struct MountCase {
  const char* name;
  std::function<V()> build;
  const char* ends;
  const char* dump;  // laid out at 200 x 100 with text measured
  // Number of text_measures entries expected after mounting.
  std::size_t measured = 0;  // entries of text_measures
};

TEST(Mount, TreesAsBoxes) {
  const MountCase cases[] = {
      {"single view", [] { return box(30, 20); }, "1", "box 0,0 30x20\n"},
      {"pre-order with subtree ends",
       [] {
         return V{}.children(list({[] { return box(10, 10); },
                                   [] { return V{}.children(list({[] { return box(5, 5); }})); }}));
       },
       "4 2 4 4",
       "box 0,0 200x10\n"
       "  box 0,0 10x10\n"
       "  box 10,0 5x10\n"
       "    box 10,0 5x5\n"},
      {"memo placeholder keeps no children",
       [] {
         return V{}.children(list({[] {
           return box(40, 30).memo(7, 1, [] { return box(1, 1); }).children(list({[] {
             return box(5, 5);
           }}));
         }}));
       },
       "2 2",
       "box 0,0 200x30\n"
       "  memo 7 0,0 40x30\n"},
      {"text with children is not measured",
       [] { return label("hola").children(list({[] { return box(8, 8); }})); }, "2 2",
       "\"hola\" 0,0 200x8\n"
       "  box 0,0 8x8\n"},
      {"text leaf with colour runs measures nothing",
       [] {
         return V{}.column().align_items(AlignItems::FlexStart).children(list({[] {
           return label("rojo").text_runs({{0, 4, Color{1, 0, 0, 1}}});
         }}));
       },
       "2 2",
       "box 0,0 200x0\n"
       "  \"rojo\" 0,0 0x0\n"},
      {"text leaves measured by the typesetter",
       [] {
         return V{}.column().align_items(AlignItems::FlexStart).children(list(
             {[] { return label("hola"); }, [] { return label("mundo", 20).text_no_wrap(); }}));
       },
       "3 2 3",
       "box 0,0 200x36\n"
       "  \"hola\" 0,0 20x12\n"
       "  \"mundo\" 0,12 65x24\n",
       2},
      {"intrinsic size is not consulted here",
       [] {
         return V{}.column().align_items(AlignItems::FlexStart).children(list({[] {
           return V{}.intrinsic_size(40, 20);
         }}));
       },
       "2 2",
       "box 0,0 200x0\n"
       "  box 0,0 0x0\n"},
  };
  tavok_text::Typesetter ts;
  for (const MountCase& c : cases) {
    SCOPED_TRACE(c.name);
    LayoutTree tree;
    const Mounted m = mount(tree, c.build());
    EXPECT_EQ(ends(m), c.ends);
    // The root id is the first node's, because pre-order puts the root at index 0.
    EXPECT_EQ(m.root, m.nodes.front().node_id);
    EXPECT_EQ(m.text_measures.size(), c.measured);
    auto layout =
        tree.compute_with_measure_reciclando(m.root, 200, 100, LeafMeasure{ts, m}, std::nullopt);
    ASSERT_TRUE(layout);
    EXPECT_EQ(dump(m, *layout), c.dump);
  }
}

TEST(Mount, MovesEveryFieldIntoTheNode) {
  LayoutTree tree;
  auto handler = [](float, float, float, float) -> std::optional<Msg> { return std::nullopt; };
  const Mounted m = mount(
      tree, label("a").fill(Color{1, 0, 0, 1}).hover_fill(kInk).corner_radius(3).alpha(0.5f)
                .on_click(fixtures::Click{4}).over_layer().clip_children().role(role::kButton)
                .cursor(cursor::kPointer).on_click_at(handler).intrinsic_size(3, 4)
                .layout_builder([](float, float) { return V{}; }));
  ASSERT_EQ(m.nodes.size(), 1u);
  const MountedNode& n = m.nodes[0];
  EXPECT_EQ(n.text->text, "a");
  EXPECT_EQ(n.fill, (Color{1, 0, 0, 1}));
  EXPECT_EQ(n.hover_fill, kInk);
  EXPECT_EQ(n.corner_radius, 3);
  EXPECT_EQ(n.alpha, 0.5f);
  EXPECT_EQ(take_msg<Msg>(n.on_click), Msg(fixtures::Click{4}));
  EXPECT_TRUE(n.over_layer && n.clip_children);
  EXPECT_EQ(n.semantics->role, role::kButton);
  EXPECT_EQ(n.rare->cursor, cursor::kPointer);
  EXPECT_TRUE(n.rare->on_click_at);
  // Only the flag remains on the node to mark that it had a builder.
  EXPECT_TRUE(n.has_layout_builder);
  EXPECT_FALSE(n.rare->layout_builder);        // released
  EXPECT_FALSE(n.rare->intrinsic_size);        // moved into the map
  EXPECT_EQ(m.intrinsic_sizes.at(m.root).width, 3);
  EXPECT_EQ(m.text_measures.at(m.root).text, "a");
  EXPECT_FALSE(n.memo_flag);
}

TEST(Mount, MeasureTextNodeWidths) {
  tavok_text::Typesetter ts;
  TextMeasure m;
  m.text = "uno dos tres cuatro ";
  m.size = 14;
  // Reference layouts come straight from the typesetter at width 101, at width 0 and with no
  // limit.
  auto clamped = [&](std::optional<float> max) {
    return ts.layout_clamped(m.text, m.size, max, 0, 1.2f, false, std::nullopt, 400, std::nullopt,
                             false, false, false, 0, 0, false, "", "", 100);
  };
  const auto at101 = clamped(101.0f);
  const auto at0 = clamped(0.0f);
  const auto unbounded = clamped(std::nullopt);
  ASSERT_GT(unbounded.full_width, unbounded.width);  // the trailing blank counts in full width

  struct Case {
    const char* name;
    bool no_wrap;
    std::optional<float> known;
    AvailableSpace available;
    std::pair<float, float> expected;
  };
  // A known width of 100 is measured at 101, the same result as definite space of 101. Min-content
  // measures at width 0, so the text breaks at every space. Max-content reports full_width,
  // trailing blank included. no_wrap ignores both the known width and the available space.
  const Case cases[] = {
      {"known width + 1", false, 100.0f, AvailableSpace::definite(30),
       {at101.width, at101.height}},
      {"definite available", false, std::nullopt, AvailableSpace::definite(101),
       {at101.width, at101.height}},
      {"min-content breaks everywhere", false, std::nullopt, AvailableSpace::min_content(),
       {at0.width, at0.height}},
      {"max-content is unbounded", false, std::nullopt, AvailableSpace::max_content(),
       {unbounded.full_width, unbounded.height}},
      {"no_wrap ignores the widths", true, 10.0f, AvailableSpace::definite(10),
       {unbounded.full_width, unbounded.height}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m.no_wrap = c.no_wrap;
    EXPECT_EQ(measure_text_node(ts, m, c.known, c.available), c.expected);
  }
  EXPECT_GT(at0.height, at101.height);
}

TEST(Mount, IntrinsicSizeKeepsItsAspectRatio) {
  struct Case {
    KnownSize known;
    AvailableSize available;
    ContentSize expected;
  };
  const auto def = AvailableSpace::definite;
  // For a natural 200x100 size, a definite 50 px width gives 50x25, keeping the 2:1 ratio.
  // Max-content gives the natural size and min-content gives 0x0. A known width of 80 gives 80x40.
  // A known height of 7 is kept alongside the natural width of 200.
  const Case cases[] = {
      {{}, {def(50), def(500)}, {50, 25}},
      {{}, {AvailableSpace::max_content(), def(10)}, {200, 100}},
      {{}, {AvailableSpace::min_content(), def(10)}, {0, 0}},
      {{80.0f, std::nullopt}, {def(10), def(10)}, {80, 40}},
      {{std::nullopt, 7.0f}, {def(300), def(10)}, {200, 7}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(measure_intrinsic({200, 100}, c.known, c.available), c.expected);
  }
  // A zero width, or a negative one turned into 0, keeps the natural height of 30.
  EXPECT_EQ(measure_intrinsic({0, 30}, {}, {def(50), def(50)}), (ContentSize{0, 30}));
  EXPECT_EQ(measure_intrinsic({-5, 30}, {}, {AvailableSpace::max_content(), def(50)}),
            (ContentSize{0, 30}));
}

TEST(Mount, LeafMeasureConsultsIntrinsicSizesOnlyWhenAsked) {
  tavok_text::Typesetter ts;
  LayoutTree tree;
  const Mounted m = mount(tree, V{}.column().align_items(AlignItems::FlexStart).children(list(
                                    {[] { return V{}.intrinsic_size(200, 100); }})));
  auto layout = tree.compute_with_measure_reciclando(
      m.root, 50, 500, LeafMeasure{ts, m, ConsultIntrinsic::Yes}, std::nullopt);
  ASSERT_TRUE(layout);
  // With intrinsic sizes consulted, the 200x100 leaf in a 50 px wide column shrinks to 50x25,
  // keeping its 2:1 ratio.
  EXPECT_EQ(layout->get(m.nodes[1].node_id), (Rect{0, 0, 50, 25}));
}

}  // namespace
