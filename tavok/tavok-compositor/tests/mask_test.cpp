/*
 * Tests mask painting. draw_mask_layer turns a mask image, its area and an optional MaskPlacement
 * into image draws in a vector Scene; the helpers parse the scene's text dump back into tile
 * offsets and scales. paint_mask_close stacks extra mask layers with compose operators, and a
 * Cairo-backed Raster renders whole views so masked pixels can be checked. Placement fields select
 * the size mode, position mode and repetition, and the cases fix the resulting geometry for images
 * drawn into a 200x100 area.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>
#include <sstream>

#include "dump.h"
#include "paint_fixture.h"
#include "platform/vector/cairo_rasterizer.h"

namespace {

using namespace tavok_compositor;
using namespace tavok_compositor::fixtures;
using tavok_compositor::fixtures::num;
using namespace tavok_compositor::render::pintado;
namespace geom = platform::geom;

// Builds a w x h RGBA8 image in which every pixel is (value, value, value, alpha).
Image solid(std::uint32_t w, std::uint32_t h, std::uint8_t value, std::uint8_t alpha = 255) {
  std::vector<std::uint8_t> px;
  for (std::uint32_t i = 0; i < w * h; ++i) px.insert(px.end(), {value, value, value, alpha});
  return Image::rgba8(std::move(px), w, h);
}

// The transforms of the images a mask layer draws, one "x,y sx,sy" each.
std::string tiles(const Image& img, geom::Rect area, const std::optional<MaskPlacement>& p) {
  platform::vector::Scene scene;
  draw_mask_layer(scene, img, area, geom::Affine::identity(), p);
  std::string out;
  const std::string d = platform::vector::dump(scene);
  // Each image draw dumps as "xf(" followed by six affine numbers. a and dd are the x and y scales
  // and e, f the translation, so each tile prints as "e,f a,dd".
  for (std::size_t at = d.find("xf("); at != std::string::npos; at = d.find("xf(", at + 1)) {
    std::istringstream in(d.substr(at + 3));
    double a, b, c, dd, e, f;
    in >> a >> b >> c >> dd >> e >> f;
    out += (out.empty() ? "" : " ") + num(static_cast<float>(e)) + "," + num(static_cast<float>(f)) +
           " " + num(static_cast<float>(a)) + "," + num(static_cast<float>(dd));
  }
  return out;
}

TEST(Mask, ImagesAreSizedPlacedAndTiled) {
  struct Case {
    const char* name;
    std::optional<MaskPlacement> placement;
    const char* tiles;
  };
  const Image img = solid(100, 50, 255);
  // For the 100x50 image in the 200x100 area, size kind 2 reads width 50 as a percent of 200,
  // giving 100 px and scale 1. Percent position 50 puts the natural-size tile at (200 - 100) × 0.5
  // = 50. Kind 1 sizes in pixels, so a 30x30 tile scales by 0.30 and 0.60.
  const Case cases[] = {
      {"no placement stretches over the area", std::nullopt, "0,0 2,2"},
      {"natural size", MaskPlacement{.size_kind = 3}, "0,0 1,1"},
      {"half the width, auto height keeps the ratio",
       MaskPlacement{.size_kind = 2, .size_width = 50}, "0,0 1,1"},
      {"percent position 50 centres", MaskPlacement{.position_x_kind = 2, .position_x = 50,
                                                    .size_kind = 3},
       "50,0 1,1"},
      {"cover", MaskPlacement{.size_kind = 4}, "0,0 2,2"},
      {"repeat from a 10 px position",
       MaskPlacement{.position_x_kind = 1, .position_x = 10, .size_kind = 1, .size_width = 30,
                     .size_height_kind = 1, .size_height = 30, .repeat_x = true},
       "-20,0 0.30,0.60 10,0 0.30,0.60 40,0 0.30,0.60 70,0 0.30,0.60 100,0 0.30,0.60 "
       "130,0 0.30,0.60 160,0 0.30,0.60 190,0 0.30,0.60"},
      {"no repeat: one tile at the position",
       MaskPlacement{.position_x_kind = 1, .position_x = 10, .size_kind = 1, .size_width = 30,
                     .size_height_kind = 1, .size_height = 30},
       "10,0 0.30,0.60"},
      {"a tile under half a pixel draws nothing",
       MaskPlacement{.size_kind = 1, .size_width = 0.4f}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tiles(img, {0, 0, 200, 100}, c.placement), c.tiles);
  }
}

// Repeated tiles start at most one tile before the area's edge, wherever the position lies;
// a position that is not a number draws nothing.
TEST(Mask, FarAndNonFinitePositionsAreBounded) {
  struct Case {
    float position;
    bool draws;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {{1e30f, true}, {-1e30f, true}, {1e9f, true}, {-95, true},
                        {inf, false},  {-inf, false},  {std::numeric_limits<float>::quiet_NaN(), false}};
  const Image img = solid(30, 30, 255);
  for (const bool repeat : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.position) + (repeat ? " repeated" : " once"));
      const MaskPlacement p{.position_x_kind = 1, .position_x = c.position, .size_kind = 3,
                            .repeat_x = repeat};
      platform::vector::Scene scene;
      draw_mask_layer(scene, img, {0, 0, 200, 100}, geom::Affine::identity(), p);
      const std::string d = platform::vector::dump(scene);
      std::vector<double> xs;
      for (std::size_t at = d.find("xf("); at != std::string::npos; at = d.find("xf(", at + 1)) {
        std::istringstream in(d.substr(at + 3));
        double a, b, cc, dd, e;
        in >> a >> b >> cc >> dd >> e;
        xs.push_back(e);
      }
      // A single tile or a refused position is checked by count alone; the remaining cases check
      // the repeated run in detail.
      if (!repeat || !c.draws) {
        EXPECT_EQ(xs.size(), c.draws ? 1u : 0u);
        continue;
      }
      // The tiles cover the 200 px area, starting at most one tile before it.
      ASSERT_FALSE(xs.empty());
      // The first start must lie in (-30, 0], the spacing must stay at 30 and the last tile must
      // reach 200. Together these bound the number of tiles however far away the position lies.
      EXPECT_GT(xs.front(), -30);
      EXPECT_LE(xs.front(), 0);
      for (std::size_t i = 1; i < xs.size(); ++i) EXPECT_NEAR(xs[i] - xs[i - 1], 30, 1e-6);
      EXPECT_LT(xs.back(), 200);
      EXPECT_GE(xs.back() + 30, 200);
    }
  }
}

TEST(Mask, ExtraLayersComposeInSubLayers) {
  platform::vector::Scene scene;
  const Image img = solid(2, 2, 255);
  // One image is repeated under all four operators. The dump must name the luminance mask as well
  // as the dest_out, src_in and xor blends.
  const std::vector<MaskLayer> layers = {{img, MaskCompose::Add},
                                         {img, MaskCompose::Subtract},
                                         {img, MaskCompose::Intersect},
                                         {img, MaskCompose::Exclude}};
  paint_mask_close(scene, img, layers, {0, 0, 10, 10}, geom::Affine::identity(), std::nullopt);
  const std::string d = platform::vector::dump(scene);
  std::string kinds;
  for (const char* k : {"luminance_mask", "normal/dest_out", "normal/src_in", "normal/xor"}) {
    EXPECT_NE(d.find(k), std::string::npos) << k;
  }
  // The mask layer around the first two images and three sub-layers of one image each.
  EXPECT_EQ(std::count(d.begin(), d.end(), '\n'), 1 + 2 + 3 * 3 + 1);
}

// Golden pixels from the Cairo backend, with a tolerance of a few levels.
struct Raster {
  tavok_text::Typesetter ts;
  platform::vector::CairoRasterizer cairo;
  platform::vector::RasterImage image;
  // Lays out the view at w x h and paints every mounted node into a scene. It then rasterizes the
  // scene over transparent black, replacing the previous image.
  void render(V view, std::uint32_t w = 40, std::uint32_t h = 40) {
    const Painted p(ts, std::move(view), static_cast<float>(w), static_cast<float>(h));
    platform::vector::Scene scene;
    geom::Affine t;
    paint_range(scene, p.mounted.nodes, p.layout, ts, std::nullopt, std::nullopt, 0,
                p.mounted.nodes.size(), t);
    image = *cairo.render(scene, {w, h, Color{0, 0, 0, 0}});
  }
  // Straight RGBA of a pixel.
  std::array<int, 4> at(std::uint32_t x, std::uint32_t y) const {
    const std::uint32_t v = image.rgba_at(x, y);
    // The pixel arrives packed with red in the top byte and alpha in the lowest, and is split into
    // four 0 to 255 channels.
    return {int(v >> 24), int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)};
  }
};

void expect_near(std::array<int, 4> got, std::array<int, 4> want) {
  // Allows each channel to differ by up to 3 levels from the expected value, to absorb rasterizer
  // rounding.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 3) << "channel " << i;
}

TEST(Mask, LuminanceAndAlphaMasksOnPixels) {
  Raster r;
  const Color red{1, 0, 0, 1};
  r.render(box(40, 40).fill(red).mask_image(solid(2, 2, 255)));
  r.render(box(40, 40).fill(red).mask_image(solid(2, 2, 255)));
  expect_near(r.at(20, 20), {255, 0, 0, 255});
  // A black luminance mask hides the fill completely, leaving alpha 0.
  r.render(box(40, 40).fill(red).mask_image(solid(2, 2, 0)));
  EXPECT_EQ(r.at(20, 20)[3], 0);
  r.render(box(40, 40).fill(red).mask_image(solid(2, 2, 0)).mask_placement({.size_kind = 4, .alpha_mode = true}));
  expect_near(r.at(20, 20), {255, 0, 0, 255});  // black but opaque: kept by alpha
  // In alpha mode a white but fully transparent image also masks everything out, because only its
  // alpha counts.
  r.render(box(40, 40).fill(red).mask_image(solid(2, 2, 255, 0)).mask_placement({.size_kind = 4, .alpha_mode = true}));
  EXPECT_EQ(r.at(20, 20)[3], 0);
  // A placement at natural size masks only the image's own 2 x 2 pixels.
  r.render(box(40, 40).fill(red).mask_image(solid(2, 2, 255)).mask_placement({}));
  expect_near(r.at(1, 1), {255, 0, 0, 255});
  EXPECT_EQ(r.at(20, 20)[3], 0);
}

TEST(Mask, RoundedBoxWithBorderOnPixels) {
  Raster r;
  // In a 40x40 box with radius 10 and a 4 px border, pixel (20,1) falls in the border band and
  // (0,0) falls outside the curve.
  r.render(box(40, 40).fill(Color{1, 0, 0, 1}).corner_radius(10).border(4, Color{0, 0, 1, 1}));
  expect_near(r.at(20, 20), {255, 0, 0, 255});  // inside: the fill
  expect_near(r.at(20, 1), {0, 0, 255, 255});   // the border lies inside the box
  EXPECT_EQ(r.at(0, 0)[3], 0);                  // the rounded corner is left out
}

}  // namespace
