// Incremental layout against layout from scratch: random trees of flex, grid and block
// containers with text leaves get random edits (styles, texts, structure); after each
// round the retained tree, laid out again through its caches, must give exactly the boxes
// of a tree built fresh from the same description.

#include <gtest/gtest.h>

#include <random>

#include "fixture.h"

using namespace fixture;

namespace {

// Description of one node (its style, its children and an optional text) that the test edits. Each
// round builds a fresh tree from it to compare against the retained tree.
struct Desc {
  fg::Style style;
  std::vector<Desc> children;
  std::optional<std::string> text;
};

// Every choice is drawn from rng in a fixed order, so a given seed always yields the same styles.
// Only containers get display, direction, wrap, alignment, gap and grid tracks; leaves keep the
// defaults for those fields.
fg::Style random_style(std::mt19937& rng, bool container) {
  // Yields a value in [0, n) as rng() % n; n is always a positive constant here.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // Returns auto for two of the four draws (cases 0 and 3). Points range over 10..129, sometimes
  // plus a half, e.g. 10 + 37 + 0.5 = 47.5. Percentages are 10, 20, ..., 90.
  auto dim = [&]() -> fg::Dimension {
    switch (pick(4)) {
    case 0:
      return fg::kAuto;
    case 1:
      return fg::pt(static_cast<float>(10 + pick(120)) + 0.5f * static_cast<float>(pick(2)));
    case 2:
      return fg::pct(static_cast<float>(10 + 10 * pick(9)));
    default:
      return fg::kAuto;
    }
  };
  fg::Style s;
  if (container) {
    const int d = pick(6);
    // d in 0..5: 0–3 give Flex, 4 gives Grid, 5 gives Block, so two thirds of containers are flex.
    s.display = d < 4 ? fg::Display::Flex : (d == 4 ? fg::Display::Grid : fg::Display::Block);
    s.flex_direction = static_cast<fg::FlexDirection>(pick(4));
    s.flex_wrap = static_cast<fg::FlexWrap>(pick(3));
    if (pick(2))
      s.align_items = static_cast<fg::AlignItems>(pick(7));
    if (pick(2))
      s.justify_content = static_cast<fg::AlignContent>(pick(9));
    if (pick(3) == 0)
      s.align_content = static_cast<fg::AlignContent>(pick(9));
    // Gap is 0, 3 or 6 pt on one axis and 0, 2 or 4 pt on the other.
    s.gap = {fg::pt(static_cast<float>(pick(3) * 3)), fg::pt(static_cast<float>(pick(3) * 2))};
    if (s.display == fg::Display::Grid) {
      // One to three columns, each fr(1), auto, 40 pt or max-content with equal odds.
      const int cols = 1 + pick(3);
      for (int i = 0; i < cols; ++i) {
        const int k = pick(4);
        s.grid_template_columns.push_back(T(k == 0   ? fg::TrackSize::fr(1)
                                            : k == 1 ? fg::TrackSize::auto_()
                                            : k == 2 ? fg::TrackSize::points(40)
                                                     : fg::TrackSize::max_content()));
      }
    }
  }
  // Height is auto half the time outright, and dim() can return auto again.
  s.size = {dim(), pick(2) ? fg::kAuto : dim()};
  if (pick(4) == 0)
    s.min_size.width = dim();
  if (pick(4) == 0)
    s.max_size.width = dim();
  s.flex_grow = static_cast<float>(pick(3));
  s.flex_shrink = static_cast<float>(pick(2));
  if (pick(4) == 0)
    s.flex_basis = dim();
  // p is 0, 2 or 4 plus an optional quarter. For p = 4.25 the edges get 4.25, 4.25, 2.125 and 0.
  const float p = static_cast<float>(pick(3) * 2) + 0.25f * static_cast<float>(pick(2));
  s.padding = {fg::pt(p), fg::pt(p), fg::pt(p / 2), fg::pt(0)};
  if (pick(5) == 0)
    s.margin.left = fg::kAuto;
  if (pick(6) == 0) {
    s.position = fg::Position::Absolute;
    s.inset = {fg::pt(static_cast<float>(pick(20))), fg::kAuto, fg::pt(3), fg::kAuto};
  }
  // Applied after display was chosen, so about one node in twelve (containers included) is hidden.
  if (pick(12) == 0)
    s.display = fg::Display::None;
  return s;
}

// Joins one to six words from a six-word list with single spaces, e.g. n = 2 may give "ccc a".
std::string random_text(std::mt19937& rng) {
  static const char* words[] = {"a", "bb", "ccc", "dddd", "eeeee", "ffffff"};
  std::string t;
  const int n = 1 + static_cast<int>(rng() % 6);
  for (int i = 0; i < n; ++i)
    t += std::string(i ? " " : "") + words[rng() % 6];
  return t;
}

// At depth 0 a node is always a leaf. Otherwise it is a container three times in four, with one to
// four children one level shallower. Leaves carry text two times in three.
Desc random_tree(std::mt19937& rng, int depth) {
  Desc d;
  const bool container = depth > 0 && rng() % 4 != 0;
  d.style = random_style(rng, container);
  if (container) {
    const int n = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < n; ++i)
      d.children.push_back(random_tree(rng, depth - 1));
  } else if (rng() % 3 != 0) {
    d.text = random_text(rng);
  }
  return d;
}

