/*
 * Tests the panel style's colour derivation and its signature painter; each painting case runs the
 * painter on a fresh vector scene and compares or searches the scene's text dump, so the expected
 * strings pin the exact fill commands, gradient stops and path coordinates.
 */
#include "tavok_widget_panel/panel.h"

#include <platform/vector/dump.h>
#include <platform/vector/scene.h>
#include <tavok_text/typesetter.h>

#include <gtest/gtest.h>

#include <string>

namespace tavok_widget_panel {
namespace {

// Paints one rectangle, given as x, y, width and height, and returns the dump; the typesetter is
// static, so every call shares one instance.
std::string painted(const PanelStyle& style, tavok_compositor::PaintRect r) {
  static tavok_text::Typesetter ts;
  platform::vector::Scene scene;
  panel_signature_painter(style)(scene, ts, r);
  return platform::vector::dump(scene);
}

TEST(Panel, TopAndBottomColours) {
  // Relief 0.03 raises each colour channel for the top and lowers it for the bottom, clamped to
  // [0, 1]: 0.98 gives 1.0 above and 0.95 below, and 0.01 gives 0.04 and 0.0; alpha is unchanged.
  const PanelStyle s{.bg = {0.98f, 0.50f, 0.01f, 0.8f}, .relief = 0.03f};
  const Color top = s.bg_top(), bot = s.bg_bot();
  EXPECT_FLOAT_EQ(top.r, 1.0f);
  EXPECT_FLOAT_EQ(top.g, 0.53f);
  EXPECT_FLOAT_EQ(top.b, 0.04f);
  EXPECT_FLOAT_EQ(top.a, 0.8f);
  EXPECT_FLOAT_EQ(bot.r, 0.95f);
  EXPECT_FLOAT_EQ(bot.g, 0.47f);
  EXPECT_FLOAT_EQ(bot.b, 0.0f);
  EXPECT_FLOAT_EQ(bot.a, 0.8f);
  // With relief left at its default, both ends equal the background, so the fill is flat.
  const PanelStyle flat{.bg = {0.2f, 0.3f, 0.4f, 1}};
  EXPECT_EQ(flat.bg_top(), flat.bg);
  EXPECT_EQ(flat.bg_bot(), flat.bg);
}

TEST(Panel, GradientDownTheRoundedBox) {
  const PanelStyle s{
      .bg = {0.5f, 0.5f, 0.5f, 1}, .accent = {1, 0, 0, 0.5f}, .radius = 10, .relief = 0.03f};
  // One fill: the rounded box with a two-stop gradient straight down; no accent line.
  EXPECT_EQ(painted(s, {10, 20, 200, 100}),
            "fill nonzero linear(10 20 10 120) 0:(0.53 0.53 0.53 1) 1:(0.47 0.47 0.47 1) "
            "brush(1 0 0 1 0 0) xf(1 0 0 1 0 0) M20,20 L200,20 C205.523,20 210,24.4772 210,30 "
            "L210,110 C210,115.523 205.523,120 200,120 L20,120 C14.4772,120 10,115.523 10,110 "
            "L10,30 C10,24.4772 14.4772,20 20,20 Z\n");
  // A radius beyond half the shorter side rounds to it: 100 x 50 with 200 gives corners of 25
  // and no accent line (100 is not above 404).
  PanelStyle big = s;
  big.radius = 200;
  big.accent_strength = 1;
  const std::string text = painted(big, {0, 0, 100, 50});
  // Exactly one newline, at the very end, means the dump holds a single fill command.
  EXPECT_EQ(text.find("\n"), text.size() - 1) << text;
  EXPECT_NE(text.find("M25,0 L75,0 C"), std::string::npos) << text;
  // With a height of 50 and corners of 25, the right edge's straight run starts and ends at y =
  // 25.
  EXPECT_NE(text.find("100,25 L100,25"), std::string::npos) << text;
}

TEST(Panel, AccentLineOnlyWhenWideEnoughAndStrong) {
  const PanelStyle s{.bg = {0.1f, 0.1f, 0.1f, 1},
                     .accent = {1, 0, 0, 0.5f},
                     .radius = 10,
                     .accent_strength = 0.5f};
  struct Case {
    float w;
    float strength;
    bool line;
  } cases[] = {
      {24, 0.5f, false}, {25, 0.5f, true}, {200, 0.5f, true}, {200, 0, false}, {200, -1, false}};
  for (const auto& c : cases) {
    PanelStyle style = s;
    style.accent_strength = c.strength;
    const std::string text = painted(style, {0, 0, c.w, 40});
    // The search string fixes alpha at 0.25, so only cases with strength 0.5 can match; every case
    // that expects a line uses that strength.
    const bool line = text.find("color(1 0 0 0.25)") != std::string::npos;
    EXPECT_EQ(line, c.line) << c.w << " " << c.strength << "\n" << text;
  }
}

TEST(Panel, EmptyBoxPaintsNothing) {
  const PanelStyle s{
      .bg = {0.1f, 0.1f, 0.1f, 1}, .accent = {1, 0, 0, 1}, .radius = 4, .accent_strength = 1};
  // A zero width, a zero height and a negative width each leave the scene empty.
  EXPECT_EQ(painted(s, {5, 5, 0, 40}), "");
  EXPECT_EQ(painted(s, {5, 5, 100, 0}), "");
  EXPECT_EQ(painted(s, {5, 5, -10, 40}), "");
}

} // namespace
} // namespace tavok_widget_panel
