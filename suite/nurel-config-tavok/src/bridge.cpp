#include "nurel_config_tavok/nurel_config_tavok.h"

#include <nurel_config/accent.h>
#include <nurel_config/drift.h>
#include <nurel_config/notices.h>
#include <nurel_config/reloj.h>
#include <tavok_theme/hue.h>

#include <cmath>

namespace nurel_config_tavok {
namespace {

Color from_bytes(const nurel_config::Rgb& c) {
  return Color::rgba8(c.r, c.g, c.b);
}

// At most ±36° over a cycle of 720 steps.
float drift_degrees(std::uint32_t step) {
  const float phase = static_cast<float>(step % 720) / 720.0f;
  return std::sin(phase * 6.2831855f) * 36.0f;
}

// A variant that names no theme leaves the base theme in place; the user is told once per
// cause, since every drift tick derives the theme again.
void tell_of_variant(const std::string& variant, bool known, const Theme& base) {
  constexpr const char* kSubject = "theme_variant";
  if (known) {
    nurel_config::forget_told(kSubject);
    return;
  }
  nurel_config::tell_once(kSubject, "nurel-config: theme_variant \"" + variant +
                                        "\" names no theme (" +
                                        nurel_config::known_theme_variants() + "); keeping " +
                                        std::string(base.name) + "\n");
}

} // namespace

Moment moment_now(const NurelConfig& config) {
  return {.paso_de_deriva = nurel_config::paso_de_deriva_ahora(config),
          .giro = nurel_config::giro_del_gradiente_con(config),
          .arco = nurel_config::reloj::arco_del_gradiente(config)};
}

Theme theme_from_nurel(const NurelConfig& config, const Theme& base) {
  return theme_from_nurel_at(config, base, moment_now(config));
}

Theme theme_from_nurel_at(const NurelConfig& config, const Theme& base, const Moment& at) {
  // 1. Variant: only the seven main themes can be named through the configuration.
  std::optional<Theme> named;
  if (const auto name = nurel_config::canonical_theme_name(config.theme_variant))
    named = Theme::by_name(*name);
  Theme theme = named ? *named : base;
  tell_of_variant(config.theme_variant, named.has_value(), base);

  // 2. Accent colour; "default", "gradient" and unparsable texts keep the theme's own.
  if (const auto rgb = nurel_config::accent_rgb(config.accent)) {
    theme.border_focus = from_bytes(*rgb);
    theme.accent = from_bytes(*rgb);
  }

  // 3. Gradient, from the configuration alone.
  const std::optional<Stops> gradient = accent_gradient_at(config, at);

  // 4. Palette overrides in ascending key order, after the accent so they win over it.
  for (const auto& [key, value] : config.palette) {
    if (const auto rgb = nurel_config::parse_hex_rgb(value))
      set_slot(theme, key, from_bytes(*rgb));
  }

  // 5. Hue: the slow drift, or the accent turned onto the gradient's middle hue.
  if (!gradient) {
    if (at.paso_de_deriva)
      theme = theme.girado(drift_degrees(*at.paso_de_deriva));
  } else {
    const auto middle = tavok_theme::hue_of((*gradient)[gradient->size() / 2]);
    const auto accent = tavok_theme::hue_of(theme.accent);
    if (middle && accent)
      theme = theme.girado(*middle - *accent);
  }

  // 6. Publish, or clear.
  if (gradient)
    tavok_theme::publicar_acento_gradiente(std::span<const Color>(*gradient));
  else
    tavok_theme::publicar_acento_gradiente(std::nullopt);
  return theme;
}

} // namespace nurel_config_tavok
