// Drawing in horizontal bands on several threads gives the pixels of one thread's replay.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/vector/cairo_rasterizer.h"
#include "platform/vector/objects.h"
#include "platform/vector/scene.h"
#include "platform/vector/testing.h"

#include "glyphs_of.h"

using namespace platform::vector;
using platform::geom::Circle;
using platform::geom::Ellipse;
using platform::geom::RoundedRect;
using platform::vector::testing::glyphs_of;

namespace {

// Neither divisible by 2, 3 nor 4, so no band edge falls on a round row.
constexpr std::uint32_t kWidth = 301, kHeight = 517;
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kBlack{0, 0, 0, 1};
// The one named color with alpha below 1 (0.8), so its fills blend with what lies beneath.
constexpr Color kTeal{0.1f, 0.6f, 0.55f, 0.8f};
const Affine kId;

// Every shape of a scene reaches across the rows where 2, 3 or 4 bands meet (about 129, 172,
// 258, 345, 388).
constexpr double kTop = 101.3, kBottom = 415.7;

// Builds a square RGBA8 image. Red alternates between 30 and 240 in 3-pixel squares, while green
// and blue ramp with x and y. Alpha is 255 on dark squares and 160 + (x + y) % 90, so 160 to 249,
// on light ones. At x = 3, y = 0, (1 + 0) % 2 is 1, which gives a dark square.
Image checker_image(std::uint32_t side) {
  std::vector<std::uint8_t> px(std::size_t(side) * side * 4);
  for (std::uint32_t y = 0; y < side; ++y)
    for (std::uint32_t x = 0; x < side; ++x) {
      std::uint8_t* p = &px[(std::size_t(y) * side + x) * 4];
      bool dark = ((x / 3) + (y / 3)) % 2 != 0;
      p[0] = std::uint8_t(dark ? 30 : 240);
      p[1] = std::uint8_t(x * 255 / side);
      p[2] = std::uint8_t(y * 255 / side);
      p[3] = std::uint8_t(dark ? 255 : 160 + (x + y) % 90);
    }
  return Image::rgba8(std::move(px), side, side);
}

// A closed outline made of a cubic and a quadratic, with one control point left of the picture at
// x = -40.
BezPath wave() {
  BezPath p;
  p.move_to({20.25, kTop});
  p.curve_to({290, kTop + 40}, {-40, kBottom - 60}, {260.6, kBottom});
  p.quad_to({150.1, 250.3}, {30.7, 380.2});
  p.close_path();
  return p;
}

// Covers every primitive shape kind and both fill rules. It includes strokes with a miter join and
// butt and square caps, a dashed stroke that goes through geom::dash, and hairlines near band-edge
// rows.
Scene fills_and_strokes() {
  Scene s;
  s.fill(Fill::NonZero, kId, kTeal, std::nullopt, Circle{{150.4, 258.6}, 140.3});
  s.fill(Fill::EvenOdd, Affine::rotate(0.3), Color{0.9f, 0.4f, 0.1f, 0.7f}, std::nullopt, wave());
  s.fill(Fill::NonZero, Affine::translate(150, 260) * Affine::rotate(-0.7),
         Color{0.2f, 0.2f, 0.9f, 0.5f}, std::nullopt,
         RoundedRect::from_rect({-120.3, -30.1, 120.7, 30.9}, 11.5));
  s.stroke({.width = 3.3}, kId, kBlack, std::nullopt, wave());
  s.stroke({.width = 0.7, .join = Join::Miter, .start_cap = Cap::Butt, .end_cap = Cap::Square},
           Affine::rotate(0.1), kRed, std::nullopt, Ellipse{{140.2, 250.7}, {90.1, 150.3}, 0.4});
  s.stroke({.width = 5, .dash_pattern = {7.5, 4.25}, .dash_offset = 1.5}, kId, kBlue, std::nullopt,
           platform::geom::Rect{30.5, kTop, 270.5, kBottom});
  // Hairlines lying along rows a band edge passes through.
  for (double y : {128.5, 129.0, 171.75, 258.0, 344.5, 387.25}) {
    // Each hairline tilts by 0.3 over 291 pixels, so it does not lie exactly along one row.
    BezPath line;
    line.move_to({5, y});
    line.line_to({296, y + 0.3});
    s.stroke({.width = 1}, kId, kBlack, std::nullopt, line);
  }
  return s;
}

// Covers all three gradient kinds with pad, reflect and repeat extends, brush transforms that
// stretch gradients defined in unit space, and a gradient on a stroke.
Scene gradients() {
  Scene s;
  auto stops = std::vector<ColorStop>{
      {0, kRed}, {0.35f, Color{1, 1, 0, 0.6f}}, {0.7f, kBlue}, {1, Color{0, 1, 0, 1}}};
  s.fill(Fill::NonZero, kId, Gradient::linear({10, kTop}, {290, kBottom}).with_stops(stops),
         std::nullopt, platform::geom::Rect{0, kTop, 150, kBottom});
  // The gradient is defined from x 0 to 1. The brush transform stretches that to 37.3 pixels,
  // rotates it by 1.1 radians and moves it to (160, 240), and the gradient reflects beyond that
  // span.
  s.fill(Fill::NonZero, kId,
         Gradient::linear({0, 0}, {1, 0}).with_stops(stops).with_extend(Extend::Reflect),
         Affine::translate(160, 240) * Affine::rotate(1.1) * Affine::scale(37.3, 1),
         Circle{{225.5, 258.5}, 72.25});
  s.fill(Fill::NonZero, kId,
         Gradient::two_point_radial({150.3, 200.1}, 5.5, {160.7, 300.3}, 160.2).with_stops(stops),
         std::nullopt, Ellipse{{150, 258}, {140.5, 150.2}, 0});
  // A radius-1 gradient scaled to 30.3 by 45.1 and repeated outward.
  s.fill(Fill::NonZero, kId,
         Gradient::radial({0, 0}, 1).with_stops(stops).with_extend(Extend::Repeat),
         Affine::translate(80.5, 300.2) * Affine::scale(30.3, 45.1),
         platform::geom::Rect{10, 220, 150, kBottom});
  s.fill(Fill::NonZero, kId, Gradient::sweep({150.5, 258.3}, 20, 300).with_stops(stops),
         Affine::rotate(0.05), Circle{{150.5, 258.3}, 120.4});
  s.stroke({.width = 9.5}, kId, Gradient::linear({0, kTop}, {0, kBottom}).with_stops(stops),
           std::nullopt, Circle{{150.5, 258.3}, 150.1});
  return s;
}

// Draws one image at each quality level, scaled up and down and rotated. A 17-pixel image is then
// tiled, repeating across and reflecting down at alpha 0.6, over a rounded rectangle far larger
// than the image's 25.5 scaled pixels.
Scene images() {
  Scene s;
  Image small = checker_image(23);
  Image big = checker_image(97);
  small.quality = ImageQuality::Low;
  s.draw_image(small, Affine::translate(10.5, kTop) * Affine::scale(5.7, 13.3));
  big.quality = ImageQuality::Medium;
  s.draw_image(big, Affine::translate(150, 90) * Affine::rotate(0.4) * Affine::scale(1.9, 3.4));
  Image smooth = checker_image(211);
  smooth.quality = ImageQuality::High;
  s.draw_image(smooth, Affine::translate(40.3, 170.8) * Affine::scale(0.63, 0.91));
  Image tiled = checker_image(17);
  tiled.x_extend = Extend::Repeat;
  tiled.y_extend = Extend::Reflect;
  tiled.alpha = 0.6f;
  s.fill(Fill::NonZero, kId, tiled, Affine::translate(3.3, 7.7) * Affine::scale(1.5),
         RoundedRect::from_rect({160.2, kTop, 290.6, kBottom}, 20));
  return s;
}

// Brushes and shadows whose mapping only translates, by whole and by fractional pixels.
Scene translated_paints() {
  Scene s;
  auto stops = std::vector<ColorStop>{{0, kRed}, {0.5f, Color{1, 1, 0, 0.6f}}, {1, kBlue}};
  s.fill(Fill::NonZero, Affine::translate(3.5, 0.25),
         Gradient::linear({10, kTop}, {290, kBottom}).with_stops(stops), std::nullopt,
         Circle{{150.3, 258.2}, 150.6});
  // The shape's translation and the brush's compose to a translation of (-6.5, 4.75), which is
  // still fractional.
  s.fill(Fill::NonZero, Affine::translate(-7, 4),
         Gradient::two_point_radial({120.3, 200.1}, 4.5, {160.7, 300.3}, 130.2).with_stops(stops),
         Affine::translate(0.5, 0.75), platform::geom::Rect{20.5, kTop, 290.5, kBottom});
  s.fill(Fill::NonZero, Affine::translate(0.3, 0.6),
         Gradient::sweep({150.5, 258.3}, 10, 350).with_stops(stops).with_extend(Extend::Repeat),
         std::nullopt, RoundedRect::from_rect({60, kTop, 240, kBottom}, 30));
  Image checker = checker_image(97);
  checker.quality = ImageQuality::Low;
  // This translation is by whole pixels; the next two are fractional, each at a different quality.
  s.draw_image(checker, Affine::translate(10, 120));
  checker.quality = ImageQuality::Medium;
  s.draw_image(checker, Affine::translate(100.4, 200.7));
  checker.quality = ImageQuality::High;
  s.draw_image(checker, Affine::translate(190.5, 300.25));
  Image tiled = checker_image(17);
  tiled.x_extend = Extend::Repeat;
  tiled.y_extend = Extend::Reflect;
  tiled.alpha = 0.6f;
  s.fill(Fill::NonZero, kId, tiled, Affine::translate(3.3, 7.7),
         Ellipse{{80, 300}, {60.5, 150.5}, 0.3});
  s.draw_blurred_rounded_rect(kId, {30.5, 120.2, 140.7, 265.1}, Color{0, 0, 0, 0.7f}, 8, 6.5);
  s.draw_blurred_rounded_rect(Affine::translate(100.25, 0.5), {60, 110, 160, 400},
                              Color{0.2f, 0, 0.4f, 0.9f}, 14, 11.3);
  return s;
}

// A white ground is drawn first so the shadows show. The second shadow is rotated and scaled, and
// the last, with a deviation of 0.8, reaches only 2 pixels past its rectangle.
Scene shadows() {
  Scene s;
  s.fill(Fill::NonZero, kId, kWhite, std::nullopt, platform::geom::Rect{0, 0, kWidth, kHeight});
  s.draw_blurred_rounded_rect(kId, {30.5, 120.2, 140.7, 265.1}, Color{0, 0, 0, 0.7f}, 8, 6.5);
  s.draw_blurred_rounded_rect(Affine::translate(150, 250) * Affine::rotate(0.3) *
                                  Affine::scale(1.25),
                              {-60, -100, 60, 110}, Color{0.2f, 0, 0.4f, 0.9f}, 14, 11.3);
  s.draw_blurred_rounded_rect(kId, {200.3, 340.1, 280.2, 400.4}, kBlack, 3, 0.8);
  return s;
}

Scene layers() {
  Scene s;
  s.fill(Fill::NonZero, kId, Color{0.5f, 0.6f, 0.7f, 1}, std::nullopt,
         platform::geom::Rect{0, 0, kWidth, kHeight});
  // A clip of a rotated rounded rectangle holding an alpha layer holding a multiply layer.
  s.push_layer({Mix::Clip, Compose::SrcOver}, 1, Affine::rotate(0.12),
               RoundedRect::from_rect({40.5, kTop, 260.3, kBottom}, 25.5));
  s.fill(Fill::NonZero, kId, kTeal, std::nullopt, Circle{{150, 258}, 200});
  // A default-constructed blend mode with alpha 0.55 makes the alpha layer.
  s.push_layer({}, 0.55f, kId, Ellipse{{150.3, 250.5}, {100.2, 140.7}, 0.2});
  s.fill(Fill::NonZero, kId,
         Gradient::linear({0, kTop}, {0, kBottom}).with_stops({{0, kRed}, {1, kBlue}}),
         std::nullopt, platform::geom::Rect{0, 0, kWidth, kHeight});
  s.push_layer({Mix::Multiply, Compose::SrcOver}, 1, kId,
               platform::geom::Rect{60.5, 150.25, 240.75, 400.5});
  s.fill(Fill::NonZero, kId, Color{1, 0.8f, 0.1f, 1}, std::nullopt, Circle{{150, 270}, 110});
  // These pops close the multiply, alpha and clip layers, in that order.
  s.pop_layer();
  s.pop_layer();
  s.pop_layer();
  // Blend modes with a group each, over content beneath.
  const BlendMode modes[] = {{Mix::Screen, Compose::SrcOver},     {Mix::Overlay, Compose::SrcOver},
                             {Mix::Difference, Compose::SrcOver}, {Mix::Hue, Compose::SrcOver},
                             {Mix::Normal, Compose::DestOut},     {Mix::Normal, Compose::Xor}};
  // x = 5.5 + 49.3 i puts six strips, each 45.2 wide, side by side. The last spans 252 to 297.7,
  // inside the 301-pixel width, and each strip's top sits 7 pixels lower than the one before.
  for (int i = 0; i < 6; ++i) {
    const double x = 5.5 + i * 49.3;
    s.push_layer(modes[i], 0.9f, kId, platform::geom::Rect{x, kTop + 7 * i, x + 45.2, kBottom});
    s.fill(Fill::NonZero, kId, Color{0.3f + 0.1f * i, 0.9f, 0.2f, 0.8f}, std::nullopt,
           Circle{{x + 22, 258.4}, 60.6});
    s.pop_layer();
  }
  // Nested layers within one band's rows, then a layer over every band: a band the nested
  // ones do not reach leaves them out whole and draws what follows.
  for (double y : {20.5, 140.25, 470.75}) {
    s.push_layer({Mix::Clip, Compose::SrcOver}, 1, kId, platform::geom::Rect{10, y, 150, y + 30});
    s.push_layer({Mix::Screen, Compose::SrcOver}, 0.7f, kId, Circle{{80, y + 15}, 14.5});
    // This fills the whole picture, but only its part inside both the clip and the circle shows.
    s.fill(Fill::NonZero, kId, kRed, std::nullopt, platform::geom::Rect{0, 0, kWidth, kHeight});
    s.pop_layer();
    s.fill(Fill::NonZero, kId, kBlue, std::nullopt, Circle{{120, y + 10}, 25});
    s.pop_layer();
  }
  // The clip runs from row 10 to row 510, so it spans every band whatever the band count.
  s.push_layer({Mix::Clip, Compose::SrcOver}, 1, kId, platform::geom::Rect{200, 10, 290, 510});
  s.fill(Fill::NonZero, kId, Color{0, 0.5f, 0, 0.5f}, std::nullopt,
         platform::geom::Rect{0, 0, kWidth, kHeight});
  s.pop_layer();
  // Layers over every band holding something in the first band's rows only: a group put
  // down over what is beneath changes nothing where it holds nothing; one that keeps only
  // what it holds, or a luminance mask, clears the rest.
  s.push_layer({Mix::Multiply, Compose::SrcOver}, 0.8f, kId, platform::geom::Rect{5, 5, 296, 512});
  s.fill(Fill::NonZero, kId, kRed, std::nullopt, Circle{{40, 40}, 12.5});
  s.pop_layer();
  s.push_layer({Mix::Normal, Compose::SrcIn}, 1, kId, platform::geom::Rect{100, 5, 180, 512});
  s.fill(Fill::NonZero, kId, kBlue, std::nullopt, Circle{{140, 40}, 12.5});
  s.pop_layer();
  s.push_luminance_mask_layer(1, kId, platform::geom::Rect{220, 5, 290, 512});
  s.fill(Fill::NonZero, kId, kWhite, std::nullopt, Circle{{250, 40}, 12.5});
  s.pop_layer();
  // A luminance mask over part of the picture.
  s.push_layer({}, 1, kId, platform::geom::Rect{100.5, 110.5, 200.5, 410.5});
  s.fill(Fill::NonZero, kId, kRed, std::nullopt, platform::geom::Rect{0, 0, kWidth, kHeight});
  s.push_luminance_mask_layer(0.8f, kId, platform::geom::Rect{100.5, 110.5, 200.5, 410.5});
  s.fill(Fill::NonZero, kId,
         Gradient::linear({0, 110}, {0, 410}).with_stops({{0, kWhite}, {1, kBlack}}), std::nullopt,
         platform::geom::Rect{0, 0, kWidth, kHeight});
  s.pop_layer();
  s.pop_layer();
  return s;
}

// Without the system font the scene stays empty, and the text case then checks only the scattered
// marks that every case gets.
Scene text() {
  Scene s;
  auto font = platform::vector::testing::system_dejavu_sans();
  if (!font)
    return s;
  auto stops = std::vector<ColorStop>{{0, kRed}, {1, kBlue}};
  float y = 118.3f;
  // Draws sixteen lines starting at y 118.3 in steps of 18.7, so the last sits at 398.8. Sizes
  // cycle through 13.5, 14.5 and 15.5. line % 4 picks the default brush, a gradient, a translucent
  // color at brush alpha 0.8, or a 0.6-wide stroke.
  for (int line = 0; line < 16; ++line, y += 18.7f) {
    auto glyphs = glyphs_of(*font, "Bands meet here, gy " + std::to_string(line), 4.3f, y, 8.6f);
    auto run = s.draw_glyphs(*font).font_size(13.5f + line % 3);
    if (line % 4 == 1)
      run.brush(Gradient::linear({0, y - 12}, {0, y + 4}).with_stops(stops));
    else if (line % 4 == 2)
      run.brush(Color{0.1f, 0.5f, 0.2f, 0.7f}).brush_alpha(0.8f);
    if (line % 4 == 3)
      run.draw(Stroke{.width = 0.6}, glyphs);
    else
      run.draw(Fill::NonZero, glyphs);
  }
  // Large slanted glyphs across two band edges.
  auto big = glyphs_of(*font, "Hg", 60, 330, 90);
  // Size 190 under a rotation, with a glyph transform that slants each glyph.
  s.draw_glyphs(*font)
      .font_size(190)
      .transform(Affine::translate(20, 10) * Affine::rotate(-0.15))
      .glyph_transform(Affine{1, 0, -0.25, 1, 0, 0})
      .brush(Color{0.8f, 0.1f, 0.5f, 0.6f})
      .draw(Fill::NonZero, big);
  return s;
}

// Everything at once under a rotation and a scale that is not whole.
Scene all_under_transform() {
  // Every scene is appended into one, then appended again under a 1.25 scale and a 0.21-radian
  // rotation about (150, 258). The right-hand translate moves that point to the origin and the
  // left-hand one moves it back. This exercises append's rewriting of transforms, brush transforms
  // and run transforms.
  Scene inner;
  inner.append(gradients());
  inner.append(images());
  inner.append(shadows());
  inner.append(translated_paints());
  inner.append(layers());
  inner.append(fills_and_strokes());
  inner.append(text());
  Scene s;
  s.append(inner, Affine::translate(150, 258) * Affine::rotate(0.21) * Affine::scale(1.25) *
                      Affine::translate(-150, -258));
  return s;
}

// Small marks all over the picture under a scene: a scene of few objects is drawn in one
// band, and a redraw of some boxes must still mark enough of them to be drawn in bands.
Scene scattered(const Scene& over) {
  // Draws 400 small ellipses at x = 3.5 + (i * 37) % 290 and y = 2.25 + (i * 71) % 510; for i = 10
  // that gives (83.5, 202.25). Radii cycle from 2.5 to 5.5 and from 1.5 to 3.5. The given scene is
  // then appended over them, untransformed.
  Scene s;
  for (int i = 0; i < 400; ++i) {
    const double x = 3.5 + (i * 37) % 290, y = 2.25 + (i * 71) % 510;
    s.fill(Fill::NonZero, kId, Color{0.3f, 0.2f + 0.004f * i, 0.6f, 0.9f}, std::nullopt,
           Ellipse{{x, y}, {2.5 + i % 4, 1.5 + i % 3}, 0.1 * i});
  }
  s.append(over);
  return s;
}

struct SceneCase {
  const char* name;
  std::function<Scene()> make;
};
// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const SceneCase& c, std::ostream* os) {
  *os << c.name;
}

