/*
 * Tests the bridge that turns a configuration record into a theme and an accent gradient, plus the
 * slot lookup and colour helpers it relies on. Each test builds a record with config_with, passes
 * a base theme and a Moment to theme_from_nurel_at or accent_gradient_at, and compares the result
 * with a named theme or with expected hex colours. Some results live in process-wide state: the
 * published gradient read by acento_gradiente_vigente and acento_es_gradiente, and the
 * once-per-cause lines on standard error. The order of calls inside a test therefore matters.
 */
#include "nurel_config_tavok/nurel_config_tavok.h"

#include <tavok_theme/hue.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>

namespace nurel_config_tavok {
namespace {

using tavok_theme::relative_luminance;

// Splits 0xRRGGBB into its bytes; each cast keeps only the low 8 bits of its shift, so 0x976342
// gives 0x97, 0x63, 0x42.
Color rgb(std::uint32_t v) {
  return Color::rgba8(static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                      static_cast<std::uint8_t>(v));
}

// The tolerance is just over 1/255, so a computed stop may differ by one 8-bit step from the
// expected hex after rounding; alpha is not checked here.
void expect_about(const Color& got, std::uint32_t want, const std::string& what) {
  const Color w = rgb(want);
  EXPECT_NEAR(got.r, w.r, 1.01f / 255) << what;
  EXPECT_NEAR(got.g, w.g, 1.01f / 255) << what;
  EXPECT_NEAR(got.b, w.b, 1.01f / 255) << what;
}

NurelConfig config_with(std::string variant, std::string accent,
                        std::map<std::string, std::string> palette = {}) {
  NurelConfig c;
  c.theme_variant = std::move(variant);
  c.accent = std::move(accent);
  c.palette = std::move(palette);
  // Every record gets intensity 50, so the worked stops below hold only for that value.
  c.accent_gradient_intensity = 50;
  return c;
}

// No drift step, turn 0 and arc 180: the theme is not turned by drift.
const Moment kStill{.paso_de_deriva = std::nullopt, .giro = 0, .arco = 180};

// The theme is derived at start and on every drift tick: a variant that names no theme keeps
// the base theme and is told once per cause, again after a known variant in between.
TEST(ThemeFromNurel, AVariantThatNamesNoThemeKeepsTheBaseAndIsToldOnce) {
  const Theme base = Theme::default_theme();
  const std::string told = "nurel-config: theme_variant \"solarized\" names no theme (dark, "
                           "light, aurora, sunset, orvel, zozuda, zozuda-light); keeping Dark\n";
  // The steps run in order and each expected line depends on the earlier ones. The second
  // "solarized" is silent because that line was last told. "AURORA" matches in any case and marks
  // the subject fine, so the fourth step is told again. The empty variant is a different cause and
  // gets its own line.
  const struct {
    const char* variant;
    std::string told;
    std::string_view theme;
  } steps[] = {
      {"solarized", told, "Dark"},
      {"solarized", "", "Dark"},
      {"AURORA", "", "Aurora"},
      {"solarized", told, "Dark"},
      {"",
       "nurel-config: theme_variant \"\" names no theme (dark, light, aurora, sunset, orvel, "
       "zozuda, zozuda-light); keeping Dark\n",
       "Dark"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.variant);
    ::testing::internal::CaptureStderr();
    const Theme theme = theme_from_nurel_at(config_with(s.variant, "default"), base, kStill);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), s.told);
    EXPECT_EQ(theme.name, s.theme);
  }
}

TEST(AccentGradientStops, WorkedStops) {
  // Each case pairs a variant with the luminance target that all five of its stops share.
  const struct {
    const char* variant;
    float target;
    std::uint32_t stops[5];
  } cases[] = {
      {"zozuda", 0.1584f, {0x477b40, 0x6c733e, 0x976342, 0xb54971, 0xa549b1}},
      {"dark", 0.1219f, {0x3e6d38, 0x5f6637, 0x85573b, 0xa04164, 0x92409c}},
      {"zozuda-light", 0.2183f, {0x528f4a, 0x7d8648, 0xaf734d, 0xd25583, 0xbf54cd}},
      // An unknown variant takes the reference colours of "Dark".
      {"solarized", 0.1219f, {0x3e6d38, 0x5f6637, 0x85573b, 0xa04164, 0x92409c}},
  };
  for (const auto& c : cases) {
    const auto stops = accent_gradient_at(config_with(c.variant, "gradient"), kStill);
    ASSERT_TRUE(stops) << c.variant;
    for (std::size_t i = 0; i < 5; ++i) {
      const std::string what = std::string(c.variant) + " stop " + std::to_string(i);
      expect_about((*stops)[i], c.stops[i], what);
      // Every stop must reach the target within 5e-4 and may not fall more than 5e-4 below it.
      EXPECT_NEAR(relative_luminance((*stops)[i]), c.target, 5e-4f) << what;
      EXPECT_GE(relative_luminance((*stops)[i]), c.target - 5e-4f) << what;
      EXPECT_EQ((*stops)[i].a, 1.0f) << what;
    }
  }
}

