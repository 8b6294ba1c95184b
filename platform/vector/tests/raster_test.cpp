/*
 * Tests for CairoRasterizer that build a Scene, render it onto a base colour and check a few
 * pixels against expected RGBA values. They cover fill rules, strokes and dashes, gradients, the
 * image cache, layers and luminance masks, blurred rectangles, non-finite inputs, transforms that
 * map nowhere, appended scenes and glyph runs. The local render helper turns a failed render into
 * a recorded failure and an empty image, so a test keeps going. expect_probes then reads each
 * probe through at(), which unpacks a pixel into signed channels, and passes it when each channel
 * is within that probe's tolerance.
 */
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

#include "platform/vector/cairo_rasterizer.h"
#include "platform/vector/objects.h"
#include "platform/vector/scene.h"
#include "platform/vector/testing.h"

using namespace platform::vector;
using platform::geom::Circle;
using platform::geom::Ellipse;

namespace {

// Scene colours are floats from 0 to 1, while probes compare 0 to 255 integers, so a channel of 1
// is expected as 255.
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kBlack{0, 0, 0, 1};

// Signed ints so at() can return -1 for a pixel that does not exist, and so channel differences
// can be taken with std::abs.
struct Rgba {
  int r, g, b, a;
};

Rgba at(const RasterImage& img, int x, int y) {
  // An image that failed to render has no pixels: every probe of it fails.
  if (!img.pixels || x < 0 || y < 0 || x >= int(img.width) || y >= int(img.height))
    return {-1, -1, -1, -1};
  // rgba_at packs red into the high byte and alpha into the low byte. For example, 0xFF0000FF
  // unpacks to (255, 0, 0, 255).
  std::uint32_t p = img.rgba_at(x, y);
  return {int(p >> 24), int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)};
}

::testing::AssertionResult near(Rgba got, Rgba want, int tol = 3) {
  // All four channels must be within tol, bounds included. With the default of 3, a red of 253
  // matches 255, but 251 does not.
  if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol &&
      std::abs(got.b - want.b) <= tol && std::abs(got.a - want.a) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got (" << got.r << "," << got.g << "," << got.b << "," << got.a << ") want (" << want.r
         << "," << want.g << "," << want.b << "," << want.a << ")";
}

// tol defaults to 3 and is raised per probe where antialiased edges, gradients or blurs make the
// exact value loose.
struct Probe {
  int x, y;
  Rgba want;
  int tol = 3;
};

// EXPECT rather than ASSERT, so every probe that misses is reported with its coordinates, not only
// the first.
void expect_probes(const RasterImage& img, std::initializer_list<Probe> probes) {
  for (const auto& p : probes)
    EXPECT_TRUE(near(at(img, p.x, p.y), p.want, p.tol)) << "at " << p.x << "," << p.y;
}

// Renders at 100 by 100 on white unless told otherwise. On failure it records a non-fatal failure
// with the error message and returns a default RasterImage, which at() treats as having no pixels.
RasterImage render(CairoRasterizer& r, const Scene& s, Color base = kWhite, std::uint32_t w = 100,
                   std::uint32_t h = 100) {
  auto img = r.render(s, {w, h, base});
  if (!img) {
    ADD_FAILURE() << "render failed: " << img.error().message;
    return {};
  }
  return *img;
}

// Default-constructed Affine, passed wherever an object, brush or layer should not be moved.
const Affine kId;

} // namespace

// Two nested rectangles in one path: even-odd leaves the inner one as a hole, while the test
// expects non-zero to fill it.
TEST(CairoRaster, FillRulesDecideHoles) {
  BezPath nested;
  nested.append_rect({10, 10, 90, 90});
  nested.append_rect({30, 30, 70, 70});
  CairoRasterizer r;
  Scene s;
  s.fill(Fill::EvenOdd, kId, kRed, std::nullopt, nested);
  expect_probes(
      render(r, s),
      {{20, 20, {255, 0, 0, 255}}, {50, 50, {255, 255, 255, 255}}, {5, 5, {255, 255, 255, 255}}});
  // The scene is reset and refilled while the same rasterizer is reused across the cases.
  s.reset();
  s.fill(Fill::NonZero, kId, kRed, std::nullopt, nested);
  expect_probes(render(r, s), {{50, 50, {255, 0, 0, 255}}});
}

