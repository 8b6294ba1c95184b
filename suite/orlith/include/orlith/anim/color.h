#pragma once
// Colour values of the brand art and the hue wheel they are drawn from.

#include <cstdint>

namespace orlith::anim {

struct Rgb8 {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

// (r, g, b) on a 0..255 scale, unrounded.
struct RgbF {
  float r = 0, g = 0, b = 0;
  friend bool operator==(const RgbF&, const RgbF&) = default;
};

// The brand blue #6e8cdc.
inline constexpr Rgb8 kBrandBlue{110, 140, 220};

// The hue (degrees) at value 0.84 and saturation 0.9 on a 0..255 scale: the palette every
// emblem colour and accent stop starts from.
[[nodiscard]] RgbF brand_tone(float hue);

} // namespace orlith::anim
