/*
 * Tests the record with no files involved: what a default-built NurelConfig holds, and that the
 * default_* functions agree with it. It also covers how the record's and its sections' methods
 * derive answers from stored strings and maps, that a copy can change without touching the
 * original, and how ConfigError puts its kind as a prefix on its text.
 */
#include "nurel_config/nurel_config.h"
#include "nurel_config/record.h"

#include <gtest/gtest.h>

namespace nurel_config {
namespace {

TEST(Record, DefaultsHoldEveryTableValue) {
  const NurelConfig c;
  EXPECT_EQ(c.theme_variant, "zozuda");
  EXPECT_TRUE(c.theme_drift);
  EXPECT_EQ(c.theme_drift_hours, 24u);
  EXPECT_EQ(c.accent_gradient_span, 180u);
  EXPECT_EQ(c.accent_gradient_intensity, 50u);
  EXPECT_EQ(c.accent_gradient_speed, 100u);
  EXPECT_EQ(c.recording_fake_time, "");
  EXPECT_EQ(c.recording_gradient_span, 180u);
  EXPECT_EQ(c.recording_gradient_speed, 100u);
  EXPECT_EQ(c.accent, "gradient");
  EXPECT_TRUE(c.palette.empty());
  EXPECT_TRUE(c.icon_palette.empty());
  EXPECT_EQ(c.accents,
            (std::vector<std::string>{"#6E8CDC", "#B9C9E8", "#E8C97A", "#E89B6E", "#8FB58C"}));
  EXPECT_EQ(c.lang, "es-PE");
  EXPECT_TRUE(c.timefmt_24h);
  EXPECT_TRUE(c.confirm_destructive);
  // Six modules by default, every one enabled.
  EXPECT_EQ(c.modules.size(), 6u);
  for (const auto& [name, on] : c.modules)
    EXPECT_TRUE(on) << name;
  EXPECT_FALSE(c.teeth_outside);
  EXPECT_TRUE(c.sidebar_docked);
  EXPECT_EQ(c.tevrin_opacity, 92);
  EXPECT_EQ(c.wallpaper_provider, "");
  EXPECT_EQ(c.wallpaper_interval_hours, 1u);
  EXPECT_EQ(c.wallpaper_kind, "remoto");
  EXPECT_EQ(c.wallpaper_anim_path, "");
  EXPECT_EQ(c.wallpaper_procedural, "fluido");
  EXPECT_EQ(c.ai.llm.backend, "deepseek");
  EXPECT_EQ(c.ai.llm.model, "");
  EXPECT_EQ(c.ai.principal_nombre, "");
  EXPECT_EQ(c.quota, CuotaSettings{});
  EXPECT_EQ(c.entrada, EntradaConfig{});
  EXPECT_TRUE(c.vintrel.reactive);
  EXPECT_TRUE(c.vintrel.idle_blink);
  EXPECT_EQ(c.agent, AgenteSettings{});

  // The default_* functions return the same values the record is built with.
  EXPECT_EQ(default_theme_variant(), c.theme_variant);
  EXPECT_EQ(default_accent(), c.accent);
  EXPECT_EQ(default_accents(), c.accents);
  EXPECT_EQ(default_lang(), c.lang);
  EXPECT_EQ(default_modules(), c.modules);
}

TEST(Record, WheelDirectionIsNaturalOnlyForTheTrimmedWord) {
  const struct {
    const char* text;
    bool natural;
  } cases[] = {
      {"natural", true},         {"  natural", true},     {"natural\t", true},
      {"\n natural \r\n", true}, {"\u00A0natural", true}, {"Natural", false},
      {"natural.", false},       {"naturalx", false},     {"", false},
      {"nat ural", false},       {"\x85natural", false},  {"\xA0natural", false},
  };
  for (const auto& c : cases) {
    // Each row sets one wheel and leaves the other empty, which must not read as natural.
    EntradaConfig e{.rueda_raton = c.text, .rueda_touchpad = ""};
    EXPECT_EQ(e.raton_natural(), c.natural) << '"' << c.text << '"';
    EXPECT_FALSE(e.touchpad_natural());
    EntradaConfig t{.rueda_raton = "", .rueda_touchpad = c.text};
    EXPECT_EQ(t.touchpad_natural(), c.natural) << '"' << c.text << '"';
  }
}

// A name missing from the map is enabled. Toggling it inserts it as false; toggling again flips it
// to true and keeps the entry.
TEST(Record, ModulesDefaultToOnAndToggleInsertsFalse) {
  NurelConfig c;
  EXPECT_TRUE(c.module_enabled("any-application"));
  for (const auto& [name, on] : c.modules)
    EXPECT_TRUE(c.module_enabled(name));

  c.toggle_module("nuevo");
  EXPECT_FALSE(c.module_enabled("nuevo"));
  ASSERT_TRUE(c.modules.contains("nuevo"));
  c.toggle_module("nuevo");
  EXPECT_TRUE(c.module_enabled("nuevo"));
  EXPECT_TRUE(c.modules.contains("nuevo"));
  // Names are exact: no trimming, case-sensitive.
  c.toggle_module(" nuevo");
  EXPECT_TRUE(c.module_enabled("nuevo"));
  EXPECT_FALSE(c.module_enabled(" nuevo"));
}

// Changing the copy's palette, models, authorities and accents leaves the original as
// default-built.
TEST(Record, CopyIsIndependent) {
  NurelConfig a;
  NurelConfig b = a;
  b.palette["accent"] = "#fff";
  b.ai.agregar_ia();
  b.agent.authorities.push_back("k");
  b.accents.clear();
  EXPECT_TRUE(a.palette.empty());
  EXPECT_TRUE(a.ai.models.empty());
  EXPECT_TRUE(a.agent.authorities.empty());
  EXPECT_EQ(a.accents.size(), 5u);
  EXPECT_NE(a, b);
}

// effective_llamado trims whitespace, including a no-break space, and falls back to tevrin when
// nothing is left. The stored wake_word keeps its original text.
TEST(Sections, WakeWordFallsBackToTevrin) {
  const struct {
    const char* stored;
    const char* effective;
  } cases[] = {
      {"  hola\t", "hola"},
      {"oye tevrin", "oye tevrin"},
      {"", "tevrin"},
      {" \t\n\u00A0", "tevrin"},
  };
  for (const auto& c : cases) {
    VozSettings v;
    v.wake_word = c.stored;
    EXPECT_EQ(v.effective_llamado(), c.effective);
    EXPECT_EQ(v.wake_word, c.stored);
  }
}

// to_string is the kind's prefix, a colon and space, then the detail; from_io shows the given
// text, not the error code.
TEST(Errors, DisplayCarriesTheirPrefixes) {
  EXPECT_FALSE(ConfigError::no_config_dir().to_string().empty());
  EXPECT_EQ(
      ConfigError::from_io(std::make_error_code(std::errc::permission_denied), "x").to_string(),
      "io: x");
  EXPECT_EQ(ConfigError::json("bad").to_string(), "json: bad");
  EXPECT_EQ(ConfigError::watch("lost").to_string(), "watch: lost");
}

} // namespace
} // namespace nurel_config