TEST(CairoRaster, StrokeCapsJoinsAndMiterLimit) {
  BezPath line;
  line.move_to({20, 50});
  line.line_to({60, 50});
  CairoRasterizer r;
  Scene s;
  // A butt cap stops at x = 60, so x = 63 stays white, and the 10-wide line covers y 45 to 55, so
  // y = 52 is black.
  Stroke butt{.width = 10, .start_cap = Cap::Butt, .end_cap = Cap::Butt};
  s.stroke(butt, kId, kBlack, std::nullopt, line);
  expect_probes(render(r, s), {{40, 52, {0, 0, 0, 255}}, {63, 50, {255, 255, 255, 255}}});
  s.reset();
  Stroke square{.width = 10, .start_cap = Cap::Square, .end_cap = Cap::Square};
  s.stroke(square, kId, kBlack, std::nullopt, line);
  // A square cap extends half the width, 5 px, past the end to x = 65, so x = 63 is now black.
  expect_probes(render(r, s), {{63, 50, {0, 0, 0, 255}}});

  // A sharp corner: the miter reaches far out unless the limit cuts it to a bevel.
  BezPath corner;
  corner.move_to({10, 90});
  corner.line_to({50, 20});
  corner.line_to({90, 90});
  s.reset();
  // The corner at (50, 20) is about 59.5 degrees, giving a miter ratio near 2. A limit of 10 keeps
  // the miter, whose tip sits about 8 px above the apex near y = 12, so y = 14 is inside it; tol
  // 60 allows for the antialiased tip.
  s.stroke({.width = 8, .join = Join::Miter, .miter_limit = 10}, kId, kBlack, std::nullopt, corner);
  expect_probes(render(r, s), {{50, 14, {0, 0, 0, 255}, 60}});
  s.reset();
  // A limit of 1 is below the ratio of about 2, so the join is bevelled and nothing reaches y =
  // 14.
  s.stroke({.width = 8, .join = Join::Miter, .miter_limit = 1}, kId, kBlack, std::nullopt, corner);
  expect_probes(render(r, s), {{50, 14, {255, 255, 255, 255}}});
}

TEST(CairoRaster, DashedStrokeLeavesGaps) {
  BezPath line;
  line.move_to({0, 50});
  line.line_to({100, 50});
  CairoRasterizer r;
  Scene s;
  // The dash is 10 on and 10 off from x = 0, so ink covers 0 to 10 and 20 to 30. The probes at 5,
  // 15 and 25 land in on, off and on.
  s.stroke({.width = 6, .start_cap = Cap::Butt, .end_cap = Cap::Butt, .dash_pattern = {10, 10}},
           kId, kBlack, std::nullopt, line);
  expect_probes(
      render(r, s),
      {{5, 50, {0, 0, 0, 255}}, {15, 50, {255, 255, 255, 255}}, {25, 50, {0, 0, 0, 255}}});
}