TEST(AccentGradientStops, OnlyForAGradientAccent) {
  // Only the accent word "gradient" gives stops. "default" and a hex colour give none, and so does
  // a palette entry keyed exactly "accent".
  EXPECT_FALSE(accent_gradient_at(config_with("zozuda", "default"), kStill));
  EXPECT_FALSE(accent_gradient_at(config_with("zozuda", "#336699"), kStill));
  EXPECT_FALSE(
      accent_gradient_at(config_with("zozuda", "gradient", {{"accent", "#ff0000"}}), kStill));
  // A key that is not exactly "accent" does not switch it off.
  EXPECT_TRUE(
      accent_gradient_at(config_with("zozuda", " gradient ", {{"Accent", "#ff0000"}}), kStill));
}

TEST(AccentGradientStops, ArcIsClamped) {
  const NurelConfig c = config_with("dark", "gradient");
  auto with_arc = [&](std::uint32_t arco) {
    // Dereferences without a check, because a "gradient" accent with no palette "accent" entry
    // gives stops in every case above.
    return *accent_gradient_at(c, {.paso_de_deriva = std::nullopt, .giro = 0, .arco = arco});
  };
  // The arc is clamped to 20..300: 0 acts as 20 and 1000 as 300, while 21 already lies inside the
  // range.
  EXPECT_EQ(with_arc(0), with_arc(20));
  EXPECT_EQ(with_arc(1000), with_arc(300));
  EXPECT_NE(with_arc(21), with_arc(20));
}

TEST(ThemeFromNurel, GradientTurnsTheAccentOntoTheMiddleHue) {
  const Theme theme =
      theme_from_nurel_at(config_with("zozuda", "gradient"), Theme::default_theme(), kStill);
  EXPECT_EQ(theme.name, "Zozuda");
  const Color accent = theme.accent;
  const float v = std::max({accent.r, accent.g, accent.b});
  const float lo = std::min({accent.r, accent.g, accent.b});
  // Hue of #976342, about 23°: red highest, blue lowest, green a little over a third.
  EXPECT_EQ(v, accent.r);
  EXPECT_EQ(lo, accent.b);
  // Hue with red as maximum is 60·(g−b)/(max−min). For #976342 that is 60·33/85 ≈ 23.3°.
  EXPECT_NEAR(60.0f * (accent.g - accent.b) / (v - lo), 23.0f, 1.0f);
  // Turning the accent leaves fg_destructive as the named theme has it.
  EXPECT_EQ(theme.fg_destructive, Theme::by_name("Zozuda")->fg_destructive);

  // The call above also publishes the stops process-wide; index 2 is the middle stop that the
  // accent follows.
  const auto published = acento_gradiente_vigente();
  ASSERT_TRUE(published);
  expect_about((*published)[2], 0x976342, "published middle");
  EXPECT_TRUE(acento_es_gradiente());
}

TEST(ThemeFromNurel, UnknownVariantKeepsTheBase) {
  const Theme light = *Theme::by_name("Light");
  const Theme theme = theme_from_nurel_at(config_with("solarized", "default"), light, kStill);
  EXPECT_EQ(theme, light);
  // With a gradient the base is turned, not replaced.
  EXPECT_EQ(theme_from_nurel_at(config_with("", "gradient"), light, kStill).name, "Light");
  // The further themes cannot be chosen.
  EXPECT_EQ(theme_from_nurel_at(config_with("cde", "default"), light, kStill), light);
}

TEST(ThemeFromNurel, PaletteAccentSwitchesTheGradientOff) {
  // Stops are published first, so the check below shows that the call cleared the gradient state
  // rather than finding it already empty.
  publicar_acento_gradiente(std::vector<Color>(5, rgb(0x123456)));
  const NurelConfig c = config_with("zozuda", "gradient", {{"accent", "#ff0000"}});
  const Theme still = theme_from_nurel_at(c, Theme::default_theme(), kStill);
  EXPECT_FALSE(acento_es_gradiente());
  EXPECT_EQ(still.accent, rgb(0xff0000));
  // The drift path applies.
  const Moment drifting{.paso_de_deriva = 180, .giro = 0, .arco = 180};
  // Drift step 180 turns the theme by 36°, the same swing checked in DriftSwingsAtMost36Degrees.
  EXPECT_EQ(theme_from_nurel_at(c, Theme::default_theme(), drifting), still.girado(36.0f));
}

