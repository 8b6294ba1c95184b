/*
 * Checks incremental mounting across frames. mount_incremental_reciclando takes the previous
 * RetainedLayout and Mounted, keeps layout node ids where the tree shape matches, and leaves dirty
 * only the nodes whose layout inputs changed. Harness moves its retained, mounted and layout state
 * into each call and takes the results back, so mount_frame has to run before lay_out. build makes
 * a six-node tree, and Frame switches its parts on and off.
 */
#include <gtest/gtest.h>

#include <functional>

#include "dump.h"
#include "tavok_compositor/render/montaje.h"
#include "tavok_compositor/render/retenido.h"
#include "tavok_text/typesetter.h"
#include "test_msg.h"

namespace {

using namespace tavok_compositor;
using namespace tavok_compositor::render::retenido;
using tavok_compositor::render::montaje::LeafMeasure;
using tavok_compositor::fixtures::dump;
using tavok_compositor::fixtures::Msg;
using V = View<Msg>;

// The frame's knobs; every case changes some of them between two frames.
struct Frame {
  std::string first = "uno";
  Color first_color{0, 0, 0, 1};
  bool first_underline = false;
  bool first_strike = false;
  // This turns the first text into spans. Such a node is dirtied on every frame, even when nothing
  // about it changes.
  bool first_spans = false;
  float box_width = 10;
  bool swap_boxes = false;      // two leaves of different size change places
  bool swap_branches = false;   // a leaf and a node with children change places
};

// [0] column: [1] "first", [2] row: [3] box, [4] box, [5] "dos"
V build(const Frame& f) {
  V first = V{}.text_aligned(f.first, 10, f.first_color, 0)
                .text_underline(f.first_underline)
                .text_strikethrough(f.first_strike);
  // The span list is empty, yet the node still counts as spans text.
  if (f.first_spans) first = std::move(first).text_spans({});
  std::vector<V> boxes;
  boxes.push_back(V{}.size(pt(f.box_width), pt(10)));
  boxes.push_back(V{}.size(pt(20), pt(5)));
  if (f.swap_boxes) std::swap(boxes[0], boxes[1]);
  std::vector<V> kids;
  kids.push_back(std::move(first));
  kids.push_back(V{}.row().children(std::move(boxes)));
  kids.push_back(V{}.text_aligned("dos", 10, Color{0, 0, 0, 1}, 0));
  // Swapping a leaf with a branch changes the shape of the tree, unlike swapping two leaves.
  if (f.swap_branches) std::swap(kids[0], kids[1]);
  return V{}.column().align_items(AlignItems::FlexStart).children(std::move(kids));
}

struct Harness {
  tavok_text::Typesetter ts;
  LayoutTree tree;
  std::optional<RetainedLayout> retained;
  std::optional<Mounted> mounted;
  std::optional<ComputedLayout> layout;
  bool reused = false;