TEST(CairoRaster, Gradients) {
  CairoRasterizer r;
  Scene s;
  auto lin = Gradient::linear({0, 0}, {100, 0}).with_stops({{0, kRed}, {1, kBlue}});
  s.fill(Fill::NonZero, kId, lin, std::nullopt, Rect{0, 0, 100, 100});
  // The ends are expected within 6 of pure red and pure blue, and the middle near an even mix of
  // the two.
  expect_probes(render(r, s), {{0, 50, {253, 0, 2, 255}, 6},
                               {99, 50, {2, 0, 253, 255}, 6},
                               {50, 50, {127, 0, 128, 255}, 6}});

  s.reset();
  auto rad = Gradient::radial({50, 50}, 40).with_stops({{0, kWhite}, {1, kBlack}});
  s.fill(Fill::NonZero, kId, rad, std::nullopt, Rect{0, 0, 100, 100});
  // (95, 50) is 45 px from the centre, past the radius of 40, and is expected to take the last
  // stop, black.
  expect_probes(render(r, s), {{50, 50, {255, 255, 255, 255}, 8}, {95, 50, {0, 0, 0, 255}}});

  // Sweep: black at 0°, white at 360°, clockwise on screen; 90° is straight below.
  s.reset();
  auto sw = Gradient::sweep({50, 50}, 0, 360).with_stops({{0, kBlack}, {1, kWhite}});
  s.fill(Fill::NonZero, kId, sw, std::nullopt, Rect{0, 0, 100, 100});
  // The angle is measured clockwise from the right, so (50, 90) at 90 degrees is a quarter of the
  // way (64), (10, 50) at 180 degrees is half (128), and (50, 10) at 270 degrees is three quarters
  // (191).
  expect_probes(render(r, s), {{50, 90, {64, 64, 64, 255}, 6},
                               {10, 50, {128, 128, 128, 255}, 6},
                               {50, 10, {191, 191, 191, 255}, 6}});

  // Brush transform: the unit-square gradient is stretched over the node.
  s.reset();
  auto unit = Gradient::linear({0, 0}, {1, 0}).with_stops({{0, kRed}, {1, kBlue}});
  // The unit gradient is scaled 60 times along x and then moved with the node by 20, so it runs
  // from x = 20 to 80: red at 21 and blue at 79.
  s.fill(Fill::NonZero, Affine::translate(20, 0), unit, Affine::scale(60, 1), Rect{0, 0, 60, 100});
  expect_probes(render(r, s), {{21, 50, {253, 0, 2, 255}, 8}, {79, 50, {2, 0, 253, 255}, 8}});
}

TEST(CairoRaster, ImagesAreScaledAndCachedUntilMarkedDirty) {
  // Four RGBA pixels: red, green, blue and a white with alpha 0, which leaves the black base
  // showing in the last quadrant.
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(
      std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 0});
  Image img;
  img.data = Blob(bytes->data(), bytes->size(), bytes);
  img.width = 2;
  img.height = 2;
  img.quality = ImageQuality::Low;
  CairoRasterizer r;
  Scene s;
  // Each source pixel is scaled up to a 50 by 50 quadrant, so one probe at the centre of each
  // quadrant reads one source pixel.
  s.draw_image(img, Affine::scale(50));
  expect_probes(render(r, s, kBlack), {{25, 25, {255, 0, 0, 255}},
                                       {75, 25, {0, 255, 0, 255}},
                                       {25, 75, {0, 0, 255, 255}},
                                       {75, 75, {0, 0, 0, 255}}});
  EXPECT_EQ(r.cached_images(), 1u);
  (*bytes)[0] = 0; // red becomes black, unseen until the image is marked dirty
  expect_probes(render(r, s, kBlack), {{25, 25, {255, 0, 0, 255}}});
  // Marking the blob's id dirty makes the next render read the changed bytes, so the red quadrant
  // turns black.
  r.mark_image_dirty(img.data.id());
  expect_probes(render(r, s, kBlack), {{25, 25, {0, 0, 0, 255}}});
  // An image no longer drawn is not kept.
  (void)render(r, Scene{}, kBlack);
  EXPECT_EQ(r.cached_images(), 0u);
}