TEST(ThemeFromNurel, AccentThenPalette) {
  const Theme a =
      theme_from_nurel_at(config_with("dark", "#336699"), Theme::default_theme(), kStill);
  EXPECT_EQ(a.accent, rgb(0x336699));
  EXPECT_EQ(a.border_focus, rgb(0x336699));

  // A palette entry applies after the accent, so it overrides the border_focus that the accent
  // set.
  const Theme b = theme_from_nurel_at(config_with("dark", "#336699", {{"border_focus", "#00ff00"}}),
                                      Theme::default_theme(), kStill);
  EXPECT_EQ(b.accent, rgb(0x336699));
  EXPECT_EQ(b.border_focus, rgb(0x00ff00));

  // "not a colour" fails to parse, and "Accent" and "nope" are not exact slot names, so all three
  // are ignored. " fg_text " is trimmed, and "abc" is the three-digit form, doubled to #aabbcc.
  const Theme c = theme_from_nurel_at(config_with("dark", "default",
                                                  {{"bg_app", "not a colour"},
                                                   {"Accent", "#ff0000"},
                                                   {"nope", "#ff0000"},
                                                   {" fg_text ", "abc"},
                                                   {"fg_destructive", "#010203"}}),
                                      Theme::default_theme(), kStill);
  Theme expected = Theme::default_theme();
  expected.fg_text = rgb(0xaabbcc);
  expected.fg_destructive = rgb(0x010203);
  EXPECT_EQ(c, expected);
}

TEST(ThemeFromNurel, DriftSwingsAtMost36Degrees) {
  const NurelConfig c = config_with("orvel", "default");
  const Theme orvel = *Theme::by_name("Orvel");
  const struct {
    std::uint32_t step;
    float degrees;
  } cases[] = {{180, 36.0f}, {540, -36.0f}, {180 + 720, 36.0f}, {139 * 720 + 180, 36.0f}};
  for (const auto& k : cases) {
    const Moment at{.paso_de_deriva = k.step, .giro = 0, .arco = 180};
    const Theme turned = theme_from_nurel_at(c, orvel, at);
    EXPECT_EQ(turned, orvel.girado(k.degrees)) << k.step;
    EXPECT_EQ(turned.fg_destructive, orvel.fg_destructive) << k.step;
  }
  const Theme at360 =
      theme_from_nurel_at(c, orvel, {.paso_de_deriva = 360, .giro = 0, .arco = 180});
  expect_about(at360.accent, 0x2bd9a6, "step 360");
  // With no drift step the base comes back unchanged.
  EXPECT_EQ(theme_from_nurel_at(c, orvel, kStill), orvel);
}

TEST(ThemeFromNurel, LiveClockWithoutDriftOrGradient) {
  NurelConfig c = config_with("aurora", "default");
  c.theme_drift = false;
  // theme_from_nurel reads the live clock. With drift off and no gradient accent, the result does
  // not depend on the time.
  EXPECT_EQ(theme_from_nurel(c, Theme::default_theme()), *Theme::by_name("Aurora"));
  EXPECT_FALSE(acento_gradiente(c));
  EXPECT_FALSE(acento_es_gradiente());
}

TEST(Slots, ByTrimmedExactKey) {
  Theme t = Theme::default_theme();
  // Keys are trimmed and then matched exactly, so "Accent" gives none. "name" is not a colour slot
  // and gives none too.
  EXPECT_EQ(slot(t, " accent\t"), t.accent);
  EXPECT_EQ(slot(t, "bg_panel_alt"), t.bg_panel_alt);
  EXPECT_FALSE(slot(t, "Accent"));
  EXPECT_FALSE(slot(t, "name"));
  EXPECT_TRUE(set_slot(t, "fg_muted ", rgb(0x010101)));
  EXPECT_EQ(t.fg_muted, rgb(0x010101));
  const Theme before = t;
  // A rejected key leaves the theme unchanged.
  EXPECT_FALSE(set_slot(t, "fg-muted", rgb(0x020202)));
  EXPECT_EQ(t, before);
}

TEST(Colour, IntensityAndLuminance) {
  const Color c = rgb(0xd6155c);
  // Intensity 0 gives a grey of the same luminance. Values of 1 and above, 7 included, return the
  // colour unchanged. Alpha passes through in every case.
  const Color grey = con_intensidad(c, 0);
  EXPECT_NEAR(grey.r, grey.g, 1e-6f);
  EXPECT_NEAR(grey.g, grey.b, 1e-6f);
  EXPECT_NEAR(relative_luminance(grey), relative_luminance(c), 1e-5f);
  for (float t : {1.0f, 7.0f}) {
    const Color same = con_intensidad(c, t);
    EXPECT_NEAR(same.r, c.r, 1e-6f);
    EXPECT_NEAR(same.g, c.g, 1e-6f);
    EXPECT_NEAR(same.b, c.b, 1e-6f);
  }
  EXPECT_EQ(con_intensidad(c.with_alpha(0.25f), 0.5f).a, 0.25f);

  for (float target : {0.01f, 0.1584f, 0.5f, 0.95f}) {
    // con_luz lands on the target luminance from above, within 1e-5, and keeps alpha.
    const Color lit = con_luz(c.with_alpha(0.5f), target);
    EXPECT_GE(relative_luminance(lit), target) << target;
    EXPECT_NEAR(relative_luminance(lit), target, 1e-5f) << target;
    EXPECT_EQ(lit.a, 0.5f);
  }
  // Black has no hue to keep: it goes toward white through full-value black.
  EXPECT_NEAR(relative_luminance(con_luz(rgb(0), 0.3f)), 0.3f, 1e-5f);
}

} // namespace
} // namespace nurel_config_tavok