  // Mounts a frame; returns the indices of the nodes left dirty, e.g. "1 0".
  std::string mount_frame(V view) {
    // On the first frame both optionals are empty. Afterwards the previous state is moved in and
    // taken back out of r.
    RetainedMount r =
        mount_incremental_reciclando(tree, std::move(view), std::move(retained), std::move(mounted));
    retained = std::move(r.retained);
    mounted = std::move(r.mounted);
    reused = r.reused;
    std::string dirty;
    for (std::size_t i = 0; i < mounted->nodes.size(); ++i) {
      // Indices follow the mount order numbered in the comment above build. A parent is dirtied
      // together with a changed child.
      if (tree.engine().is_dirty(mounted->nodes[i].node_id.engine_id())) {
        dirty += (dirty.empty() ? "" : " ") + std::to_string(i);
      }
    }
    return dirty;
  }
  void lay_out() {
    // The previous layout is handed back for recycling. ASSERT_TRUE leaves this void function
    // early if layout fails.
    auto l = tree.compute_with_measure_reciclando(mounted->root, 300, 200,
                                                  LeafMeasure{ts, *mounted}, std::move(layout));
    ASSERT_TRUE(l);
    layout = std::move(*l);
  }
};

TEST(RetainedMount, FirstFrameMountsFreshWithOneEntryPerView) {
  Harness h;
  h.mount_frame(build({}));
  EXPECT_FALSE(h.reused);
  EXPECT_EQ(h.retained->ids.size(), 6u);
  // These are child counts in mount order. The root has 3 children, the text 0, the row 2, and
  // each box and "dos" 0.
  EXPECT_EQ(h.retained->shape, (std::vector<std::uint32_t>{3, 0, 2, 0, 0, 0}));
  EXPECT_EQ(h.retained->sigs.size(), 6u);
  EXPECT_EQ(h.retained->sigs[2], 0u);  // no text
  EXPECT_EQ(h.retained->root, h.mounted->root);
}

TEST(RetainedMount, SecondFrameMarksOnlyWhatChanged) {
  struct Case {
    const char* name;
    Frame next;
    bool reused;
    const char* dirty;  // nodes whose layout must be recomputed
  };
  // Changes that affect layout dirty the changed node and its ancestors, such as box 3 with row 2
  // and root 0. Colour and decoration changes dirty nothing. A change of shape stops reuse, and
  // every node is dirtied.
  const Case cases[] = {
      {"identical tree", {}, true, ""},
      {"text string", {.first = "once"}, true, "0 1"},
      {"colour, underline and strikethrough",
       {.first_color = {1, 0, 0, 1}, .first_underline = true, .first_strike = true}, true, ""},
      {"style of one box", {.box_width = 30}, true, "0 2 3"},
      {"spans text", {.first_spans = true}, true, "0 1"},
      {"two leaves swap", {.swap_boxes = true}, true, "0 2 3 4"},
      {"leaf and branch swap", {.swap_branches = true}, false, "0 1 2 3 4 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.mount_frame(build({}));
    h.lay_out();
    // The ids are copied before the second mount, which replaces retained.
    const std::vector<NodeId> ids = h.retained->ids;
    EXPECT_EQ(h.mount_frame(build(c.next)), c.dirty);
    EXPECT_EQ(h.reused, c.reused);
    if (c.reused) {
      EXPECT_EQ(h.retained->ids, ids);  // every position keeps its layout node
    }
  }
}

TEST(RetainedMount, SpansTextIsDirtyInEveryFrame) {
  Harness h;
  h.mount_frame(build({.first_spans = true}));
  h.lay_out();
  // The spans text node 1 and its parent 0 come back dirty, even though the frame is identical.
  EXPECT_EQ(h.mount_frame(build({.first_spans = true})), "0 1");
}

TEST(RetainedMount, SteadyFrameAllocatesNoLayoutNodeAndLaysOutTheSame) {
  Harness h;
  h.mount_frame(build({}));
  h.lay_out();
  const std::string first = dump(*h.mounted, *h.layout);
  const std::size_t nodes = h.tree.engine().size(), slots = h.tree.engine().capacity();
  for (int frame = 0; frame < 3; ++frame) {
    h.mount_frame(build({}));
    EXPECT_TRUE(h.reused);
    h.tree.engine().reset_stats();
    h.lay_out();
    // Reuse means no node layouts and no measure calls. The engine's size and capacity stay
    // unchanged.
    EXPECT_EQ(h.tree.engine().stats().node_layouts, 0u);  // nothing re-laid out
    EXPECT_EQ(h.tree.engine().stats().measure_calls, 0u);
    EXPECT_EQ(h.tree.engine().size(), nodes);
    EXPECT_EQ(h.tree.engine().capacity(), slots);
    EXPECT_EQ(dump(*h.mounted, *h.layout), first);
  }
  // Because of FlexStart the column keeps its 300 width. Its height is 12 + 10 + 12 = 34, and the
  // row is 10 + 20 = 30 wide and as tall as its tallest box, 10.
  EXPECT_EQ(first,
            "box 0,0 300x34\n"
            "  \"uno\" 0,0 18x12\n"
            "  box 0,12 30x10\n"
            "    box 0,12 10x10\n"
            "    box 10,12 20x5\n"
            "  \"dos\" 0,22 17x12\n");
}

TEST(RetainedMount, SwappedLeavesTakeTheirNewStyles) {
  Harness h;
  h.mount_frame(build({}));
  h.lay_out();
  h.mount_frame(build({.swap_boxes = true}));
  h.lay_out();
  EXPECT_EQ(h.layout->get(h.mounted->nodes[3].node_id)->w, 20);
  EXPECT_EQ(h.layout->get(h.mounted->nodes[4].node_id)->w, 10);
}

TEST(RetainedMount, OversizedNodeStorageIsGivenBack) {
  Harness h;
  std::vector<V> many;
  for (int i = 0; i < 999; ++i) many.push_back(V{});
  h.mount_frame(V{}.children(std::move(many)));
  // The 999 children plus the root make 1000 nodes.
  ASSERT_GE(h.mounted->nodes.capacity(), 1000u);
  std::vector<V> few;
  for (int i = 0; i < 9; ++i) few.push_back(V{});
  h.mount_frame(V{}.children(std::move(few)));
  EXPECT_EQ(h.mounted->nodes.size(), 10u);
  // After shrinking to 10 nodes, the test expects the capacity to be cut to 20, twice the size,
  // rather than kept at 1000.
  EXPECT_EQ(h.mounted->nodes.capacity(), 20u);
}

TEST(RetainedMount, IntrinsicSizeChangeIsDirty) {
  Harness h;
  auto frame = [](float w) {
    return V{}.column().align_items(AlignItems::FlexStart).children([&] {
      std::vector<V> k;
      k.push_back(V{}.intrinsic_size(w, 10));
      return k;
    }());
  };
  h.mount_frame(frame(40));
  h.lay_out();
  EXPECT_EQ(h.mount_frame(frame(40)), "");
  // Only a change of the intrinsic size dirties the leaf 1 and the column 0. Mounting the same
  // size again dirties nothing.
  EXPECT_EQ(h.mount_frame(frame(80)), "0 1");
}

TEST(RetainedMount, ChildCountsSkipMemoChildren) {
  std::vector<V> kids;
  kids.push_back(V{});
  kids.push_back(V{});
  const V memo = V{}.memo(1, 2, [] { return V{}; }).children(std::move(kids));
  std::vector<std::uint32_t> counts;
  // The memo node gets a count of 0, so the two children given to it are not counted.
  view_child_counts(memo.node(), counts);
  EXPECT_EQ(counts, (std::vector<std::uint32_t>{0}));
}

TEST(RetainedMount, SwapKeepsTheOldListsAsSpares) {
  RetainedLayout r;
  r.shape = {1, 0};
  r.sigs = {0, 7};
  std::vector<std::uint32_t> shape = {2, 0, 0};
  std::vector<std::optional<std::uint64_t>> sigs = {0, std::nullopt, 5};
  // The new lists move into r and the old ones become the spares, so the caller's vectors come
  // back empty.
  intercambiar_retenido(r, shape, sigs);
  EXPECT_EQ(r.shape.size(), 3u);
  EXPECT_EQ(r.sigs.size(), 3u);
  EXPECT_EQ(r.spare_shape, (std::vector<std::uint32_t>{1, 0}));
  EXPECT_EQ(r.spare_sigs.size(), 2u);
  EXPECT_TRUE(shape.empty() && sigs.empty());
}

}  // namespace
