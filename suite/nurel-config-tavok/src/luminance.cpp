// Bringing a colour to an intensity or a luminance without changing its HSV hue: scaling,
// mixing with white and mixing with the equal-luminance grey all keep the hue.

#include "nurel_config_tavok/nurel_config_tavok.h"

#include <tavok_theme/hue.h>

#include <algorithm>
#include <cmath>

namespace nurel_config_tavok {
namespace {

using tavok_theme::relative_luminance;

Color scaled(const Color& c, float k) {
  return {c.r * k, c.g * k, c.b * k, c.a};
}

Color toward_white(const Color& c, float k) {
  return {c.r + (1.0f - c.r) * k, c.g + (1.0f - c.g) * k, c.b + (1.0f - c.b) * k, c.a};
}

// Bisects [lo, hi] 24 times for the smallest parameter whose colour reaches `target`,
// returning the final upper bound so the result never falls short.
template <typename Make> float reach(float lo, float hi, float target, Make make) {
  for (int i = 0; i < 24; ++i) {
    const float mid = (hi + lo) * 0.5f;
    if (relative_luminance(make(mid)) < target)
      lo = mid;
    else
      hi = mid;
  }
  return hi;
}

} // namespace

Color con_intensidad(const Color& c, float t) {
  const float y = relative_luminance(c);
  const float grey = y <= 0.0031308f ? 12.92f * y : 1.055f * std::pow(y, 0.41666666f) - 0.055f;
  const float k = std::clamp(t, 0.0f, 1.0f);
  return {grey + k * (c.r - grey), grey + k * (c.g - grey), grey + k * (c.b - grey), c.a};
}

Color con_luz(const Color& c, float target) {
  const float top = std::max({c.r, c.g, c.b, 1e-6f});
  const float f = 1.0f / top;
  const Color full = scaled(c, f);
  if (relative_luminance(full) >= target) {
    const float k = reach(0.0f, f, target, [&](float mid) { return scaled(c, mid); });
    return scaled(c, k);
  }
  const float k = reach(0.0f, 1.0f, target, [&](float mid) { return toward_white(full, mid); });
  return toward_white(full, k);
}

} // namespace nurel_config_tavok
