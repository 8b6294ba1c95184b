// Styles holding infinities, NaN or huge numbers: layout ends and every box is finite.
// Named cases first, then random trees built from the same hostile numbers.

#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "fixture.h"

using namespace fixture;
using fg::pt;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Checks all eighteen floats of a Layout; a single NaN or infinity makes the whole box fail.
bool finite(const fg::Layout& l) {
  const float values[] = {l.location.x,    l.location.y,         l.size.width,
                          l.size.height,   l.content_size.width, l.content_size.height,
                          l.margin.left,   l.margin.right,       l.margin.top,
                          l.margin.bottom, l.padding.left,       l.padding.right,
                          l.padding.top,   l.padding.bottom,     l.border.left,
                          l.border.right,  l.border.top,         l.border.bottom};
  for (float v : values) {
    if (!std::isfinite(v))
      return false;
  }
  return true;
}

// Every box of the tree, rounded and unrounded, is finite.
void expect_finite(const fg::Tree& tree, fg::NodeId node, const std::string& where) {
  EXPECT_TRUE(finite(tree.layout(node))) << where;
  EXPECT_TRUE(finite(tree.unrounded_layout(node))) << where;
  // Children share the where label, so a failure names the case or seed but not the node.
  for (fg::NodeId c : tree.children(node))
    expect_finite(tree, c, where);
}

// The name becomes the gtest case suffix, so it is limited to letters, digits and underscores.
struct HostileCase {
  const char* name;
  N tree;
};

// Each case puts the hostile numbers in a different place: grow and shrink factors, bases, sizes,
// aspect ratios, percentages, gaps and grid tracks.
const HostileCase kHostile[] = {
    {"infinite_grow",
     box("root", {w(100), h(50)},
         {box("a", {w(30), h(10), grow(kInf)}), box("b", {w(30), h(10), grow(1)})})},
    {"shrink_from_infinite_width",
     box("root", {w(100), h(50)}, {box("a", {w(kInf), h(10), shrink(1)}), box("b", {w(30)})})},
    {"nan_grow_beside_huge_basis", box("root", {w(100), h(50)},
                                       {box("a", {basis(pt(3e38f)), grow(kNaN)}),
                                        box("b", {basis(pt(3e38f)), grow(1), shrink(1)})})},
    {"huge_widths_overflow_their_sum",
     box("root", {w(100), h(50)},
         {box("a", {w(3e38f), shrink(1)}), box("b", {w(3e38f), shrink(1)}),
          box("c", {w(-3e38f), grow(3e38f)})})},
    {"nan_everywhere", box("root", {w(kNaN), h(kNaN), padding(kNaN), margin(kNaN), gap(kNaN, kNaN)},
                           {box("a", {grow(kNaN), shrink(kNaN), aspect(kNaN), min_w(pt(kNaN))}),
                            text("b", "some words", {max_w(pt(kNaN)), basis(fg::pct(kNaN))})})},
    {"infinite_column_grow", box("root", {column(), h(100)},
                                 {box("a", {h(kInf), grow(kInf), shrink(kInf)}),
                                  box("b", {min_h(pt(-kInf)), max_h(pt(kInf))})})},
    {"tiny_aspect_ratio_chain",
     box("root", {w(3e38f)},
         {box("a", {aspect(1e-30f)}, {box("b", {aspect(1e-30f), w(fg::pct(3e38f))})})})},
    {"grid_of_infinite_tracks",
     box("root",
         {display(fg::Display::Grid), w(kInf), gap(3e38f, kNaN),
          columns({T(fg::TrackSize::fr(kInf)), T(fg::TrackSize::points(kNaN)),
                   T(fg::TrackSize::fit_content(pt(kInf)))}),
          rows({T(fg::TrackSize::fr(kNaN)), T(fg::TrackSize::percent(3e38f))})},
         {box("a", {w(3e38f)}), text("b", "x y z"), box("c", {h(kInf), margin(3e38f)})})},
};

class Hostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(Hostile, LayoutEndsWithFiniteBoxes) {
  auto b = build(GetParam().tree);
  b->compute(800, 600);
  expect_finite(b->tree, b->root, GetParam().name);
}

