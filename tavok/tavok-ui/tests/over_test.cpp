// The over-layer crop and the drag ghost's geometry.
#include "eventloop/over.h"
#include "fantasma.h"

#include <tavok_compositor/render/capas.h>
#include <tavok_compositor/render/montaje.h>
#include <tavok_compositor/view.h>
#include <tavok_text/draw.h>
#include <tavok_text/typesetter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tavok_ui::eventloop::over {
namespace {

using tavok_compositor::pt;

TEST(OverRect, SnapsToThirtyTwoPixels) {
  // One over node at (100, 50), 40 × 20, grown by 8 on every side.
  tavok_compositor::LayoutTree tree;
  std::vector<tavok_compositor::View<int>> children;
  children.push_back(
      tavok_compositor::View<int>{}.absolute(pt(100), pt(50)).size(pt(40), pt(20)).over_layer());
  const auto m = tavok_compositor::render::montaje::mount(
      tree, tavok_compositor::View<int>{}.size(pt(1000), pt(800)).children(std::move(children)));
  tavok_text::Typesetter ts;
  auto layout = tree.compute_with_measure_reciclando(
      m.root, 1000, 800, tavok_compositor::render::montaje::LeafMeasure{ts, m}, std::nullopt);
  ASSERT_TRUE(layout);
  const auto box = tavok_compositor::render::capas::over_bbox(m.nodes, *layout);
  ASSERT_TRUE(box);
  // Traced: the node spans x 100 to 140 and y 50 to 70. Grown by 8, that is 92 to 148 and 42 to
  // 78.
  EXPECT_EQ(*box, (Region{92, 42, 148, 78}));
  // Snapping outward to a 32-pixel grid turns 92 into 64 and 148 into 160 (width 96), and turns 42
  // into 32 and 78 into 96 (height 64). The last field is true because the crop is smaller than
  // the frame.
  EXPECT_EQ(rectangle(box, 1000, 800, false), (OverBounds{64, 32, 96, 64, true}));

  struct Case {
    std::optional<Region> box;
    bool enable;
    OverBounds want;
  };
  // In the second case, 980 snaps to 960 and the right side is cut at the frame's edge 1000, which
  // leaves width 40. A region that starts past the frame, no region at all, or the enable flag set
  // to true all fall back to the whole 1000×800 frame with the flag false.
  const Case cases[] = {
      {Region{3, 5, 70, 40}, false, {0, 0, 96, 64, true}},
      {Region{980, 10, 1100, 40}, false, {960, 0, 40, 64, true}},    // clipped at the right edge
      {Region{1030, 10, 1100, 40}, false, {0, 0, 1000, 800, false}}, // nothing left: whole frame
      {std::nullopt, false, {0, 0, 1000, 800, false}},
      {Region{3, 5, 70, 40}, true, {0, 0, 1000, 800, false}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rectangle(c.box, 1000, 800, c.enable), c.want);
  // 96 × 64 = 6144 pixels out of 800000 is 0.768%, which prints as 0.8%.
  EXPECT_EQ(clip_line({64, 32, 96, 64, true}, 1000, 800),
            "[over] recorte 96x64 en (64,32) — 0.8% del frame 1000x800");
}

TEST(OverRect, UnionAndTextureSize) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The union takes the smaller start and the larger end on each axis.
  EXPECT_EQ(merge(Region{10, 20, 30, 40}, Region{5, 25, 50, 35}), (Region{5, 20, 50, 40}));
  // A NaN coordinate on one side gives way to the other side's value, so the union stays finite.
  EXPECT_EQ(merge(Region{nan, 20, 30, 40}, Region{5, nan, 50, 35}), (Region{5, 20, 50, 40}));
  EXPECT_EQ(merge(std::nullopt, Region{1, 2, 3, 4}), (Region{1, 2, 3, 4}));
  EXPECT_FALSE(merge(std::nullopt, std::nullopt));
  // Fractional sizes are cut down (96.7 becomes 96). Zero and negative sizes are raised to 1, and
  // oversized ones stop at the 32-bit maximum.
  EXPECT_EQ(texture_size(96.7f, 0), (std::pair<std::uint32_t, std::uint32_t>{96, 1}));
  EXPECT_EQ(texture_size(1e12f, -5), (std::pair<std::uint32_t, std::uint32_t>{4294967295u, 1}));
}

TEST(OverDebug, ChangedSectionsAndCoordinates) {
  std::array<std::pair<std::string_view, std::uint64_t>, 6> after{{{"path_tags", 1},
                                                                   {"path_data", 2},
                                                                   {"draw_tags", 3},
                                                                   {"draw_data", 4},
                                                                   {"transforms", 5},
                                                                   {"resources", 6}}};
  // Only sections whose values differ are listed, in table order. "nada" stands for no change.
  EXPECT_EQ(changed_sections(after, {1, 2, 3, 4, 5, 6}), "nada");
  EXPECT_EQ(changed_sections(after, {1, 9, 3, 9, 5, 6}), "path_data,draw_data");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Only indices present in both lists are compared, so the fifth value is ignored. NaN never
  // equals itself, so index 2 is reported.
  EXPECT_EQ(changed_coords({1, 2, nan, 4}, {1, 2.5f, nan, 4, 7}), "[1] 2→2.5 [2] nan→nan");
  std::vector<float> a(10, 0), b(10, 1);
  // All ten values differ, but the report stops after six entries.
  EXPECT_EQ(changed_coords(a, b), "[0] 0→1 [1] 0→1 [2] 0→1 [3] 0→1 [4] 0→1 [5] 0→1");
}

TEST(DragGhost, BoxFollowsThePointerAndFlipsAtTheEdges) {
  using fantasma::Box;
  // Traced: the box sits 14 px right of and below the pointer. It is 26 high and 70 wide, which is
  // the content width 50 plus 20.
  EXPECT_EQ(fantasma::caja(100, 100, 50, 1000, 800), (Box{114, 114, 70, 26}));
  EXPECT_EQ(fantasma::caja(990, 100, 50, 1000, 800), (Box{906, 114, 70, 26})); // to the left
  EXPECT_EQ(fantasma::caja(100, 790, 50, 1000, 800), (Box{114, 750, 70, 26})); // above
  // With content 10 the width rises to 64. The box flips to fit the 40×30 frame and is then
  // clamped at 0.
  EXPECT_EQ(fantasma::caja(10, 5, 10, 40, 30), (Box{0, 0, 64, 26}));           // never below 0
  EXPECT_EQ(fantasma::caja(0, 0, 400, 2000, 800).width, 260);                   // capped
}

// The badge adds the width of the count at size 11 plus 18, and only for two or more paths. In the
// ghost view it is a second child in the content row, holding the count text.
TEST(DragGhost, BadgeOnlyForTwoOrMoreItems) {
  tavok_compositor::CargaArrastre one{"informe.toml", {"/a"}};
  tavok_compositor::CargaArrastre two{"informe.toml", {"/a", "/b"}};
  const float base = tavok_text::text_width("informe.toml", 12);
  EXPECT_FLOAT_EQ(fantasma::ancho_contenido(one), base);
  EXPECT_FLOAT_EQ(fantasma::ancho_contenido(two), base + tavok_text::text_width("2", 11) + 18);
  const auto without_badge = fantasma::ghost_view(one, {0, 0, 100, 26});
  const auto with_badge = fantasma::ghost_view(two, {0, 0, 100, 26});
  ASSERT_EQ(without_badge.children.size(), 1u);
  EXPECT_EQ(without_badge.children[0].children.size(), 1u);
  ASSERT_EQ(with_badge.children[0].children.size(), 2u);
  ASSERT_TRUE(with_badge.children[0].children[1].text);
  EXPECT_EQ(with_badge.children[0].children[1].text->text, "2");
}

} // namespace
} // namespace tavok_ui::eventloop::over