const SceneCase kScenes[] = {
    {"fills_and_strokes", fills_and_strokes},
    {"gradients", gradients},
    {"images", images},
    {"shadows", shadows},
    {"translated_paints", translated_paints},
    {"layers", layers},
    {"text", text},
    {"all_under_transform", all_under_transform},
};

// The first differing pixel, or none.
::testing::AssertionResult same_pixels(const RasterImage& got, const RasterImage& want) {
  // Sizes are checked first because the loop indexes both images with want's dimensions.
  if (got.width != want.width || got.height != want.height)
    return ::testing::AssertionFailure() << "sizes differ";
  int differing = 0;
  std::string first;
  for (std::uint32_t y = 0; y < want.height; ++y)
    for (std::uint32_t x = 0; x < want.width; ++x) {
      // Rows are found through each image's own stride, and whole 32-bit pixels are compared, so a
      // difference in any channel counts.
      auto a = reinterpret_cast<const std::uint32_t*>(got.pixels + std::size_t(y) * got.stride)[x];
      auto b =
          reinterpret_cast<const std::uint32_t*>(want.pixels + std::size_t(y) * want.stride)[x];
      // Every differing pixel is counted, but only the first one's position is recorded.
      if (a != b && differing++ == 0)
        first = "at " + std::to_string(x) + "," + std::to_string(y);
    }
  if (differing == 0)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differing << " pixels differ, first " << first;
}

