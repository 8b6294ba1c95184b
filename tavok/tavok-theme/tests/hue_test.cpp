/*
 * Tests for girar_matiz and Theme::girado. Worked hue turns are checked to within one 8-bit step,
 * with relative luminance kept to 1e-6. Greys, near-greys and non-finite angles must leave the
 * colour alone, angles must wrap, and alpha must pass through exactly. A turned theme must keep
 * its name and its destructive colour.
 */
#include "tavok_theme/hue.h"
#include "tavok_theme/theme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace tavok_theme {
namespace {

Color rgb(std::uint32_t v) {
  return Color::rgba8(static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                      static_cast<std::uint8_t>(v));
}

// Within one step of 8 bits on every channel.
void expect_about(const Color& got, std::uint32_t want, const char* what) {
  const Color w = rgb(want);
  // The 1.01 / 255 tolerance lets a result that is one full 8-bit step off pass despite float
  // rounding.
  EXPECT_NEAR(got.r, w.r, 1.01f / 255) << what;
  EXPECT_NEAR(got.g, w.g, 1.01f / 255) << what;
  EXPECT_NEAR(got.b, w.b, 1.01f / 255) << what;
}

TEST(HueTurn, WorkedTurns) {
  const struct {
    const char* what;
    std::uint32_t in;
    float degrees;
    std::uint32_t out;
  } cases[] = {
      {"dark accent 180", 0x6e8cdc, 180, 0xa38c51},  {"dark accent 36", 0x6e8cdc, 36, 0xa078f0},
      {"dark accent 0", 0x6e8cdc, 0, 0x6e8cdc},      {"red to green", 0xdc6e6e, 120, 0x50a050},
      {"no saturation fit", 0x337eff, 90, 0xe42ecc}, {"saturation fit", 0xffd000, 180, 0xc9d3ff},
  };
  for (const auto& c : cases) {
    const Color in = rgb(c.in);
    const Color out = girar_matiz(in, c.degrees);
    expect_about(out, c.out, c.what);
    // Every turn keeps the input's relative luminance. When the turned hue cannot hold it at the
    // same saturation, as for 0xffd000 turned 180, the saturation gives way.
    EXPECT_NEAR(relative_luminance(out), relative_luminance(in), 1e-6f) << c.what;
    EXPECT_EQ(out.a, 1.0f) << c.what;
  }
  // Pins the luminance that the dark accent cases must keep: about 0.2724 for 0x6e8cdc.
  EXPECT_NEAR(relative_luminance(rgb(0x6e8cdc)), 0.2724f, 1e-4f);
  const Color green = girar_matiz(rgb(0xdc6e6e), 120);
  EXPECT_GT(green.g, green.r);
  EXPECT_GT(green.g, green.b);
  // Pale blue at full value: the saturation gave way, not the value.
  EXPECT_NEAR(girar_matiz(rgb(0xffd000), 180).b, 1.0f, 1e-5f);
}

TEST(HueTurn, GreysAndNearGreysStay) {
  const Color nearly_grey = Color::rgba(0.50f, 0.50f, 0.505f); // C/V below 0.02
  // No angle, whether negative or beyond 360, moves greys, black, white or near-greys at all.
  for (float degrees : {0.0f, 45.0f, 180.0f, -90.0f, 1000.0f}) {
    for (const Color c : {rgb(0x808080), rgb(0xffffff), rgb(0x000000), nearly_grey})
      EXPECT_EQ(girar_matiz(c, degrees), c) << degrees;
  }
}

TEST(HueTurn, ATurnThatIsNotFiniteLeavesTheColour) {
  const float inf = std::numeric_limits<float>::infinity();
  // Infinite or NaN angles return the colour unchanged, alpha included.
  for (const float degrees : {inf, -inf, std::nanf("")})
    for (const Color c : {rgb(0x337eff), rgb(0xe04020), Color{0.2f, 0.5f, 0.9f, 0.5f}})
      EXPECT_EQ(girar_matiz(c, degrees), c) << degrees;
}

TEST(HueTurn, AnglesWrapAndAlphaPasses) {
  const Color c = rgb(0x337eff);
  // A turn by a must match one by 360 + a, and a turn by -a must match one by 360 - a, to 1e-4 per
  // channel.
  for (float a : {20.0f, 90.0f, 200.0f}) {
    const Color once = girar_matiz(c, a);
    const Color wrapped = girar_matiz(c, 360.0f + a);
    const Color negative = girar_matiz(c, -a);
    const Color complement = girar_matiz(c, 360.0f - a);
    EXPECT_NEAR(once.r, wrapped.r, 1e-4f);
    EXPECT_NEAR(once.g, wrapped.g, 1e-4f);
    EXPECT_NEAR(once.b, wrapped.b, 1e-4f);
    EXPECT_NEAR(negative.r, complement.r, 1e-4f);
    EXPECT_NEAR(negative.g, complement.g, 1e-4f);
    EXPECT_NEAR(negative.b, complement.b, 1e-4f);
  }
  const Color tinted{0.2f, 0.5f, 0.9f, 235.0f / 255.0f};
  // Alpha survives exactly, not just to within rounding.
  EXPECT_EQ(girar_matiz(tinted, 77).a, 235.0f / 255.0f);
}

TEST(Theme, TurnedThemeKeepsNameAndDestructive) {
  const Theme dark = Theme::default_theme();
  // girado turns the checked slots as girar_matiz would, but name and fg_destructive stay; the
  // 36-degree accent matches the standalone "dark accent 36" case.
  const Theme turned = dark.girado(36);
  EXPECT_EQ(turned.name, "Dark");
  EXPECT_EQ(turned.fg_destructive, dark.fg_destructive);
  expect_about(turned.accent, 0xa078f0, "accent");
  EXPECT_EQ(turned.bg_app, girar_matiz(dark.bg_app, 36));
  const Theme mac = *Theme::by_name("macOS");
  // macOS's translucent bg_panel_alt keeps its 235/255 alpha after a turn.
  EXPECT_EQ(mac.girado(123).bg_panel_alt.a, 235.0f / 255.0f);
}

} // namespace
} // namespace tavok_theme
