#pragma once
// Colours: four 32-bit floats, sRGB, straight (not premultiplied) alpha, each 0 to 1.

#include <cstdint>

namespace platform::geom {

struct Color {
  float r = 0, g = 0, b = 0, a = 1;

  static constexpr Color rgba(float r, float g, float b, float a = 1) { return {r, g, b, a}; }
  // From 8-bit channels.
  static constexpr Color rgba8(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                               std::uint8_t a = 255) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  [[nodiscard]] constexpr Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
  [[nodiscard]] constexpr Color multiply_alpha(float k) const { return {r, g, b, a * k}; }
  friend bool operator==(const Color&, const Color&) = default;
};

} // namespace platform::geom