TEST(CairoRaster, LayersClipBlendAndFade) {
  CairoRasterizer r;
  Scene s;
  // Only the clip rectangle from 20 to 60 lets the full-canvas red fill through.
  s.push_layer({Mix::Clip, Compose::SrcOver}, 1, kId, Rect{20, 20, 60, 60});
  s.fill(Fill::NonZero, kId, kRed, std::nullopt, Rect{0, 0, 100, 100});
  s.pop_layer();
  expect_probes(
      render(r, s),
      {{40, 40, {255, 0, 0, 255}}, {10, 10, {255, 255, 255, 255}}, {70, 70, {255, 255, 255, 255}}});

  s.reset();
  s.push_layer({}, 0.5f, kId, Rect{0, 0, 100, 100});
  s.fill(Fill::NonZero, kId, kRed, std::nullopt, Rect{0, 0, 100, 100});
  s.pop_layer();
  // Half opacity over white gives 255 for red, and 127.5 rounded to 128 for green and blue.
  expect_probes(render(r, s), {{50, 50, {255, 128, 128, 255}}});

  s.reset();
  s.fill(Fill::NonZero, kId, Color{0.5f, 0.5f, 0.5f, 1}, std::nullopt, Rect{0, 0, 100, 100});
  s.push_layer({Mix::Multiply, Compose::SrcOver}, 1, kId, Rect{0, 0, 50, 100});
  s.fill(Fill::NonZero, kId, Color{1, 0, 0, 1}, std::nullopt, Rect{0, 0, 100, 100});
  s.pop_layer();
  // Multiplying 0.5 gray by pure red gives (128, 0, 0) in the layer's left half. The right half,
  // outside the layer's clip, keeps the gray.
  expect_probes(render(r, s), {{25, 50, {128, 0, 0, 255}}, {75, 50, {128, 128, 128, 255}}});

  // Destination-out removes what is beneath, inside the layer's clip only.
  s.reset();
  s.fill(Fill::NonZero, kId, kRed, std::nullopt, Rect{0, 0, 100, 100});
  s.push_layer({Mix::Normal, Compose::DestOut}, 1, kId, Rect{0, 0, 50, 100});
  s.fill(Fill::NonZero, kId, kBlack, std::nullopt, Rect{0, 0, 100, 100});
  s.pop_layer();
  // The base is transparent here, so the removed left half reads as all zeros.
  expect_probes(render(r, s, {0, 0, 0, 0}), {{25, 50, {0, 0, 0, 0}}, {75, 50, {255, 0, 0, 255}}});
}

TEST(CairoRaster, LuminanceMaskKeepsWhiteAndHidesBlack) {
  CairoRasterizer r;
  Scene s;
  s.push_layer({}, 1, kId, Rect{0, 0, 100, 100});
  s.fill(Fill::NonZero, kId, kRed, std::nullopt, Rect{0, 0, 100, 100});
  s.push_luminance_mask_layer(1, kId, Rect{0, 0, 100, 100});
  s.fill(Fill::NonZero, kId, kWhite, std::nullopt, Rect{0, 0, 50, 100});
  s.fill(Fill::NonZero, kId, kBlack, std::nullopt, Rect{50, 0, 100, 50});
  s.fill(Fill::NonZero, kId, Color{0.5f, 0.5f, 0.5f, 1}, std::nullopt, Rect{50, 50, 100, 100});
  s.pop_layer();
  s.pop_layer();
  // Pushing a luminance mask layer marks the encoding with kFlagLuminanceMask.
  EXPECT_TRUE(s.encoding().flags & kFlagLuminanceMask);
  // Over a transparent base: kept red, hidden, half-kept (luminance of sRGB 0.5 gray).
  auto img = render(r, s, {0, 0, 0, 0});
  expect_probes(
      img, {{25, 50, {255, 0, 0, 255}}, {75, 25, {0, 0, 0, 0}}, {75, 75, {255, 0, 0, 128}, 4}});
}

TEST(CairoRaster, BlurredRoundedRectFadesAcrossItsEdge) {
  CairoRasterizer r;
  Scene s;
  s.draw_blurred_rounded_rect(kId, {30, 30, 70, 70}, kBlack, 4, 4);
  auto img = render(r, s);
  // Deep inside, the blur leaves full black. Far outside it is white, and on the edge at x = 30 it
  // is about half, within 20.
  expect_probes(img, {{50, 50, {0, 0, 0, 255}, 2},
                      {50, 2, {255, 255, 255, 255}, 2},
                      {30, 50, {128, 128, 128, 255}, 20}});
  // Monotone fade outwards.
  EXPECT_LT(at(img, 26, 50).r, at(img, 22, 50).r);
  EXPECT_LT(at(img, 22, 50).r, at(img, 18, 50).r);
  // Zero deviation is a sharp rounded rectangle.
  s.reset();
  s.draw_blurred_rounded_rect(kId, {30, 30, 70, 70}, kBlack, 0, 0);
  // With no blur the edge is sharp: one pixel inside is black and two outside are white.
  expect_probes(render(r, s), {{31, 50, {0, 0, 0, 255}}, {28, 50, {255, 255, 255, 255}}});
}

