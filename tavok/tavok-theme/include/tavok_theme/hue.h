#pragma once
// Hue rotation at constant relative luminance, all in single precision.

#include <platform/geom/color.h>

#include <optional>

namespace tavok_theme {

using platform::geom::Color;

// One sRGB-encoded component to linear light.
[[nodiscard]] float linearize(float c);
// 0.2126 R + 0.7152 G + 0.0722 B over linearised components.
[[nodiscard]] float relative_luminance(const Color& c);

// The HSV hue in [0, 360); none for black and for colours with saturation below 0.02 (greys,
// white), which have no hue worth turning.
[[nodiscard]] std::optional<float> hue_of(const Color& c);

// Turns the colour by `degrees` (any sign or size) around the HSV hue circle and refits
// saturation and value so the luminance stays that of the input. Greys, black, white and
// colours with saturation below 0.02 come back unchanged, as does every colour for a turn
// that is infinite or not a number; alpha always comes back unchanged.
[[nodiscard]] Color girar_matiz(const Color& c, float degrees);

} // namespace tavok_theme
