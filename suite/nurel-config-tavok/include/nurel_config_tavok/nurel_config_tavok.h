#pragma once
// From the suite configuration to a toolkit theme: named variant, accent colour, palette
// overrides, then either the slow hue drift or the alignment to the accent gradient, which
// is built here and published process-wide.

#include <nurel_config/record.h>
#include <tavok_theme/accent_gradient.h>
#include <tavok_theme/theme.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace nurel_config_tavok {

using nurel_config::NurelConfig;
using tavok_theme::Color;
using tavok_theme::Stops;
using tavok_theme::Theme;

// The clock's part in a derivation, gathered live by `theme_from_nurel`.
struct Moment {
  std::optional<std::uint32_t> paso_de_deriva; // none: no drift
  float giro = 0;                              // gradient turn, degrees
  std::uint32_t arco = 180;                    // gradient span, degrees, before clamping
};

[[nodiscard]] Moment moment_now(const NurelConfig& config);

// The derived theme; publishes the accent gradient, or clears it when there is none.
[[nodiscard]] Theme theme_from_nurel(const NurelConfig& config, const Theme& base);
[[nodiscard]] Theme theme_from_nurel_at(const NurelConfig& config, const Theme& base,
                                        const Moment& at);

// The five stops (alpha 1) when "accent" is "gradient" and "palette" sets no "accent".
[[nodiscard]] std::optional<Stops> acento_gradiente(const NurelConfig& config);
[[nodiscard]] std::optional<Stops> accent_gradient_at(const NurelConfig& config, const Moment& at);

[[nodiscard]] bool acento_es_gradiente();
[[nodiscard]] std::optional<std::vector<Color>> acento_gradiente_vigente();
// Exactly five stops publish; anything else clears.
void publicar_acento_gradiente(std::optional<std::vector<Color>> stops);

// Palette keys are the slot names, trimmed of surrounding white space, compared exactly.
[[nodiscard]] std::optional<Color> slot(const Theme& theme, std::string_view key);
// False, and nothing stored, when the key names no slot.
bool set_slot(Theme& theme, std::string_view key, const Color& color);

// The colour moved toward the grey of equal luminance: t = 0 gives that grey, t = 1 the
// colour itself (t clamped to [0, 1]).
[[nodiscard]] Color con_intensidad(const Color& c, float t);
// The colour darkened, or taken to full value and lightened toward white, until its
// relative luminance reaches `target` (from above, within the bisection's precision).
[[nodiscard]] Color con_luz(const Color& c, float target);

} // namespace nurel_config_tavok