TEST(CairoRaster, NonFiniteValuesDrawNothingOrAreClamped) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Rgba white{255, 255, 255, 255}, black{0, 0, 0, 255}, red{255, 0, 0, 255}, clear{0, 0, 0, 0};
  auto sweep = [](Point centre, float a0, float a1, Rect shape) {
    Scene s;
    // Both stops are black, so any pixel the sweep draws is black whatever its angle. Each case's
    // centre is then either white (nothing drawn) or black (drawn).
    auto g = Gradient::sweep(centre, a0, a1).with_stops({{0, kBlack}, {1, kBlack}});
    s.fill(Fill::NonZero, kId, g, std::nullopt, shape);
    return s;
  };
  auto shadow = [](Rect r, double radius, double deviation) {
    Scene s;
    s.draw_blurred_rounded_rect(kId, r, kBlack, radius, deviation);
    return s;
  };
  // Red under a luminance mask layer holding white: the expected centre shows whether the given
  // alpha hid the red (clear) or kept it (red).
  auto masked = [](float alpha) {
    Scene s;
    s.fill(Fill::NonZero, kId, kRed, std::nullopt, Rect{0, 0, 100, 100});
    s.push_luminance_mask_layer(alpha, kId, Rect{0, 0, 100, 100});
    s.fill(Fill::NonZero, kId, kWhite, std::nullopt, Rect{0, 0, 100, 100});
    s.pop_layer();
    return s;
  };
  const Rect all{0, 0, 100, 100};
  const struct {
    const char* what;
    Scene scene;
    Color base;
    std::optional<Rgba> want; // at the centre; none where only a defined render is asked
  } cases[] = {
      {"sweep, NaN centre", sweep({nan, 50}, 0, 360, all), kWhite, white},
      {"sweep, infinite centre", sweep({inf, -inf}, 0, 360, all), kWhite, black},
      {"sweep, NaN start angle", sweep({50, 50}, nan, 360, all), kWhite, white},
      {"sweep, infinite end angle", sweep({50, 50}, 0, inf, all), kWhite, black},
      {"sweep, infinite angles", sweep({50, 50}, -inf, inf, all), kWhite, white},
      {"sweep, NaN shape", sweep({50, 50}, 0, 360, Rect{nan, 0, 100, 100}), kWhite, {}},
      {"sweep, infinite shape", sweep({50, 50}, 0, 360, Rect{-inf, -inf, inf, inf}), kWhite, {}},
      {"shadow, infinite deviation", shadow({30, 30, 70, 70}, 4, inf), kWhite, white},
      {"shadow, NaN deviation", shadow({30, 30, 70, 70}, 4, nan), kWhite, black},
      {"shadow, infinite rectangle", shadow({-inf, 30, 70, 70}, 4, 4), kWhite, white},
      {"shadow, NaN radius", shadow({30, 30, 70, 70}, nan, 4), kWhite, black},
      {"shadow, huge deviation", shadow({30, 30, 70, 70}, 4, 3e38), kWhite, white},
      {"mask, NaN alpha", masked(nan), Color{0, 0, 0, 0}, clear},
      {"mask, infinite alpha", masked(inf), Color{0, 0, 0, 0}, red},
  };
  // One rasterizer renders every case in turn, so a case is checked both for its own result and
  // for leaving the rasterizer able to render the next.
  CairoRasterizer r;
  for (const auto& c : cases) {
    auto img = r.render(c.scene, {100, 100, c.base});
    ASSERT_TRUE(img.has_value()) << c.what;
    if (c.want) {
      EXPECT_TRUE(near(at(*img, 50, 50), *c.want, 3)) << c.what;
    }
  }
}