// A copy of an image's pixels, which the rasterizer overwrites at its next render.
struct Pixels {
  // bytes owns the copy, and image is the copied header, whose pixels pointer is set to point into
  // bytes.
  std::vector<std::uint8_t> bytes;
  RasterImage image;
};
Pixels copy_of(const RasterImage& img) {
  // Copies height * stride bytes, then repoints the copied header, which still pointed into the
  // rasterizer's memory.
  Pixels p{{img.pixels, img.pixels + std::size_t(img.height) * img.stride}, img};
  p.image.pixels = p.bytes.data();
  return p;
}

// The objects whose pixels may reach into a box, as a damage pass marks them.
std::vector<std::uint8_t> reaching(const Scene& scene,
                                   std::span<const platform::geom::PixelBox> boxes) {
  // Works out bounds for each listed object and marks object i when its bounds overlap any box.
  // The comparisons are strict, so bounds that merely touch a box edge, or empty bounds, leave the
  // object unmarked. marks holds one entry per draw tag.
  std::vector<DrawObject> objects;
  list_draw_objects(scene.encoding(), objects);
  BoundsCache cache;
  ObjectBounds bounds(scene.encoding(), objects, cache);
  std::vector<std::uint8_t> marks(scene.encoding().draw_tags.size(), 0);
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const platform::geom::Rect r = bounds(i);
    for (const auto& b : boxes)
      if (!r.is_empty() && r.x0 < b.x + b.width && r.x1 > b.x && r.y0 < b.y + b.height &&
          r.y1 > b.y)
        marks[i] = 1;
  }
  return marks;
}

