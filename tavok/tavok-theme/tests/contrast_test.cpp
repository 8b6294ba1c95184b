/*
 * Tests for contrast_ratio, worst_contrast and readable_on. They check known ratios of colour
 * pairs and whether readable_on keeps an ink or moves it so that it reads on every fill. They also
 * check which way a moved ink goes, and that it keeps the ink's hue and alpha. Readability is
 * always judged on the ink after 8-bit quantisation, in the form the renderer draws.
 */
#include "tavok_theme/contrast.h"
#include "tavok_theme/hue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tavok_theme {
namespace {

// Unpacks 0xRRGGBB into an opaque colour; each cast keeps only the low 8 bits of the shifted
// value.
Color rgb(std::uint32_t v) {
  return Color::rgba8(static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                      static_cast<std::uint8_t>(v));
}

// The colour quantised to 8 bits, as the renderer draws it.
Color drawn(const Color& c) {
  // Adding 0.5 before the truncating cast rounds to nearest for channels in range, so 0.5 × 255 =
  // 127.5 is drawn as 128.
  auto q = [](float v) { return static_cast<std::uint8_t>(v * 255.0f + 0.5f); };
  return Color::rgba8(q(c.r), q(c.g), q(c.b));
}

TEST(Contrast, RatiosOfKnownPairs) {
  const struct {
    std::uint32_t a, b;
    float ratio;
  } cases[] = {
      {0x000000, 0xffffff, 21.0f}, {0xffffff, 0x000000, 21.0f}, {0x777777, 0xffffff, 4.48f},
      {0x6e8cdc, 0x6e8cdc, 1.0f},  {0x6e8cdc, 0x3a4e80, 2.50f}, {0xe8c97a, 0x99beff, 1.17f},
  };
  // The ratio does not depend on argument order and is 1 for a colour against itself. 0x777777 on
  // white, at about 4.48, sits just short of 4.5.
  for (const auto& c : cases)
    EXPECT_NEAR(contrast_ratio(rgb(c.a), rgb(c.b)), c.ratio, 0.01f) << std::hex << c.a << " " << c.b;
}

TEST(Contrast, ReadableInkKeepsWhatReadsAndMovesWhatDoesNot) {
  const struct {
    const char* what;
    std::uint32_t ink;
    std::vector<std::uint32_t> fills;
    bool kept;
    // Cases that list only four values take kReadableContrast here.
    float wanted = kReadableContrast;
  } cases[] = {
      {"text on a dark panel", 0xd6dee8, {0x161a24}, true},
      {"accent on its own selection", 0x6e8cdc, {0x3a4e80}, false},
      {"gold on a light selection and hover", 0xe8c97a, {0x99beff, 0xfceca9}, false},
      {"red on a blue selection and a dark hover", 0xe89b6e, {0x1d5dcc, 0x372e08}, false},
      {"black on navy and on light grey: nothing reads on both",
       0x000000,
       {0x000080, 0xc8c8c8},
       false},
      {"no fills", 0x123456, {}, true},
      {"an ink just past 4.5:1", 0xb2c2ec, {0x3a4e80}, true},
      {"the same ink where 5:1 is wanted", 0xb2c2ec, {0x3a4e80}, false, 5.0f},
      {"text on a dark panel where 7:1 is wanted", 0xd6dee8, {0x161a24}, true, 7.0f},
      {"a blue selection where 7:1 is wanted: white reads best", 0x9cb4ff, {0x1d5dcc}, false, 7.0f},
  };
  // With no fills, the ink is kept as it is.
  for (const auto& c : cases) {
    std::vector<Color> fills;
    for (auto f : c.fills)
      fills.push_back(rgb(f));
    const Color ink = readable_on(rgb(c.ink), fills, c.wanted);
    EXPECT_EQ(ink == rgb(c.ink), c.kept) << c.what;
    // best_possible is the better of pure black and pure white, each scored by its worst contrast
    // over all fills. If even that misses the wanted ratio, readable_on must fall back to exactly
    // black or white.
    float best_possible = 0;
    for (const Color& candidate : {Color{0, 0, 0, 1}, Color{1, 1, 1, 1}})
      best_possible = std::max(best_possible, worst_contrast(candidate, fills));
    if (best_possible >= c.wanted) {
      EXPECT_GE(worst_contrast(drawn(ink), fills), c.wanted) << c.what;
      // The hue stays the ink's own while it is not a grey.
      const auto hue = hue_of(rgb(c.ink));
      const auto moved = hue_of(ink);
      if (hue && moved) {
        EXPECT_NEAR(*moved, *hue, 0.5f) << c.what;
      }
    } else {
      EXPECT_TRUE(ink == (Color{0, 0, 0, 1}) || ink == (Color{1, 1, 1, 1})) << c.what;
    }
  }
}

TEST(Contrast, MovedInkGoesTheWayThatReads) {
  // One mid ink: darkened on a light fill, lightened on a dark one.
  const Color ink = rgb(0x8a7a50);
  for (std::uint32_t f : {0xf0f0e0u, 0x202830u}) {
    const Color fill = rgb(f);
    // The ink moves darker exactly when the fill is lighter than the ink, and once drawn it must
    // still reach the readable contrast.
    const Color moved = readable_on(ink, {fill});
    EXPECT_EQ(relative_luminance(moved) < relative_luminance(ink),
              relative_luminance(fill) > relative_luminance(ink))
        << std::hex << f;
    EXPECT_GE(contrast_ratio(drawn(moved), fill), kReadableContrast) << std::hex << f;
  }
  // The alpha is the ink's.
  EXPECT_EQ(readable_on(Color{0.5f, 0.5f, 0.5f, 0.78f}, {rgb(0x808080)}).a, 0.78f);
}

} // namespace
} // namespace tavok_theme