// An object under a transform that maps nowhere (a scale of 0 on an axis, a non-finite part)
// draws nothing, nor does a layer under one; what comes before and after it still draws.
TEST(CairoRaster, ObjectsUnderATransformThatMapsNowhereDrawNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Rect all{0, 0, 100, 100};
  const Color green{0, 1, 0, 1};
  // A green square before, the object, a green square after.
  auto around = [&](auto object) {
    Scene s;
    s.fill(Fill::NonZero, kId, green, std::nullopt, Rect{0, 0, 10, 10});
    object(s);
    s.fill(Fill::NonZero, kId, green, std::nullopt, Rect{90, 90, 100, 100});
    return s;
  };
  auto fill = [&](Affine t) {
    return around([&](Scene& s) { s.fill(Fill::NonZero, t, kRed, std::nullopt, all); });
  };
  auto gradient = [&](Affine t) {
    return around([&](Scene& s) {
      s.fill(Fill::NonZero, t,
             Gradient::linear({0, 0}, {100, 0}).with_stops({{0, kRed}, {1, kBlue}}), std::nullopt,
             all);
    });
  };
  auto stroke = [&](Affine t) {
    return around([&](Scene& s) {
      s.stroke(Stroke::with_width(40), t, kRed, std::nullopt, Rect{30, 30, 70, 70});
    });
  };
  auto layer = [&](Affine t) {
    return around([&](Scene& s) {
      // The inner fill has no transform of its own; only the layer's transform maps nowhere, and
      // the whole layer is expected to vanish.
      s.push_layer(BlendMode{}, 1, t, all);
      s.fill(Fill::NonZero, kId, kRed, std::nullopt, all);
      s.pop_layer();
    });
  };
  const struct {
    const char* what;
    Scene scene;
  } cases[] = {
      {"fill, scale 0", fill(Affine::scale(0))},
      {"fill, scale 0 across", fill(Affine::scale(1, 0))},
      {"fill, NaN scale", fill(Affine::scale(nan))},
      {"fill, infinite scale", fill(Affine::scale(inf))},
      {"fill, NaN offset", fill(Affine::translate(nan, 0))},
      {"gradient, scale 0", gradient(Affine::scale(0))},
      {"stroke, scale 0", stroke(Affine::scale(0, 1))},
      {"layer, scale 0", layer(Affine::scale(0))},
      {"layer, infinite offset", layer(Affine::translate(0, inf))},
  };
  CairoRasterizer r;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // For every case, both corners are green and the centre stays the white base.
    expect_probes(
        render(r, c.scene),
        {{5, 5, {0, 255, 0, 255}}, {50, 50, {255, 255, 255, 255}}, {95, 95, {0, 255, 0, 255}}});
  }
}

TEST(CairoRaster, AppendUnderTransformMovesContentAndBrushes) {
  Scene child;
  auto lin = Gradient::linear({0, 0}, {20, 0}).with_stops({{0, kRed}, {1, kBlue}});
  child.fill(Fill::NonZero, kId, lin, std::nullopt, Rect{0, 0, 20, 20});
  child.fill(Fill::NonZero, Affine::translate(20, 0), kBlack, std::nullopt, Rect{0, 0, 20, 20});
  Scene s;
  s.fill(Fill::NonZero, kId, Color{0, 1, 0, 1}, std::nullopt, Rect{0, 0, 10, 10});
  // The child's shapes and its gradient move together by (40, 40). The gradient then runs from 40
  // to 60 and the black square covers 60 to 80.
  s.append(child, Affine::translate(40, 40));
  s.fill(Fill::NonZero, kId, Color{0, 1, 0, 1}, std::nullopt, Rect{90, 90, 100, 100});
  CairoRasterizer r;
  // x = 41 is near the moved gradient's red start; if the brush had not moved, that point would
  // lie past its end.
  expect_probes(render(r, s), {{5, 5, {0, 255, 0, 255}},
                               {41, 50, {242, 0, 13, 255}, 10},
                               {59, 50, {13, 0, 242, 255}, 10},
                               {70, 50, {0, 0, 0, 255}},
                               {30, 50, {255, 255, 255, 255}},
                               {95, 95, {0, 255, 0, 255}}});
}