// Names each instantiated case after its name field instead of its index.
INSTANTIATE_TEST_SUITE_P(Cases, Hostile, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

// kHostile[0] is infinite_grow. a keeps its 30, and b alone takes the free 100 - 30 - 30 = 40,
// ending at 70 wide.
TEST(Hostile, InfiniteGrowReadsAsNoGrow) {
  // An infinite factor reads as no factor at all; the finite one keeps its meaning.
  auto b = build(kHostile[0].tree);
  b->compute(800, 600);
  EXPECT_EQ(dump(*b), "root 0,0 100x50\n  a 0,0 30x10\n  b 30,0 70x10\n");
}

// new_leaf stores a cleaned style: NaN grow becomes 0 and an infinite width becomes auto.
TEST(Hostile, StoredStyleHoldsNoNonFiniteNumber) {
  fg::Tree tree;
  fg::Style s;
  s.flex_grow = kNaN;
  s.size.width = pt(kInf);
  const fg::NodeId n = *tree.new_leaf(s);
  // set_style's result holds a changed flag. It is false because the incoming style, once cleaned
  // the same way, equals the stored one.
  EXPECT_EQ(tree.style(n).flex_grow, 0);
  EXPECT_TRUE(tree.style(n).size.width.is_auto());
  // The same hostile style again is no change, though NaN never equals itself.
  EXPECT_FALSE(*tree.set_style(n, s));
}

// Random trees whose numbers come from a hostile pool; a fixed seed keeps failures
// reproducible.
class Fuzz {
public:
  explicit Fuzz(std::uint32_t seed) : m_rng(seed) {}

  // Picks uniformly from sixteen values: ordinary ones mixed with tiny, huge, negative, infinite
  // and NaN.
  float number() {
    static constexpr float kPool[] = {0,     1,      30,   -5,    0.5f, 100,   1e-30f, 1e9f,
                                      3e38f, -3e38f, kInf, -kInf, kNaN, 1e20f, -1e-3f, 7};
    return kPool[pick(std::size(kPool))];
  }
  // Only case 1 and case 2 draw from the hostile pool. Case 3 of four gives a plain 0..199 pt.
  fg::Dimension dimension() {
    switch (pick(4)) {
    case 0:
      return fg::kAuto;
    case 1:
      return pt(number());
    case 2:
      return fg::pct(number());
    default:
      return pt(static_cast<float>(pick(200)));
    }
  }
  fg::TrackSize track() {
    switch (pick(6)) {
    case 0:
      return fg::TrackSize::points(number());
    case 1:
      return fg::TrackSize::percent(number());
    case 2:
      return fg::TrackSize::fr(number());
    case 3:
      return fg::TrackSize::fit_content(dimension());
    case 4:
      return fg::TrackSize::min_content();
    default:
      return fg::TrackSize::auto_();
    }
  }
  // Zero to three entries, each an auto-fill repeat of one track one time in five.
  std::vector<fg::TrackEntry> tracks() {
    std::vector<fg::TrackEntry> t;
    for (std::size_t i = pick(4); i > 0; --i) {
      if (pick(5) == 0) {
        t.push_back(fg::TrackEntry::auto_fill({track()}));
      } else {
        t.push_back(fg::TrackEntry::single(track()));
      }
    }
    return t;
  }

  fg::Style style() {
    fg::Style s;
    // Casting pick(3) covers only the first three Display values.
    s.display = static_cast<fg::Display>(pick(3));
    s.position = pick(6) == 0 ? fg::Position::Absolute : fg::Position::Relative;
    s.flex_direction = static_cast<fg::FlexDirection>(pick(4));
    s.flex_wrap = static_cast<fg::FlexWrap>(pick(3));
    if (pick(2))
      s.flex_grow = number();
    if (pick(2))
      s.flex_shrink = number();
    if (pick(3) == 0)
      s.flex_basis = dimension();
    if (pick(4) == 0)
      s.aspect_ratio = number();
    if (pick(4) == 0)
      s.align_items = static_cast<fg::AlignItems>(pick(7));
    if (pick(4) == 0)
      s.justify_content = static_cast<fg::AlignContent>(pick(9));
    auto maybe = [&](fg::Dimension& d) {
      if (pick(3) == 0)
        d = dimension();
    };
    // Each axis of size, min, max and gap is replaced independently, one time in three.
    for (fg::Size<fg::Dimension>* z : {&s.size, &s.min_size, &s.max_size, &s.gap}) {
      maybe(z->width);
      maybe(z->height);
    }
    for (fg::Edges<fg::Dimension>* e : {&s.margin, &s.padding, &s.border, &s.inset}) {
      maybe(e->left);
      maybe(e->right);
      maybe(e->top);
      maybe(e->bottom);
    }
    if (pick(5) == 0) {
      s.overflow = {fg::Overflow::Scroll, fg::Overflow::Scroll};
      s.scrollbar_width = number();
    }
    // Track lists are only drawn for grid containers, so other displays keep the default lists.
    if (s.display == fg::Display::Grid) {
      s.grid_template_columns = tracks();
      s.grid_template_rows = tracks();
      if (pick(2))
        s.grid_auto_rows = {track()};
    }
    return s;
  }

  // Children are built before their parent because new_node needs their ids. Depth 4, or a zero
  // draw, makes a leaf, so every tree has at least one leaf and leaves.front() below always
  // exists.
  fg::NodeId node(fg::Tree& tree, int depth, std::vector<fg::NodeId>& leaves) {
    std::vector<fg::NodeId> kids;
    if (depth < 4) {
      // The root draws up to four children; deeper nodes draw up to three.
      for (std::size_t i = pick(depth == 0 ? 5 : 4); i > 0; --i) {
        kids.push_back(node(tree, depth + 1, leaves));
      }
    }
    if (kids.empty()) {
      const fg::NodeId leaf = *tree.new_leaf(style());
      leaves.push_back(leaf);
      return leaf;
    }
    return *tree.new_node(style(), kids);
  }

  // Definite spaces come from the hostile pool half the time and from 0..999 otherwise.
  fg::AvailableSpace space() {
    switch (pick(4)) {
    case 0:
      return fg::AvailableSpace::max_content();
    case 1:
      return fg::AvailableSpace::min_content();
    case 2:
      return fg::AvailableSpace::definite(number());
    default:
      return fg::AvailableSpace::definite(static_cast<float>(pick(1000)));
    }
  }

  // n must be positive; with zero, n - 1 would wrap to the largest size_t.
  std::size_t pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(m_rng);
  }

private:
  // One engine feeds structure, styles, measure answers and spaces, so reordering any call changes
  // every tree drawn for a seed.
  std::mt19937 m_rng;
};

