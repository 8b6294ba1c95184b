/*
 * Checks the accent and theme helpers in table form: hex parsing, named accents to RGB and hex,
 * validation messages, gradient mode, palette slots and theme-name canonicalisation. The cases pin
 * down whitespace handling, which is trimmed for accents and slots but refused for theme names,
 * and case sensitivity.
 */
#include "nurel_config/accent.h"
#include "nurel_config/record.h"

#include <gtest/gtest.h>

namespace nurel_config {
namespace {

using Colour = std::optional<Rgb>;

// The '#' is optional and may repeat, and outer whitespace is trimmed. Only 3 or 6 hex digits are
// accepted; 3 digits double each, so "#abc" gives AA BB CC. An inner space, a non-hex letter or a
// non-ASCII byte fails.
TEST(Accent, ParseHexRgb) {
  const struct {
    const char* text;
    Colour expected;
  } cases[] = {
      {"#abc", Rgb{0xAA, 0xBB, 0xCC}},
      {"abc", Rgb{0xAA, 0xBB, 0xCC}},
      {"##00ff7F", Rgb{0x00, 0xFF, 0x7F}},
      {"#ABCDEF ", Rgb{0xAB, 0xCD, 0xEF}},
      {" \t#123456\n", Rgb{0x12, 0x34, 0x56}},
      {"#1234", std::nullopt},
      {"#12345", std::nullopt},
      {"#1234567", std::nullopt},
      {"# 123456", std::nullopt},
      {"#12345g", std::nullopt},
      {"#ab\xC3\xA9", std::nullopt},
      {"", std::nullopt},
      {"#", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parse_hex_rgb(c.text), c.expected) << c.text;
}

// Names must be exact lowercase after trimming. "default" and "gradient" have no colour.
// accent_hex upper-cases the result and widens the 3-digit form.
TEST(Accent, AccentRgbAndHex) {
  EXPECT_EQ(accent_rgb("  tolvin "), (Rgb{0xE8, 0x9B, 0x6E}));
  EXPECT_EQ(accent_rgb("Tolvin"), std::nullopt);
  EXPECT_EQ(accent_rgb("default"), std::nullopt);
  EXPECT_EQ(accent_rgb("gradient"), std::nullopt);
  EXPECT_EQ(accent_rgb(" gradient "), std::nullopt);
  EXPECT_EQ(accent_rgb("quennar"), (Rgb{0x6E, 0x8C, 0xDC}));
  EXPECT_EQ(accent_rgb("#010203"), (Rgb{1, 2, 3}));

  EXPECT_EQ(accent_hex("kesvra"), "#E8C97A");
  EXPECT_EQ(accent_hex("#0a0b0c"), "#0A0B0C");
  EXPECT_EQ(accent_hex("#abc"), "#AABBCC");
  EXPECT_EQ(accent_hex("gradient"), std::nullopt);
}

// Names, including "default" and "gradient", pass as well as hex. The error lists the allowed
// names, and the bad case shows the value quoted after trimming.
TEST(Accent, ValidateAccent) {
  EXPECT_TRUE(validate_accent("maruvel"));
  EXPECT_TRUE(validate_accent(" default"));
  EXPECT_TRUE(validate_accent("#fff"));
  const auto blue = validate_accent("blue");
  ASSERT_FALSE(blue);
  EXPECT_EQ(blue.error(),
            "accent inválido: blue (usar default|quennar|drimel|kesvra|tolvin|maruvel|gradient o "
            "un hex #RRGGBB)");
  const auto bad = validate_accent("  #12345g  ");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().rfind("accent inválido: #12345g (usar ", 0), 0u) << bad.error();
}

TEST(Accent, GradientModeAndSlots) {
  EXPECT_TRUE(accent_is_gradient(" gradient\n"));
  EXPECT_FALSE(accent_is_gradient("Gradient"));

  // A default config follows the gradient. An exact "accent" palette key stops it (" accent" does
  // not), and so does a named accent.
  NurelConfig c;
  EXPECT_TRUE(sigue_al_gradiente(c));
  c.palette[" accent"] = "#fff";
  EXPECT_TRUE(sigue_al_gradiente(c));
  c.palette["accent"] = "#fff";
  EXPECT_FALSE(sigue_al_gradiente(c));
  c.palette.clear();
  c.accent = "tolvin";
  EXPECT_FALSE(sigue_al_gradiente(c));

  EXPECT_TRUE(is_palette_slot(" border_focus "));
  EXPECT_FALSE(is_palette_slot("Border"));
  EXPECT_TRUE(is_palette_slot("accent"));
  EXPECT_TRUE(is_palette_slot("bg_app"));
  EXPECT_FALSE(is_palette_slot("bg"));
}

// Matching ignores case but not whitespace. A hyphen maps to a space in the canonical name, while
// a space or underscore in the input is refused.
TEST(Accent, CanonicalThemeName) {
  const struct {
    const char* text;
    std::optional<std::string_view> name;
  } cases[] = {
      {"DARK", "Dark"},
      {"Zozuda-Light", "Zozuda Light"},
      {"zozuda", "Zozuda"},
      {"aurora", "Aurora"},
      {"SUNSET", "Sunset"},
      {"orvel", "Orvel"},
      {"light", "Light"},
      {"zozuda light", std::nullopt},
      {"zozuda_light", std::nullopt},
      {" dark", std::nullopt},
      {"", std::nullopt},
      {"breeze", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(canonical_theme_name(c.text), c.name) << c.text;
}

// Colours come in table order, and the defaults themselves select gradient mode.
TEST(Accent, DefaultAccentsAreColoursInTableOrder) {
  EXPECT_EQ(default_accents(),
            (std::vector<std::string>{"#6E8CDC", "#B9C9E8", "#E8C97A", "#E89B6E", "#8FB58C"}));
  EXPECT_EQ(default_accent(), "gradient");
  EXPECT_EQ(default_theme_variant(), "zozuda");
}

} // namespace
} // namespace nurel_config
