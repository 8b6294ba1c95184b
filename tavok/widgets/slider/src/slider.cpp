/*
 * Implements the slider's value arithmetic and its two fill painters. Both painters build the same
 * rounded shape from the paint rectangle and finish with a white gloss over the top half; the
 * gradient painter first lays down a four-stop gradient stretched across the track.
 */
#include "tavok_widget_slider/slider.h"

#include <platform/geom/shapes.h>
#include <platform/vector/scene.h>

#include <cmath>
#include <cstdio>

namespace tavok_widget_slider {

namespace {

namespace pv = platform::vector;
namespace pg = platform::geom;

// min(hi, max(lo, v)): a NaN v gives lo.
float clamp01(float v) {
  return std::min(1.0f, std::max(0.0f, v));
}

pg::RoundedRect shape(tavok_compositor::PaintRect r, double radius) {
  const pg::Rect box{r.x, r.y, r.x + r.w, r.y + r.h};
  // The radius is taken as an absolute value and capped at half the shorter side.
  return pg::RoundedRect::from_rect(
      box, std::min(std::abs(radius), std::min(box.width(), box.height()) / 2));
}

// White fading from `alpha` at the top to nothing halfway down.
void gloss(pv::Scene& scene, tavok_compositor::PaintRect r, double radius, std::uint8_t alpha) {
  const auto g = pv::Gradient::linear({r.x, r.y}, {r.x, r.y + r.h / 2})
                     .with_stops({{0.0f, Color::rgba8(255, 255, 255, alpha)},
                                  {1.0f, Color::rgba8(255, 255, 255, 0)}});
  scene.fill(pv::Fill::NonZero, pg::Affine::identity(), g, std::nullopt, shape(r, radius));
}

} // namespace

std::string format_value(float v) {
  if (std::isnan(v))
    return "NaN";
  const float a = std::abs(v);
  char buf[64];
  // The thresholds test the unrounded value, so 9.999 prints as +10.00 and 999.96 as 1000.0.
  if (a >= 1000)
    std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(v));
  else if (a >= 10)
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
  else
    std::snprintf(buf, sizeof buf, "%+.2f", static_cast<double>(v));
  return buf;
}

float value_at_x(float x, float width, float min, float max) {
  // A width of 0 is floored at 2^-23: x = 0 gives min, and any positive x makes the ratio huge,
  // which is clamped to 1 and gives max.
  return min + (max - min) * clamp01(x / std::max(width, kEpsilon));
}

float valor_de_gesto(float x_at_press, float total_dx, float width, float min, float max) {
  return value_at_x(x_at_press + total_dx, width, min, max);
}

float step_value(float value, float a, float b, float step, std::int32_t steps) {
  const float moved = value + step * static_cast<float>(steps);
  if (std::isnan(a) && std::isnan(b))
    return moved;
  // fmin and fmax return the other operand when one is NaN, so a single NaN bound is ignored.
  const float lo = std::fmin(a, b);
  const float hi = std::fmax(a, b);
  return std::min(hi, std::max(lo, moved));
}

float fill_fraction(float value, float min, float max) {
  // When max ≤ min the range is floored at ε, so the fraction is 0 up to min and 1 from min + ε
  // up.
  return clamp01((value - min) / std::max(max - min, kEpsilon));
}

void PlainGloss::operator()(pv::Scene& scene, tavok_text::Typesetter&,
                            tavok_compositor::PaintRect r) const {
  // Written as negations so that a NaN size also paints nothing.
  if (!(r.w > 0) || !(r.h > 0))
    return;
  gloss(scene, r, radius, 40);
}

void GradientFill::operator()(pv::Scene& scene, tavok_text::Typesetter&,
                              tavok_compositor::PaintRect r) const {
  if (!(r.w > 0) || !(r.h > 0))
    return;
  // Spread over the whole track, so that the fill shows the part up to t.
  const auto g = pv::Gradient::linear({r.x, r.y}, {r.x + r.w / t, r.y + r.h})
                     .with_stops({{0.0f, colors[0]},
                                  {1.0f / 3.0f, colors[1]},
                                  {2.0f / 3.0f, colors[2]},
                                  {1.0f, colors[3]}});
  scene.fill(pv::Fill::NonZero, pg::Affine::identity(), g, std::nullopt, shape(r, radius));
  gloss(scene, r, radius, 34);
}

} // namespace tavok_widget_slider
