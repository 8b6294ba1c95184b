#include "tavok_theme/hue.h"

#include <cmath>

namespace tavok_theme {
namespace {

// A hue's position within its 60° sector, fixed while saturation and value are fitted.
struct Sector {
  int index = 0; // 0..5
  float k = 0;   // 1 − |(h mod 2) − 1|
};

Sector sector_of(float hue) {
  const float h = hue / 60.0f;
  // Past the sixth sector the last one holds, as the switch in `hsv` reads it; only a float
  // within an int's range is converted.
  const int index = h < 0.0f ? 0 : h < 6.0f ? static_cast<int>(h) : 5;
  return {index, 1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f)};
}

Color hsv(Sector s, float sat, float value, float alpha) {
  const float c = value * sat;
  const float x = s.k * c;
  const float m = value - c;
  float r = 0, g = 0, b = 0;
  switch (s.index) {
  case 0:
    r = c, g = x, b = 0;
    break;
  case 1:
    r = x, g = c, b = 0;
    break;
  case 2:
    r = 0, g = c, b = x;
    break;
  case 3:
    r = 0, g = x, b = c;
    break;
  case 4:
    r = x, g = 0, b = c;
    break;
  default:
    r = c, g = 0, b = x;
    break;
  }
  return {r + m, g + m, b + m, alpha};
}

float luminance_at(Sector s, float sat, float value) {
  return relative_luminance(hsv(s, sat, value, 1.0f));
}

} // namespace

float linearize(float c) {
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float relative_luminance(const Color& c) {
  return 0.2126f * linearize(c.r) + 0.7152f * linearize(c.g) + 0.0722f * linearize(c.b);
}

std::optional<float> hue_of(const Color& c) {
  // fmax and fmin let a NaN component yield to the others.
  const float v = std::fmax(std::fmax(c.r, c.g), c.b);
  const float chroma = v - std::fmin(std::fmin(c.r, c.g), c.b);
  if (!(v > 0) || !(chroma / v >= 0.02f))
    return std::nullopt;
  float h;
  if (v == c.r)
    h = std::fmod((c.g - c.b) / chroma, 6.0f);
  else if (v == c.g)
    h = (c.b - c.r) / chroma + 2.0f;
  else
    h = (c.r - c.g) / chroma + 4.0f;
  float deg = std::fmod(60.0f * h, 360.0f);
  if (deg < 0)
    deg += 360.0f;
  return deg;
}

Color girar_matiz(const Color& c, float degrees) {
  // 1. Hue; black, greys and nearly grey colours are never tinted, and a turn that is not a
  // number (or is infinite) has no hue to reach.
  const std::optional<float> hue = hue_of(c);
  if (!hue || !std::isfinite(degrees))
    return c;

  // 2. Saturation, from value and chroma.
  const float v = std::fmax(std::fmax(c.r, c.g), c.b);
  const float sat = (v - std::fmin(std::fmin(c.r, c.g), c.b)) / v;

  // 3. The luminance to keep.
  const float target = relative_luminance(c);

  // 4. The new hue's sector.
  float turned = std::fmod(*hue + degrees, 360.0f);
  if (turned < 0)
    turned += 360.0f;
  const Sector sector = sector_of(turned);

  // 5. When even full value is too dark at the new hue, give up saturation first: keep the
  // largest tested saturation that still reaches the target.
  float fitted_sat = sat;
  if (target > luminance_at(sector, sat, 1.0f)) {
    float s_lo = 0, s_hi = sat;
    for (int i = 0; i < 20; ++i) {
      const float mid = (s_hi + s_lo) * 0.5f;
      if (luminance_at(sector, mid, 1.0f) < target)
        s_hi = mid;
      else
        s_lo = mid;
    }
    fitted_sat = s_lo;
  }

  // 6. The value that meets the target luminance.
  float v_lo = 0, v_hi = 1;
  for (int i = 0; i < 20; ++i) {
    const float mid = (v_lo + v_hi) * 0.5f;
    if (target > luminance_at(sector, fitted_sat, mid))
      v_lo = mid;
    else
      v_hi = mid;
  }

  // 7. Not quantised; alpha untouched.
  return hsv(sector, fitted_sat, (v_lo + v_hi) * 0.5f, c.a);
}

} // namespace tavok_theme
