/*
 * Tests memo splicing. A memo node is a sized placeholder whose builder take_memo_builders lifts
 * out before mounting. After layout, splice_memos builds the content at the placeholder's size, or
 * reuses the MemoRegistry copy when hash and size match. It then splices the laid-out nodes behind
 * the placeholder, shifted to its position. The Harness runs this order once per frame and keeps
 * the registry between frames, counting builds so that reuse is visible.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dump.h"
#include "tavok_compositor/render/memo.h"
#include "tavok_compositor/render/montaje.h"
#include "tavok_text/typesetter.h"
#include "test_msg.h"

namespace {

using namespace tavok_compositor;
using namespace tavok_compositor::render::memo;
using tavok_compositor::render::montaje::LeafMeasure;
using tavok_compositor::render::montaje::mount;
using tavok_compositor::fixtures::dump;
using tavok_compositor::fixtures::ends;
using tavok_compositor::fixtures::Msg;
using V = View<Msg>;

template <class... T>
std::vector<V> kids(T&&... v) {
  std::vector<V> out;
  (out.push_back(std::forward<T>(v)), ...);
  return out;
}

// The memoised content: a padded column holding two boxes and a label.
V content(int* builds, float inner) {
  // Counts every call, so the tests can tell a rebuild from a reused copy.
  ++*builds;
  return V{}.column().padding(2).children(
      kids(V{}.size(pt(inner), pt(10)), V{}.size(pt(5), pt(5)),
           V{}.text_aligned("m", 10, Color{}, 0).on_click(fixtures::Click{3})));
}

struct Frame {
  float offset = 0;      // width of the box before the memo
  float slot = 60;       // width of the memo slot
  // Content hash given to key 7; a different value forces a rebuild.
  std::uint64_t hash = 1;
  bool second = false;   // a second memo node, key 8
  bool first = true;     // the memo node of key 7
};

struct Harness {
  tavok_text::Typesetter ts;
  MemoRegistry registry;
  int builds = 0;
  int builds_second = 0;
  Mounted mounted;
  ComputedLayout layout;

  // Builders must be taken from the view before mount consumes it, and splice_memos needs the
  // computed layout. A frame with no memo nodes skips splicing altogether.
  std::string frame(const Frame& f) {
    std::vector<V> row;
    row.push_back(V{}.size(pt(f.offset), pt(10)));
    if (f.first) {
      row.push_back(V{}.size(pt(f.slot), pt(40)).memo(7, f.hash, [this] {
        return content(&builds, 20);
      }));
    }
    if (f.second) {
      row.push_back(V{}.size(pt(30), pt(20)).memo(8, 1, [this] {
        return content(&builds_second, 8);
      }));
    }
    V view = V{}.align_items(AlignItems::FlexStart).children(std::move(row));
    std::vector<MemoBuilder> builders;
    take_memo_builders(view, builders);
    LayoutTree tree;
    mounted = mount(tree, std::move(view));
    auto l = tree.compute_with_measure_reciclando(mounted.root, 300, 200,
                                                  LeafMeasure{ts, mounted}, std::nullopt);
    EXPECT_TRUE(l);
    layout = std::move(*l);
    if (!builders.empty()) splice_memos(mounted.nodes, layout, builders, registry, ts);
    return dump(mounted, layout);
  }
};

TEST(Memo, SplicedBehindThePlaceholderAndReusedWhileHashAndSizeHold) {
  Harness h;
  const std::string first = h.frame({});
  // The column is 24 wide, the 20 px box plus padding 2 on each side, and 40 high from the slot.
  // Its children stack from 2,2, so the label sits at 2 + 10 + 5 = 17.
  EXPECT_EQ(first,
            "box 0,0 300x40\n"
            "  box 0,0 0x10\n"
            "  memo 7 0,0 60x40\n"
            "    box 0,0 24x40\n"
            "      box 2,2 20x10\n"
            "      box 2,12 5x5\n"
            "      \"m\" 2,17 20x12\n");
  // Ends are exclusive subtree ends in pre-order. The memo at index 2 now reaches 7 because it
  // spans the spliced column and that column's three children.
  EXPECT_EQ(ends(h.mounted), "7 2 7 7 5 6 7");
  EXPECT_EQ(h.builds, 1);

  // Same hash and size: copied again, following the placeholder when it moves.
  const std::string moved = h.frame({.offset = 10});
  EXPECT_EQ(h.builds, 1);
  EXPECT_EQ(moved.substr(moved.find("memo")),
            "memo 7 10,0 60x40\n"
            "    box 10,0 24x40\n"
            "      box 12,2 20x10\n"
            "      box 12,12 5x5\n"
            "      \"m\" 12,17 20x12\n");
  // The spliced label keeps its click message. As the fourth spliced node after ids max, max-1 and
  // max-2, it receives max - 3.
  const MountedNode& label = h.mounted.nodes.back();
  EXPECT_EQ(take_msg<Msg>(label.on_click), Msg(fixtures::Click{3}));
  EXPECT_EQ(label.node_id.value, ~std::uint64_t{0} - 3);  // synthetic ids count down
  EXPECT_EQ(h.mounted.nodes[3].node_id.value, ~std::uint64_t{0});
}

TEST(Memo, HashOrSizeChangesRebuild) {
  struct Case {
    const char* name;
    Frame next;
    int builds;
  };
  const Case cases[] = {
      {"same", {}, 1},
      {"hash", {.hash = 2}, 2},
      {"size by a fraction", {.slot = 60.5f}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.frame({});
    h.frame(c.next);
    EXPECT_EQ(h.builds, c.builds);
  }
}

TEST(Memo, NanSlotRebuildsInEveryFrame) {
  Harness h;
  h.frame({});
  for (int i = 0; i < 2; ++i) {
    std::vector<MemoBuilder> builders;
    V view = V{}.memo(7, 1, [&h] { return content(&h.builds, 20); });
    take_memo_builders(view, builders);
    LayoutTree tree;
    Mounted m = mount(tree, std::move(view));
    ComputedLayout layout = *tree.compute(m.root, 100, 100);
    // Overwriting the root's rectangle with a NaN width keeps the size from ever matching, so both
    // loop frames rebuild: one initial build plus two gives 3.
    layout.insert(m.root, {0, 0, std::nanf(""), 10});
    splice_memos(m.nodes, layout, builders, h.registry, h.ts);
  }
  EXPECT_EQ(h.builds, 3);
}

TEST(Memo, TwoMemosLandBehindTheirOwnPlaceholders) {
  Harness h;
  const std::string d = h.frame({.second = true});
  // Key 8 starts at x 60, right after the 60 px slot. Its column is 13 wide because the 9 px label
  // is the widest child, plus 2 padding on each side.
  EXPECT_EQ(d.substr(d.find("memo 8")),
            "memo 8 60,0 30x20\n"
            "    box 60,0 13x20\n"
            "      box 62,2 8x10\n"
            "      box 62,12 5x5\n"
            "      \"m\" 62,17 9x12\n");
  // The second splice follows the first, so the root now ends at 12 and the placeholder at index 7
  // spans indices 8 to 11.
  EXPECT_EQ(ends(h.mounted), "12 2 7 7 5 6 7 12 12 10 11 12");
  // The second splice's ids continue below the first's.
  EXPECT_EQ(h.mounted.nodes[8].node_id.value, ~std::uint64_t{0} - 4);
}

TEST(Memo, EntriesLiveWhileTheirKeyIsMet) {
  Harness h;
  h.frame({.second = true});
  EXPECT_EQ(h.registry.entries.size(), 2u);
  // A frame without any memo node does not splice: every entry stays.
  h.frame({.first = false});
  EXPECT_EQ(h.registry.entries.size(), 2u);
  // A frame with other memo nodes drops the missing key; showing it again rebuilds it.
  h.frame({.second = true, .first = false});
  EXPECT_EQ(h.registry.entries.size(), 1u);
  EXPECT_TRUE(h.registry.entries.contains(8));
  h.frame({.second = true});
  // Key 7 was dropped when it went missing, so showing it again builds it a second time, while key
  // 8 stayed cached throughout.
  EXPECT_EQ(h.builds, 2);
  EXPECT_EQ(h.builds_second, 1);
}

TEST(Memo, UnplacedKeyKeepsItsEntryAndIsNotBuilt) {
  Harness h;
  h.frame({});
  // A record whose placeholder is missing (the key is in no node) or has no rectangle.
  std::vector<MemoBuilder> builders;
  // The hand-made builder for key 7 has an empty fourth field. The single node is first plain,
  // then flagged with key 7 but absent from the empty layout.
  builders.push_back({std::make_shared<const std::function<ViewNode()>>([&h] {
                        return content(&h.builds, 20).into_node();
                      }),
                      7, 1, {}});
  std::vector<MountedNode> nodes(1);
  ComputedLayout layout;
  splice_memos(nodes, layout, builders, h.registry, h.ts);
  nodes[0].memo_flag = true;
  nodes[0].memo_key = 7;
  splice_memos(nodes, layout, builders, h.registry, h.ts);
  // Neither call adds nodes or builds anything, and the entry from the first frame survives.
  EXPECT_EQ(nodes.size(), 1u);
  EXPECT_EQ(h.builds, 1);
  EXPECT_TRUE(h.registry.entries.contains(7));
}

TEST(Memo, PlaceholderChildrenAndNestedMemosStayUnexpanded) {
  Harness h;
  int inner = 0;
  V view = V{}.size(pt(50), pt(50)).memo(5, 1, [&inner] {
    return V{}.children(kids(V{}.size(pt(10), pt(10)).memo(6, 1, [&inner] {
      ++inner;
      return V{};
    })));
  }).children(kids(V{}.size(pt(99), pt(99))));
  std::vector<MemoBuilder> builders;
  take_memo_builders(view, builders);
  // Only the outer memo is collected; key 6 lies inside a builder that has not run yet.
  ASSERT_EQ(builders.size(), 1u);
  LayoutTree tree;
  Mounted m = mount(tree, std::move(view));
  ComputedLayout layout = *tree.compute(m.root, 100, 100);
  splice_memos(m.nodes, layout, builders, h.registry, h.ts);
  // The placeholder's own 99 px child is dropped. The built content keeps key 6 as an unexpanded
  // placeholder, so its builder never runs.
  EXPECT_EQ(dump(m, layout),
            "memo 5 0,0 50x50\n"
            "  box 0,0 10x50\n"
            "    memo 6 0,0 10x10\n");
  EXPECT_EQ(inner, 0);
}

}  // namespace
