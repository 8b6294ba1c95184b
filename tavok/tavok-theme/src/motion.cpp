/*
 * Clamps progress to [0, 1] before shaping it, and returns NaN as is; for example,
 * ease_out_cubic(0.5) is 1 − 0.125 = 0.875.
 */
#include "tavok_theme/motion.h"

#include <algorithm>
#include <cmath>

namespace tavok_theme::motion {

float ease_out_cubic(float t) {
  if (std::isnan(t))
    return t;
  const float u = 1.0f - std::clamp(t, 0.0f, 1.0f);
  return 1.0f - u * u * u;
}

float linear(float t) {
  if (std::isnan(t))
    return t;
  return std::clamp(t, 0.0f, 1.0f);
}

} // namespace tavok_theme::motion