class Bands : public ::testing::TestWithParam<SceneCase> {};

// A one-thread render is the reference, and each band count from 2 to 5 must match it pixel for
// pixel. The background color has alpha 0.5.
TEST_P(Bands, EveryBandCountGivesTheOneThreadPicture) {
  const Scene scene = scattered(GetParam().make());
  const RenderParams params{kWidth, kHeight, Color{0.2f, 0.3f, 0.1f, 0.5f}};
  CairoRasterizer one(1);
  auto want = one.render(scene, params);
  ASSERT_TRUE(want) << want.error().message;
  for (std::size_t bands : {2, 3, 4, 5}) {
    CairoRasterizer banded(bands);
    auto got = banded.render(scene, params);
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_TRUE(same_pixels(*got, *want)) << bands << " bands";
    // A second frame of the same rasterizer (images and fonts kept) draws the same.
    got = banded.render(scene, params);
    ASSERT_TRUE(got);
    EXPECT_TRUE(same_pixels(*got, *want)) << bands << " bands, second frame";
  }
}

// Boxes redrawn on a kept picture get the pixels of a whole render, in one band or several.
TEST_P(Bands, RedrawnBoxesGiveTheWholePicture) {
  // Both pictures carry the scattered marks. The old picture's scene is fills_and_strokes.
  const Scene before = scattered(fills_and_strokes());
  const Scene after = scattered(GetParam().make());
  const RenderParams params{kWidth, kHeight, kWhite};
  // Each box is x, y, width, height. They include a 7 by 5 box at the origin and a full-width
  // strip covering rows 140 to 229, across band edges.
  const platform::geom::PixelBox boxes[] = {
      {3, 120, 50, 20}, {100, 250, 101, 140}, {250, 380, 51, 137}, {0, 0, 7, 5}, {0, 140, 301, 90}};
  const std::vector<std::uint8_t> all(after.encoding().draw_tags.size(), 1);
  const std::vector<std::uint8_t> marked = reaching(after, boxes);
  CairoRasterizer whole(1);
  // Copies are needed because whole's second render overwrites the pixels of its first.
  const Pixels old_picture = copy_of(*whole.render(before, params));
  const Pixels new_picture = copy_of(*whole.render(after, params));
  // Three setups are checked: one band redrawing every object, four bands redrawing every object,
  // and four bands redrawing only the objects that reach the boxes.
  for (auto [bands, redraw] : {std::pair{1, &all}, std::pair{4, &all}, std::pair{4, &marked}}) {
    CairoRasterizer kept(bands);
    // The kept rasterizer holds the old picture before render_within redraws the boxes over it.
    ASSERT_TRUE(kept.render(before, params));
    auto got = kept.render_within(after, params, boxes, *redraw);
    ASSERT_TRUE(got) << got.error().message;
    for (std::uint32_t y = 0; y < kHeight; ++y)
      for (std::uint32_t x = 0; x < kWidth; ++x) {
        bool inside = std::ranges::any_of(boxes, [&](const platform::geom::PixelBox& b) {
          return x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height;
        });
        // Inside a box the new picture is expected; outside, the old one is expected unchanged.
        const Pixels& want = inside ? new_picture : old_picture;
        auto at = [&](const RasterImage& img) {
          return reinterpret_cast<const std::uint32_t*>(img.pixels +
                                                        std::size_t(y) * img.stride)[x];
        };
        // ASSERT stops at the first wrong pixel instead of reporting thousands of them.
        ASSERT_EQ(at(*got), at(want.image))
            << bands << " bands at " << x << "," << y << (inside ? " (in a box)" : "");
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, Bands, ::testing::ValuesIn(kScenes),
                         [](const auto& info) { return std::string(info.param.name); });

// Rasterizers on several threads at once share the worker threads: each one's picture is
// still its own scene's.
TEST(BandsShared, RasterizersOnSeveralThreadsDrawTheirOwnScenes) {
  // Draws four scenes, each on its own thread with its own four-band rasterizer, for six frames
  // each, against single-band references. Each thread writes only its own element of mismatches,
  // so the counters need no locking.
  const Scene scenes[] = {scattered(fills_and_strokes()), scattered(layers()), scattered(text()),
                          scattered(translated_paints())};
  const RenderParams params{kWidth, kHeight, kWhite};
  std::vector<Pixels> want;
  for (const Scene& s : scenes)
    want.push_back(copy_of(*CairoRasterizer(1).render(s, params)));
  std::vector<int> mismatches(4, 0);
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&, t] {
        CairoRasterizer r(4);
        for (int frame = 0; frame < 6; ++frame) {
          auto got = r.render(scenes[t], params);
          if (!got || !same_pixels(*got, want[std::size_t(t)].image))
            ++mismatches[std::size_t(t)];
        }
      });
  }
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

} // namespace

namespace {

// A process forked once the worker threads exist has none of them: it still draws its
// pictures, on its one thread, rather than wait for threads that are not there.
TEST(BandsShared, AForkedProcessDrawsWithoutTheThreads) {
  const Scene scene = scattered(layers());
  const RenderParams params{kWidth, kHeight, kWhite};
  const Pixels want = copy_of(*CairoRasterizer(1).render(scene, params));
  // The parent renders with four bands before forking, so the worker threads exist when the child
  // is made.
  CairoRasterizer parent(4);
  ASSERT_TRUE(parent.render(scene, params));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(30); // a child left waiting is killed, and the test fails rather than hangs
    CairoRasterizer r(4);
    auto got = r.render(scene, params);
    // _exit ends the child without running the exit handlers or test teardown it inherited. Its
    // status reports whether its picture matched.
    _exit(got && same_pixels(*got, want.image) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child killed by a signal, such as the alarm's, did not exit normally and fails here.
  ASSERT_TRUE(WIFEXITED(status)) << "the child was killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
