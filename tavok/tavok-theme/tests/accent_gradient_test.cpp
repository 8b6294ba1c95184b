/*
 * Tests for the published accent gradient and the screen span. Both are shared state: one call
 * sets a value and another reads it back. publicar_acento_gradiente keeps exactly five stops or
 * clears the gradient, and acento_gradiente_vigente returns the stops quantised to 8 bits.
 * relleno_activo mixes those stops with a base colour, and puntas_en_superficie turns the span set
 * by fijar_tramo_de_pantalla into two end points.
 */
#include "tavok_theme/accent_gradient.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace tavok_theme {
namespace {

const Color kBrand = Color::rgba8(0x6e, 0x8c, 0xdc);

TEST(AccentGradient, PublishesExactlyFiveStops) {
  const std::vector<Color> five(5, kBrand);
  publicar_acento_gradiente(five);
  const auto got = acento_gradiente_vigente();
  ASSERT_TRUE(got);
  for (const Color& c : *got)
    EXPECT_EQ(c, Color::rgba(110 / 255.0f, 140 / 255.0f, 220 / 255.0f, 1));

  // Five good stops are published before each wrong count, which shows that 4, 6 or 0 stops clear
  // the gradient rather than leave the last one in place.
  for (std::size_t n : {4u, 6u, 0u}) {
    publicar_acento_gradiente(five);
    const std::vector<Color> wrong(n, kBrand);
    publicar_acento_gradiente(wrong);
    EXPECT_FALSE(acento_gradiente_vigente()) << n;
  }
  publicar_acento_gradiente(five);
  publicar_acento_gradiente(std::nullopt);
  EXPECT_FALSE(acento_gradiente_vigente());
  EXPECT_FALSE(relleno_activo(kBrand));
}

TEST(AccentGradient, StopsComeBackQuantised) {
  const std::vector<Color> stops{{0.1f, 0.2f, 0.3f, 0.4f},
                                 {0, 0, 0, 0},
                                 {1, 1, 1, 1},
                                 {2.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 1},
                                 {0.5f, 0.5f, 0.5f, 0.5f}};
  // Stops are clamped and rounded to the nearest byte: 0.1 × 255 = 25.5 becomes 26, 2.0 becomes
  // 255, and -1 and NaN become 0.
  publicar_acento_gradiente(stops);
  const auto got = *acento_gradiente_vigente();
  EXPECT_EQ(got[0], Color::rgba8(26, 51, 77, 102));
  EXPECT_EQ(got[2], Color::rgba8(255, 255, 255, 255));
  EXPECT_EQ(got[3], Color::rgba8(255, 0, 0, 255));
  EXPECT_EQ(got[4], Color::rgba8(128, 128, 128, 128));
}

TEST(AccentGradient, FillMixesWithBase) {
  const std::vector<Color> stops(5, Color::rgba8(255, 0, 100, 255));
  publicar_acento_gradiente(stops);
  // Each colour channel is the mean of stop and base, so r = (1 + 0) / 2 = 0.5, while alpha is the
  // base's own 0.5.
  const auto fill = relleno_activo(Color::rgba(0, 1, 0.2f, 0.5f));
  ASSERT_TRUE(fill);
  for (const Color& c : *fill) {
    EXPECT_FLOAT_EQ(c.r, 0.5f);
    EXPECT_FLOAT_EQ(c.g, 0.5f);
    EXPECT_FLOAT_EQ(c.b, (100 / 255.0f + 0.2f) * 0.5f);
    EXPECT_EQ(c.a, 0.5f);
  }
}

TEST(ScreenSpan, SetAndClear) {
  EXPECT_FALSE(puntas_en_superficie());
  // The ends are (-offset, 0) and (width - offset, 0): 1920 - 300 = 1620.
  fijar_tramo_de_pantalla(ScreenSpan{300, 1920});
  const auto ends = puntas_en_superficie();
  ASSERT_TRUE(ends);
  EXPECT_EQ(ends->first, (platform::geom::Point{-300, 0}));
  EXPECT_EQ(ends->second, (platform::geom::Point{1620, 0}));

  // A zero, negative or NaN width clears a span that was set just before.
  for (float width : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()}) {
    fijar_tramo_de_pantalla(ScreenSpan{300, 1920});
    fijar_tramo_de_pantalla(ScreenSpan{10, width});
    EXPECT_FALSE(puntas_en_superficie()) << width;
  }
  fijar_tramo_de_pantalla(ScreenSpan{300, 1920});
  fijar_tramo_de_pantalla(std::nullopt);
  EXPECT_FALSE(puntas_en_superficie());
}

} // namespace
} // namespace tavok_theme
