// The accent gradient of a configuration: the brand's hue arc, toned down to the configured
// intensity and brought to one luminance that keeps the theme's text readable on every stop.

#include "nurel_config_tavok/nurel_config_tavok.h"

#include <nurel_config/accent.h>
#include <orlith/anim/accent_arc.h>
#include <tavok_theme/hue.h>

#include <algorithm>

namespace nurel_config_tavok {
namespace {

using tavok_theme::relative_luminance;

// Light text on a dark background takes the darker of the accent's luminance and the one
// that gives exactly 4.5:1 against the text; dark text on light takes the lighter.
float luminance_target(const Theme& reference) {
  const float text = relative_luminance(reference.fg_text);
  const float accent = relative_luminance(reference.accent);
  const float bg = relative_luminance(reference.bg_app);
  if (text >= bg)
    return std::min(accent, std::max((text + 0.05f) / 4.5f - 0.05f, 0.0f));
  return std::max(accent, std::min((text + 0.05f) * 4.5f - 0.05f, 1.0f));
}

} // namespace

std::optional<Stops> accent_gradient_at(const NurelConfig& config, const Moment& at) {
  // 1-2. Only a gradient accent that no explicit palette accent overrides.
  if (!nurel_config::accent_is_gradient(config.accent) || config.palette.contains("accent"))
    return std::nullopt;

  // 3. The variant's built-in colours; its accent and palette overrides play no part.
  std::optional<Theme> reference;
  if (const auto name = nurel_config::canonical_theme_name(config.theme_variant))
    reference = Theme::by_name(*name);
  if (!reference)
    reference = Theme::by_name("Dark");

  // 4. One luminance for every stop.
  const float target = luminance_target(*reference);

  // 5. The arc.
  const float arc = static_cast<float>(std::clamp<std::uint32_t>(at.arco, 20, 300));
  const auto bytes = orlith::anim::acento_gradiente_arco(at.giro, tavok_theme::kAccentStops, arc);

  // 6-7. Intensity, then luminance.
  const float t =
      static_cast<float>(std::min<std::uint32_t>(config.accent_gradient_intensity, 100)) / 100.0f;
  Stops stops;
  for (std::size_t i = 0; i < stops.size(); ++i) {
    const Color c = Color::rgba8(bytes[i].r, bytes[i].g, bytes[i].b);
    stops[i] = con_luz(con_intensidad(c, t), target);
  }
  return stops;
}

std::optional<Stops> acento_gradiente(const NurelConfig& config) {
  return accent_gradient_at(config, moment_now(config));
}

bool acento_es_gradiente() {
  return tavok_theme::acento_gradiente_vigente().has_value();
}

std::optional<std::vector<Color>> acento_gradiente_vigente() {
  const auto stops = tavok_theme::acento_gradiente_vigente();
  if (!stops)
    return std::nullopt;
  return std::vector<Color>(stops->begin(), stops->end());
}

void publicar_acento_gradiente(std::optional<std::vector<Color>> stops) {
  if (stops)
    tavok_theme::publicar_acento_gradiente(std::span<const Color>(*stops));
  else
    tavok_theme::publicar_acento_gradiente(std::nullopt);
}

} // namespace nurel_config_tavok