// Names nodes n0, n1, ... in preorder, the same order all_nodes walks. The test relies on this to
// pair descs[i] with live->names[i] by index. The style is captured by value, so later edits to
// the Desc do not reach a tree already built.
N to_n(const Desc& d, int& counter) {
  N n;
  n.name = "n" + std::to_string(counter++);
  const fg::Style s = d.style;
  n.mods = {[s](fg::Style& out) { out = s; }};
  n.text = d.text;
  for (const Desc& c : d.children)
    n.children.push_back(to_n(c, counter));
  return n;
}

// Preorder list of pointers into the children vectors. The pointers stay valid only while those
// vectors keep their size, which holds since edits here never add or remove children.
std::vector<Desc*> all_nodes(Desc& d) {
  std::vector<Desc*> out{&d};
  for (Desc& c : d.children) {
    auto sub = all_nodes(c);
    out.insert(out.end(), sub.begin(), sub.end());
  }
  return out;
}

TEST(Incremental, RandomEditsMatchFreshLayouts) {
  std::mt19937 rng(20261214);
  for (int tree_no = 0; tree_no < 60; ++tree_no) {
    Desc desc = random_tree(rng, 4);
    // The root is forced to an in-flow flex container. Because edits skip index 0, it stays that
    // way for every round.
    desc.style.position = fg::Position::Relative;
    desc.style.display = fg::Display::Flex;
    int counter = 0;
    auto live = build(to_n(desc, counter));
    // Starting width between 200 and 599.
    const float w = static_cast<float>(200 + rng() % 400);
    live->compute(w, 500);
    for (int round = 0; round < 6; ++round) {
      // Edit a few nodes of the description and the same nodes of the live tree.
      std::vector<Desc*> descs = all_nodes(desc);
      for (int e = 0; e < 3; ++e) {
        // Indices may repeat, so one node can be edited more than once in a round.
        const std::size_t i = rng() % descs.size();
        const fg::NodeId id = live->names[i].second;
        // A text node gets a new text half the time. Text is not part of the style, so mark_dirty
        // is what tells the tree its cached sizes are stale.
        if (descs[i]->text && rng() % 2) {
          descs[i]->text = random_text(rng);
          live->texts[id.value] = *descs[i]->text;
          ASSERT_TRUE(live->tree.mark_dirty(id));
        } else if (i != 0) {
          // The container flag follows whether the node has children, so leaves never get
          // container-only fields.
          descs[i]->style = random_style(rng, !descs[i]->children.empty());
          ASSERT_TRUE(live->tree.set_style(id, descs[i]->style));
        }
      }
      // One round in three lays out at a new width; the others reuse w, so both the same-input and
      // changed-input paths through the caches are exercised.
      const float width = rng() % 3 == 0 ? static_cast<float>(200 + rng() % 400) : w;
      live->compute(width, 500);
      // Reset so the fresh tree gets the same names as the first build.
      counter = 0;
      auto fresh = build(to_n(desc, counter));
      fresh->compute(width, 500);
      ASSERT_EQ(dump(*live), dump(*fresh)) << "tree " << tree_no << " round " << round;
      // dump may show rounded boxes; exact float equality of the unrounded layouts catches
      // differences that rounding could hide.
      for (std::size_t k = 0; k < live->names.size(); ++k) {
        const fg::Layout& a = live->tree.unrounded_layout(live->names[k].second);
        const fg::Layout& b = fresh->tree.unrounded_layout(fresh->names[k].second);
        ASSERT_EQ(a.location, b.location) << "tree " << tree_no << " node " << k;
        ASSERT_EQ(a.size, b.size) << "tree " << tree_no << " node " << k;
      }
    }
  }
}