TEST(CairoRaster, GlyphRunsDrawOutlines) {
  const auto dejavu = platform::vector::testing::system_dejavu_sans();
  if (!dejavu)
    GTEST_SKIP() << "DejaVu Sans not installed";
  const Font& font = *dejavu;
  FT_Library lib;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Memory_Face(lib, font.data.data(), FT_Long(font.data.size()), 0, &face), 0);
  // FreeType looks up the glyph id of 'H' in the font's own character map; an id of 0 would mean
  // the font has no such glyph.
  std::uint32_t gid = FT_Get_Char_Index(face, 'H');
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  ASSERT_NE(gid, 0u);

  Scene s;
  // One glyph at 80 px, with its baseline at y = 80 and its left edge near x = 10.
  Glyph glyphs[] = {{gid, 10, 80}};
  s.draw_glyphs(font).font_size(80).brush(kBlack).draw(Fill::NonZero, glyphs);
  // The same glyph moved 100 to the right with a gradient whose stops are both red, so its stem
  // reads plain red.
  s.draw_glyphs(font)
      .font_size(80)
      .transform(Affine::translate(100, 0))
      .brush(Gradient::linear({0, 0}, {100, 0}).with_stops({{0, kRed}, {1, kRed}}))
      .draw(Fill::NonZero, glyphs);
  // Runs that map nowhere draw nothing, and the runs around them still draw.
  s.draw_glyphs(font).font_size(0).brush(kBlack).draw(Fill::NonZero, glyphs);
  s.draw_glyphs(font)
      .font_size(80)
      .transform(Affine::scale(0))
      .brush(kBlack)
      .draw(Fill::NonZero, glyphs);
  s.draw_glyphs(font)
      .font_size(80)
      .transform(Affine::translate(50, 0))
      .glyph_transform(Affine::scale(1, 0))
      .brush(kBlack)
      .draw(Fill::NonZero, glyphs);
  // A blue square after all the runs shows that the collapsed runs did not stop later objects from
  // drawing.
  s.fill(Fill::NonZero, kId, kBlue, std::nullopt, Rect{190, 90, 200, 100});
  CairoRasterizer r;
  auto img = render(r, s, kWhite, 200, 100);
  // The left stem of the H; the gap between the stems; the second H's stem in red.
  expect_probes(img, {{21, 35, {0, 0, 0, 255}, 10},
                      {40, 35, {255, 255, 255, 255}},
                      {121, 35, {255, 0, 0, 255}, 10},
                      {71, 35, {255, 255, 255, 255}},
                      {195, 95, {0, 0, 255, 255}}});
}

// A run whose glyph range is empty or reaches past the scene's glyph table draws nothing, so it
// has no box; the same run over its own glyphs has one.
TEST(CairoRaster, GlyphRunsOutsideTheGlyphTableHaveNoBounds) {
  const auto dejavu = platform::vector::testing::system_dejavu_sans();
  if (!dejavu)
    GTEST_SKIP() << "DejaVu Sans not installed";
  Scene s;
  // Two glyphs, so the table has indices 0 and 1 and a valid range ends at 2.
  const Glyph glyphs[] = {{36, 10, 80}, {37, 60, 80}};
  s.draw_glyphs(*dejavu).font_size(40).brush(kBlack).draw(Fill::NonZero, glyphs);
  const struct {
    const char* what;
    std::uint32_t start, end;
    bool bounded;
  } cases[] = {
      {"its own glyphs", 0, 2, true},      {"the last glyph", 1, 2, true},
      {"one past the table", 0, 3, false}, {"no glyph", 1, 1, false},
      {"reversed", 2, 1, false},
  };
  for (const auto& c : cases) {
    // Each case edits its own copy of the encoding, setting the run's glyph range directly past
    // what the Scene builder would write.
    Encoding e = s.encoding();
    ASSERT_EQ(e.resources.glyph_runs.size(), 1u);
    e.resources.glyph_runs[0].glyphs_start = c.start;
    e.resources.glyph_runs[0].glyphs_end = c.end;
    std::vector<DrawObject> objects;
    list_draw_objects(e, objects);
    ASSERT_EQ(objects.size(), 1u) << c.what;
    BoundsCache cache;
    // ObjectBounds(...)(0) is the box of the only object. A run that draws nothing must come back
    // empty.
    EXPECT_EQ(!ObjectBounds(e, objects, cache)(0).is_empty(), c.bounded) << c.what;
  }
}

TEST(CairoRaster, RejectsAnEmptyTarget) {
  CairoRasterizer r;
  // A width of 0 makes render return no value instead of an image.
  EXPECT_FALSE(r.render(Scene{}, {0, 10, kWhite}).has_value());
}
