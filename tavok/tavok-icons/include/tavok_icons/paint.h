#pragma once
// Stroking an icon into a vector scene, fitted into a rectangle.

#include "tavok_icons/icon.h"

#include <platform/geom/color.h>
#include <platform/vector/scene.h>

#include <cstdint>

namespace tavok_icons {

using platform::geom::Color;

// A target rectangle in scene pixels.
struct IconRect {
  float x = 0, y = 0, width = 0, height = 0;
};

// Centres the icon's 24-unit square in the rectangle at the rectangle's smaller side and
// strokes it once: round joins and caps, miter limit 4. `stroke_width` is in grid units,
// so it scales with the icon (1.6 at a 24 px side is 1.6 px). A side ≤ 0 draws nothing.
void paint_icon(platform::vector::Scene& scene, IconRect rect, Icon icon, Color color,
                float stroke_width);

// The same with the clock face of `path_clock_at`.
void paint_clock_at(platform::vector::Scene& scene, IconRect rect, Color color, float stroke_width,
                    std::uint8_t hour, std::uint8_t minute);

} // namespace tavok_icons
