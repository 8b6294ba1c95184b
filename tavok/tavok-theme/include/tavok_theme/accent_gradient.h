#pragma once
// The published accent gradient and screen span: process-wide slots that any drawing code
// may read without access to the configuration.
//
// Every cell is its own lock-free atomic with no ordering between cells, so a reader that
// races a publication may see a mix of old and new stops.

#include <platform/geom/color.h>
#include <platform/geom/point.h>

#include <array>
#include <optional>
#include <span>
#include <utility>

namespace tavok_theme {

using platform::geom::Color;

inline constexpr std::size_t kAccentStops = 5;
using Stops = std::array<Color, kAccentStops>;

// Exactly five colours publish (each channel quantised to 8 bits); none or any other count
// clears the slot and leaves the stored stops as they were.
void publicar_acento_gradiente(std::optional<std::span<const Color>> stops);
// The published stops, as multiples of 1/255, or none.
[[nodiscard]] std::optional<Stops> acento_gradiente_vigente();
// The published stops mixed half-and-half with `base` in red, green and blue, with the
// alpha of `base`; none while nothing is published.
[[nodiscard]] std::optional<Stops> relleno_activo(const Color& base);

// A horizontal span of the screen, in pixels relative to the drawing surface.
struct ScreenSpan {
  float start = 0; // where the span begins
  float width = 0; // its width
};
// Sets the span when its width is > 0; none, or a width of 0, negative or NaN, clears it.
void fijar_tramo_de_pantalla(std::optional<ScreenSpan> span);
// The ends (−start, 0) and (width − start, 0) of a gradient line covering the span, in
// surface coordinates, or none while no span is set.
[[nodiscard]] std::optional<std::pair<platform::geom::Point, platform::geom::Point>>
puntas_en_superficie();

} // namespace tavok_theme
