#include "orlith/anim/backgrounds.h"
#include "orlith/anim/emblem.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orlith::anim {
namespace {

struct Bgra {
  int b, g, r, a;
};

Bgra pixel(const std::vector<std::uint8_t>& img, std::uint32_t w, std::uint32_t x,
           std::uint32_t y) {
  const std::size_t i = (std::size_t{y} * w + x) * 4;
  return {img[i], img[i + 1], img[i + 2], img[i + 3]};
}

TEST(ConicColour, WorkedColours) {
  const struct {
    float x, y, giro;
    RgbF about;
  } cases[] = {
      {0, -1, 0, {234, 174, 136}},   // hue 23, strongly whitened
      {0, -2.5f, 0, {215, 100, 28}}, // nearly the pure hue at the tip
  };
  for (const auto& c : cases) {
    const RgbF got = color_conico_girado(c.x, c.y, c.giro);
    EXPECT_NEAR(got.r, c.about.r, 1.0f) << c.y;
    EXPECT_NEAR(got.g, c.about.g, 1.0f) << c.y;
    EXPECT_NEAR(got.b, c.about.b, 1.0f) << c.y;
  }
  // Arms at hue 23 (top), 293 (right), 203 (bottom) and 113 (left): same whitening at
  // the same radius, so the tip colours follow the hue wheel.
  const RgbF right = color_conico(2.5f, 0);
  const RgbF bottom = color_conico(0, 2.5f);
  const RgbF left = color_conico(-2.5f, 0);
  EXPECT_GT(right.b, right.g); // violet: blue and red over green
  EXPECT_GT(right.r, right.g);
  EXPECT_GT(bottom.b, bottom.r); // azure
  EXPECT_GT(left.g, left.r);     // green
  // A turn of the offset moves the colours around.
  const RgbF turned = color_conico_girado(2.5f, 0, 90);
  const RgbF top = color_conico(0, -2.5f);
  EXPECT_NEAR(turned.r, top.r, 0.01f);
  EXPECT_NEAR(turned.g, top.g, 0.01f);
  EXPECT_NEAR(turned.b, top.b, 0.01f);
}

TEST(VintrelColor, AlphaAndBackground) {
  constexpr std::uint32_t kSide = 101;
  const auto img = vintrel_color(kSide, kSide, std::nullopt);
  ASSERT_EQ(img.size(), kSide * kSide * 4u);
  // s = 101 × 0.5 × 0.867 / 2.5 ≈ 17.5 px per unit; centre (50.5, 50.5).
  EXPECT_EQ(pixel(img, kSide, 50, 50).a, 0); // the opening
  EXPECT_EQ(pixel(img, kSide, 2, 2).a, 0);   // outside the cross
  EXPECT_EQ(pixel(img, kSide, 95, 95).a, 0);
  const Bgra arm = pixel(img, kSide, 50, 50 - 35); // two units up the top arm
  EXPECT_EQ(arm.a, 255);
  const RgbF conic = color_conico((50.5f - 50.5f) / 17.5f, (15.5f - 50.5f) / 17.5f);
  EXPECT_NEAR(arm.r, conic.r, 2);
  EXPECT_NEAR(arm.g, conic.g, 2);
  EXPECT_NEAR(arm.b, conic.b, 2);

  const auto over = vintrel_color(kSide, kSide, Rgb8{10, 20, 30});
  const Bgra opening = pixel(over, kSide, 50, 50);
  EXPECT_EQ(opening.r, 10);
  EXPECT_EQ(opening.g, 20);
  EXPECT_EQ(opening.b, 30);
  EXPECT_EQ(opening.a, 255);
  EXPECT_EQ(pixel(over, kSide, 50, 15).r, arm.r);
  // A size of zero counts as one.
  EXPECT_EQ(vintrel_color(0, 0, std::nullopt).size(), 4u);
}

TEST(LogoSuite, RoundedSquareWithTheEmblem) {
  const auto logo = logo_suite(256);
  ASSERT_EQ(logo.size(), 256u * 256 * 4);
  EXPECT_EQ(pixel(logo, 256, 0, 0).a, 0); // transparent corner
  EXPECT_EQ(pixel(logo, 256, 255, 255).a, 0);
  EXPECT_EQ(pixel(logo, 256, 128, 5).a, 255);      // inside the square near the top edge
  const Bgra opening = pixel(logo, 256, 128, 124); // emblem centre (128, 123.9)
  EXPECT_LT(opening.r, 30);                        // navy
  EXPECT_GT(opening.b, opening.r);
  const Bgra top_arm = pixel(logo, 256, 128, 124 - 70);
  EXPECT_GT(top_arm.r, 150); // orange-white, hue 23
  EXPECT_GT(top_arm.r, top_arm.b);
}

TEST(StaticBackground, CentreAndQuadrants) {
  const auto img = fondo_estatico(64, 48);
  const Bgra centre = pixel(img, 64, 32, 24);
  EXPECT_EQ(centre.b, 44);
  EXPECT_EQ(centre.g, 30);
  EXPECT_EQ(centre.r, 25);
  EXPECT_EQ(centre.a, 255);
  // Corners carry the vignette tint of their quadrant: top-right is warm, top-left cool.
  const Bgra tl = pixel(img, 64, 0, 0), tr = pixel(img, 64, 63, 0);
  EXPECT_GT(tl.b, tr.b);
  EXPECT_GT(tr.r, tl.r);
  EXPECT_EQ(fondo_base(64, 48), img);
}

TEST(WaveBackground, DeterministicPerSeedAndDarkAtTheCentre) {
  const auto a = fondo_gradientes(10, 80, 60, 7);
  EXPECT_EQ(a, fondo_gradientes(10, 80, 60, 7));
  EXPECT_NE(a, fondo_gradientes(10, 80, 60, 8));
  EXPECT_NE(a, fondo_gradientes(400, 80, 60, 7));
  // Brightness 0.341 at the centre and 0.55 at the corners: the palette's largest channel
  // is 112, so the centre stays at or below 38.
  const Bgra centre = pixel(a, 80, 40, 30);
  EXPECT_LE(std::max({centre.r, centre.g, centre.b}), 38);
  EXPECT_EQ(centre.a, 255);
}

TEST(Memo, WaveBackgroundBuckets) {
  (void)memo_fondo_cuenta();
  const auto first = animated_frame2(0.0f, 40, 30, 3);
  const auto second = animated_frame2(2.4f, 40, 30, 3);
  EXPECT_EQ(memo_fondo_cuenta(), (std::pair<std::uint64_t, std::uint64_t>{1, 1}));
  EXPECT_EQ(memo_fondo_cuenta(), (std::pair<std::uint64_t, std::uint64_t>{0, 0}));
  (void)animated_frame2(2.5f, 40, 30, 3); // bucket 1
  EXPECT_EQ(memo_fondo_cuenta(), (std::pair<std::uint64_t, std::uint64_t>{0, 1}));

  // Four entries per thread: a fifth key pushes out the oldest.
  for (std::int64_t b = 10; b < 15; ++b)
    (void)fondo_gradientes_memo(8, 8, 1, b);
  (void)memo_fondo_cuenta();
  (void)fondo_gradientes_memo(8, 8, 1, 14);
  (void)fondo_gradientes_memo(8, 8, 1, 11);
  (void)fondo_gradientes_memo(8, 8, 1, 10);
  EXPECT_EQ(memo_fondo_cuenta(), (std::pair<std::uint64_t, std::uint64_t>{2, 1}));
  // Not-a-number time lands in bucket 0.
  (void)animated_frame2(std::nanf(""), 40, 30, 3);
  (void)fondo_gradientes_memo(40, 30, 3, 0);
  EXPECT_EQ(memo_fondo_cuenta(), (std::pair<std::uint64_t, std::uint64_t>{1, 1}));
  EXPECT_EQ(fondo_gradientes_memo(8, 8, 1, 12), fondo_gradientes(30.0f, 8, 8, 1));
}

TEST(DrawVintrel, DrawsOverTheBackgroundAndClips) {
  constexpr std::uint32_t kW = 400, kH = 400;
  std::vector<std::uint8_t> img(kW * kH * 4, 0);
  for (std::size_t i = 3; i < img.size(); i += 4)
    img[i] = 255;
  dibujar_vintrel(img, kW, kH, 0, 1, 1, 0);
  // Axis line through the centre row; far corners untouched.
  EXPECT_GT(pixel(img, kW, 30, 200).b, 0);
  EXPECT_EQ(pixel(img, kW, 2, 2).b, 0);
  // s = 400 × 0.11 / 2.5 = 17.6 px per unit; inside the top arm the colour is the conic
  // colour times the breath, 0.9 at t = 0.
  const Bgra arm = pixel(img, kW, 200, 168);
  const RgbF conic = color_conico(0, -32 / 17.6f);
  EXPECT_NEAR(arm.r, conic.r * 0.9f, 1.5);
  EXPECT_NEAR(arm.g, conic.g * 0.9f, 1.5);
  EXPECT_NEAR(arm.b, conic.b * 0.9f, 1.5);
  // The opening's rim takes the ring colour, brand blue × (0.24 × 0.9 + 0.66).
  const Bgra rim = pixel(img, kW, 200, 200 - 12);
  EXPECT_EQ(rim.b, static_cast<int>(220 * 0.876f));
  // Arrowhead at the right end of the horizontal axis (x = 360), pointing right.
  EXPECT_GT(pixel(img, kW, 365, 200).b, 40);

  // A buffer shorter than the image is drawn as far as it goes.
  std::vector<std::uint8_t> short_buffer(kW * 10 * 4, 0);
  dibujar_vintrel(short_buffer, kW, kH, 3, 1, 1, 0);
  std::vector<std::uint8_t> empty;
  dibujar_vintrel(empty, kW, kH, 3, 1, 1, 0);
  draw_arrow(img, kW, kH, -50, -50, 1, 0, 1e30f, 1);
  draw_arrow(img, kW, kH, std::nanf(""), 0, 1, 0, 8, 1);
}

TEST(HueDrift, WallClockWave) {
  EXPECT_EQ(hue_drift_at(-100), hue_drift_at(0));
  EXPECT_NEAR(hue_drift_at(0), 10.918001f * std::sin(2.0f) + 6.947819f * std::sin(4.0f), 1e-4);
  EXPECT_NEAR(hue_drift_at(1091.0 * 2609 * 1699), hue_drift_at(0), 1e-3);
  EXPECT_LE(std::fabs(deriva_matiz_ahora()), 35.8f);
}

} // namespace
} // namespace orlith::anim