TEST(Hostile, RandomTreesLayOutToFiniteBoxes) {
  // Each seed makes a new Fuzz, so a failing seed reproduces on its own.
  for (std::uint32_t seed = 1; seed <= 3000; ++seed) {
    Fuzz fuzz(seed);
    fg::Tree tree;
    std::vector<fg::NodeId> leaves;
    const fg::NodeId root = fuzz.node(tree, 0, leaves);
    // Leaves measure as a few words of text, or as whatever hostile number comes up.
    auto measure = [&](fg::NodeId, fg::Size<fg::OptF> known, fg::Size<fg::AvailableSpace>) {
      // Width is 40 two times in three and a hostile number otherwise; height is always 20.
      fg::Size<float> s{fuzz.pick(3) == 0 ? fuzz.number() : 40.0f, 20.0f};
      if (known.width)
        s.width = *known.width;
      if (known.height)
        s.height = *known.height;
      return s;
    };
    const std::string where = "seed " + std::to_string(seed);
    ASSERT_TRUE(tree.compute_layout(root, {fuzz.space(), fuzz.space()}, measure)) << where;
    ASSERT_TRUE(tree.round_layout(root)) << where;
    expect_finite(tree, root, where);
    // A second pass after a style edit goes through the caches.
    ASSERT_TRUE(tree.set_style(leaves.front(), fuzz.style())) << where;
    ASSERT_TRUE(tree.compute_layout(root, {fuzz.space(), fuzz.space()}, measure)) << where;
    ASSERT_TRUE(tree.round_layout(root)) << where;
    expect_finite(tree, root, where);
  }
}

} // namespace