// A size a node computed for itself stands in for a known size only where the two lay it out
// alike. Here the text's width was clamped by its maximum, so a query that knows that width
// measures the text in another space.
TEST(IncrementalLayout, ClampedLeafSizeDoesNotAnswerAKnownWidth) {
  // Both variants are identical except that the narrow one gives col a width of 37 from the start.
  auto tree = [](bool narrow) {
    return box("root", {w(300), h(300), align_items(fg::AlignItems::End), wrap()},
               {box("col",
                    {direction(fg::FlexDirection::ColumnReverse), wrap(),
                     [narrow](fg::Style& s) {
                       if (narrow)
                         s.size.width = fg::pt(37);
                     }},
                    {box("blk", {display(fg::Display::Block), w(fg::pct(101))},
                         {text("t", "aaaaaaa bbbbbbbb cc",
                               {max_w(fg::pt(7)), max_h(fg::pt(60)),
                                overflow(fg::Overflow::Scroll, fg::Overflow::Scroll),
                                scrollbar(10)})})})});
  };
  // Laid out wide first, so caches hold sizes from the unconstrained pass before col is narrowed
  // through set_style.
  auto live = build(tree(false));
  live->compute(800, 600);
  fg::Style s = live->tree.style(live->id("col"));
  s.size.width = fg::pt(37);
  ASSERT_TRUE(live->tree.set_style(live->id("col"), s));
  live->compute(800, 600);
  auto fresh = build(tree(true));
  fresh->compute(800, 600);
  EXPECT_EQ(dump(*live), dump(*fresh));
}

// Laid out first without a known height (in a block), then with a definite one equal to the
// height it took: the percentage heights inside now resolve.
TEST(IncrementalLayout, SizeTakenWithoutAHeightDoesNotAnswerADefiniteOne) {
  auto tree = [](fg::Display d) {
    return box(
        "root", {w(300), h(200), display(d), column()},
        {box("p", {column()}, {box("x", {h(fg::pct(50)), w(10)}), box("y", {h(40), w(10)})})});
  };
  // The first pass lays p out under a block root. Switching the root to flex then lays p out
  // again, now with a definite height.
  auto live = build(tree(fg::Display::Block));
  live->compute(800, 600);
  fg::Style s = live->tree.style(live->root);
  s.display = fg::Display::Flex;
  ASSERT_TRUE(live->tree.set_style(live->root, s));
  live->compute(800, 600);
  // p takes 40 from y, and x resolves 50% of 40 = 20, so y starts at 20.
  EXPECT_EQ(dump(*live), "root 0,0 300x200\n  p 0,0 300x40\n    x 0,0 10x20\n    y 0,20 10x40\n");
}

} // namespace
