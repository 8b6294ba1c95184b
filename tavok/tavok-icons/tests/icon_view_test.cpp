#include "tavok_icons/icon_view.h"

#include <platform/vector/cairo_rasterizer.h>
#include <platform/vector/dump.h>
#include <tavok_compositor/render/montaje.h>
#include <tavok_compositor/render/pintado.h>
#include <tavok_text/typesetter.h>

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace tavok_icons {
namespace {

using Msg = std::variant<int, std::string>;

TEST(IconView, PaintsTheIconIntoItsBox) {
  const Color color = Color::rgba8(200, 40, 40);
  const auto view = icon_view<Msg>(Icon::Warning, color, 1.8f);
  const tavok_compositor::ViewNode& node = view.node();
  ASSERT_TRUE(node.painter);
  EXPECT_TRUE(node.children.empty());
  EXPECT_FALSE(node.text);
  EXPECT_FALSE(node.on_click.has_value());
  EXPECT_FALSE(node.rare);
  EXPECT_EQ(node.style.size.width, tavok_compositor::Style{}.size.width);

  tavok_text::Typesetter typesetter;
  platform::vector::Scene painted, direct;
  (*node.painter)(painted, typesetter, {4, 6, 40, 20});
  paint_icon(direct, {4, 6, 40, 20}, Icon::Warning, color, 1.8f);
  EXPECT_FALSE(painted.empty());
  EXPECT_EQ(platform::vector::dump(painted), platform::vector::dump(direct));
  // Stroked, never filled: round joins and caps, miter 4, the width in grid units scaled.
  const std::string text = platform::vector::dump(painted);
  EXPECT_EQ(text.rfind("stroke w=1.8 join=round caps=round/round miter=4", 0), 0u) << text;
  EXPECT_EQ(text.find("fill"), std::string::npos);
}

// Through the real pipeline: mounted in a row, laid out, painted and rasterised. Each icon
// is centred in the box layout gave it.
TEST(IconView, MountedLaidOutAndPainted) {
  using namespace tavok_compositor;
  using V = View<Msg>;
  const Color ink = Color::rgba8(0, 0, 0);
  std::vector<V> icons;
  icons.push_back(icon_view<Msg>(Icon::Stop, ink, 2.0f).size(pt(24), pt(24)));
  icons.push_back(icon_view<Msg>(Icon::Stop, ink, 2.0f).size(pt(72), pt(24)));
  V root = V{}.row().padding(8).gap(8).children(std::move(icons));

  tavok_text::Typesetter ts;
  LayoutTree tree;
  Mounted mounted = render::montaje::mount(tree, std::move(root));
  const auto layout = tree.compute_with_measure_reciclando(
      mounted.root, 160, 40, render::montaje::LeafMeasure{ts, mounted}, std::nullopt);
  ASSERT_TRUE(layout);
  platform::vector::Scene scene;
  platform::geom::Affine transform;
  render::pintado::paint_range(scene, mounted.nodes, *layout, ts, std::nullopt, std::nullopt, 0,
                               mounted.nodes.size(), transform);

  platform::vector::CairoRasterizer raster;
  const auto img = raster.render(scene, {.width = 160, .height = 40, .base_color = {1, 1, 1, 1}});
  ASSERT_TRUE(img) << img.error().message;
  auto ink_columns = [&](int x0, int x1) {
    int first = -1, last = -1;
    for (int x = x0; x < x1; ++x) {
      for (int y = 0; y < 40; ++y) {
        if ((img->rgba_at(x, y) >> 24) < 128) {
          if (first < 0)
            first = x;
          last = x;
          break;
        }
      }
    }
    return std::pair{first, last};
  };
  // First box x 8..32: the stop square spans 7..17 of 24, so x 15..25 give or take the stroke.
  const auto [a0, a1] = ink_columns(0, 36);
  EXPECT_NEAR(a0, 14, 1);
  EXPECT_NEAR(a1, 25, 1);
  // Second box x 40..112, 24 high: the icon's square sits in its middle, x 64..88.
  const auto [b0, b1] = ink_columns(36, 160);
  EXPECT_NEAR(b0, 64 + 6, 1);
  EXPECT_NEAR(b1, 64 + 17, 1);
}

} // namespace
} // namespace tavok_icons
