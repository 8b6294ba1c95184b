#pragma once
// Writing into blue-green-red-alpha pixel rows.

#include "orlith/anim/color.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

namespace orlith::anim::detail {

inline std::uint32_t at_least_one(std::uint32_t n) {
  return n == 0 ? 1 : n;
}

// Clamped to [0, 255] and truncated; a NaN gives 0.
inline std::uint8_t channel(float v) {
  return v >= 0.0f ? static_cast<std::uint8_t>(std::min(v, 255.0f)) : 0;
}

inline float fract(float x) {
  return x - std::floor(x);
}

inline float smoothstep(float u) {
  return (3.0f - 2.0f * u) * u * u;
}

// Adds k × brand blue to the pixel at byte offset `i`, saturating.
inline void add_blue(std::span<std::uint8_t> px, std::size_t i, float k) {
  px[i + 0] = channel(px[i + 0] + k * kBrandBlue.b);
  px[i + 1] = channel(px[i + 1] + k * kBrandBlue.g);
  px[i + 2] = channel(px[i + 2] + k * kBrandBlue.r);
}

inline void put(std::span<std::uint8_t> px, std::size_t i, RgbF c, std::uint8_t alpha = 255) {
  px[i + 0] = channel(c.b);
  px[i + 1] = channel(c.g);
  px[i + 2] = channel(c.r);
  px[i + 3] = alpha;
}

} // namespace orlith::anim::detail
