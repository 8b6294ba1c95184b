#include "tavok_theme/contrast.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tavok_theme/hue.h"

namespace tavok_theme {
namespace {

// Inks are aimed a little above the wanted ratio, so that 8-bit output keeps it.
constexpr float kAimAbove = 0.08f;

float ratio_of(float la, float lb) {
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

bool reads_everywhere(float luminance, std::span<const float> fills, float wanted) {
  return std::all_of(fills.begin(), fills.end(),
                     [&](float f) { return ratio_of(luminance, f) >= wanted; });
}

Color scaled(const Color& c, float s) { return {c.r * s, c.g * s, c.b * s, c.a}; }
Color toward_white(const Color& c, float s) {
  return {c.r + (1 - c.r) * s, c.g + (1 - c.g) * s, c.b + (1 - c.b) * s, c.a};
}

// The ink moved along one path (0: itself; 1: black or white) until its luminance passes
// `target` in the path's direction; bisection on the path keeps the hue.
Color brought_to(const Color& ink, float target, bool darker) {
  float lo = 0, hi = 1;
  for (int i = 0; i < 24; ++i) {
    const float mid = (lo + hi) * 0.5f;
    const float l = relative_luminance(darker ? scaled(ink, 1 - mid) : toward_white(ink, mid));
    if (darker ? l > target : l < target)
      lo = mid;
    else
      hi = mid;
  }
  return darker ? scaled(ink, 1 - hi) : toward_white(ink, hi);
}

} // namespace

float contrast_ratio(const Color& a, const Color& b) {
  return ratio_of(relative_luminance(a), relative_luminance(b));
}

float worst_contrast(const Color& ink, std::span<const Color> fills) {
  float worst = 21.0f;
  for (const Color& f : fills)
    worst = std::min(worst, contrast_ratio(ink, f));
  return worst;
}

Color readable_on(const Color& ink, std::span<const Color> fills, float wanted) {
  std::vector<float> lums;
  for (const Color& f : fills)
    lums.push_back(relative_luminance(f));
  const float own = relative_luminance(ink);
  if (reads_everywhere(own, lums, wanted))
    return ink;
  const float aim = wanted + kAimAbove;
  // The readable luminances are bounded by each fill's darkest lighter ink and lightest
  // darker ink; the nearest readable one to the ink's own is one of those bounds.
  float best = -1, best_distance = 2;
  for (float f : lums) {
    for (float candidate : {aim * (f + 0.05f) - 0.05f, (f + 0.05f) / aim - 0.05f}) {
      if (candidate < 0 || candidate > 1 || !reads_everywhere(candidate, lums, wanted))
        continue;
      if (std::fabs(candidate - own) < best_distance) {
        best = candidate;
        best_distance = std::fabs(candidate - own);
      }
    }
  }
  if (best < 0) {
    const Color black{0, 0, 0, ink.a}, white{1, 1, 1, ink.a};
    return worst_contrast(black, fills) >= worst_contrast(white, fills) ? black : white;
  }
  return brought_to(ink, best, best < own);
}

} // namespace tavok_theme
