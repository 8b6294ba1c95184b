#pragma once
// The vintrel emblem: its conic colours, the antialiased still image, the animated emblem
// drawn over a background, and the suite logo.
//
// Images are rows of 4-byte pixels, top row first, in the byte order blue, green, red,
// alpha. Widths and heights of 0 count as 1.

#include "orlith/anim/color.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orlith::anim {

// The emblem's colour at emblem point (x, y) (units of the outline, y downward): the hue
// runs clockwise from 23° at the top arm, whitened toward the opening.
[[nodiscard]] RgbF color_conico(float x, float y);
// The same with the hue turned by `giro` degrees.
[[nodiscard]] RgbF color_conico_girado(float x, float y, float giro);

// The emblem at 86.7 % of the shorter side, 3 × 3 samples per pixel. Over `background` when given
// (opaque), else with coverage as straight alpha.
[[nodiscard]] std::vector<std::uint8_t> vintrel_color(std::uint32_t width, std::uint32_t height,
                                                      std::optional<Rgb8> background);

// Draws the animated emblem at time t (seconds) over the buffer's content: pulsing axis
// lines of half-length 0.8 × crop of each half side (crop clamped to [0.05, 1]), arrowheads
// at their ends, and the breathing emblem at 22 % of the shorter side.
void dibujar_vintrel(std::span<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                     float t, float crop_x, float crop_y, float giro);

// Adds intensity × brand blue over a filled arrowhead whose tip lies 1.7 × size from the
// anchor along the unit direction (dx, dy); pixel writes are clipped to the image.
void draw_arrow(std::span<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                float anchor_x, float anchor_y, float dx, float dy, float size, float intensity);

// The square suite logo: the emblem over a navy rounded square with transparent corners.
[[nodiscard]] std::vector<std::uint8_t> logo_suite(std::uint32_t size);

} // namespace orlith::anim
