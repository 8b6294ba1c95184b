#include "orlith/anim/accent_arc.h"

#include <algorithm>
#include <cmath>

namespace orlith::anim {
namespace {

std::uint8_t to_byte(float channel) {
  const float v = std::round(channel); // halves away from zero
  return v >= 0.0f ? static_cast<std::uint8_t>(std::min(v, 255.0f)) : 0;
}

} // namespace

RgbF brand_tone(float hue) {
  constexpr float c = 0.756f; // value 0.84 × saturation 0.9
  constexpr float m = 0.084f; // value − chroma
  // A hue that is not a number (from a turn or arc that is not one) reads as 0; past the
  // sixth sector the last one holds. Either way no float beyond an int's range is converted.
  const float h = (std::isnan(hue) ? 0.0f : hue) / 60.0f;
  const int sector = h < 0.0f ? 0 : h < 6.0f ? static_cast<int>(h) : 5;
  const float x = c * (1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f));
  float r = 0, g = 0, b = 0;
  switch (sector) {
  case 0:
    r = c, g = x;
    break;
  case 1:
    r = x, g = c;
    break;
  case 2:
    g = c, b = x;
    break;
  case 3:
    g = x, b = c;
    break;
  case 4:
    r = x, b = c;
    break;
  default:
    r = c, b = x;
    break;
  }
  return {(r + m) * 255.0f, (g + m) * 255.0f, (b + m) * 255.0f};
}

std::vector<Rgb8> acento_gradiente_arco(float giro, std::size_t n, float arc) {
  const std::size_t count = n < 3 ? 2 : n;
  std::vector<Rgb8> stops;
  stops.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(count - 1) - 0.5f;
    float hue = std::fmod((giro + 23.0f) - t * arc, 360.0f);
    if (hue < 0)
      hue += 360.0f;
    const RgbF c = brand_tone(hue);
    stops.push_back({to_byte(c.r), to_byte(c.g), to_byte(c.b)});
  }
  return stops;
}

std::vector<Rgb8> acento_gradiente(float giro, std::size_t n) {
  return acento_gradiente_arco(giro, n, 60.0f);
}

} // namespace orlith::anim
