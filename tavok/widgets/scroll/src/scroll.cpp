/*
 * Implements the scroll arithmetic as stateless float functions, each clamping its inputs so that
 * out-of-range offsets, rates and decays still give bounded results, plus the atomic cell behind
 * the shared visible size.
 */
#include "tavok_widget_scroll/scroll.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace tavok_widget_scroll {

namespace {

// min(hi, max(lo, v)): a NaN v gives lo, never a NaN.
float clampf(float v, float lo, float hi) {
  return std::min(hi, std::max(lo, v));
}

} // namespace

float clamp_offset(float offset, float content, float viewport) {
  const float max_scroll = std::max(content - viewport, 0.0f);
  return std::min(max_scroll, std::max(offset, 0.0f));
}

std::pair<float, float> fling_step(float velocity, float dt, float decay) {
  // Decay is held to [1e-6, 1], and f = d^dt is the share of velocity left. The distance is the
  // integral of v·d^s over the step, v·(f − 1)/ln d; at d = 1 the log is 0, so v·dt is used
  // instead. Example: v 1000, dt 0.5, d 0.25 gives f 0.5 and a distance of 500/ln 4 ≈ 360.67.
  const float d = clampf(decay, 0.000001f, 1.0f);
  const float f = std::pow(d, std::max(dt, 0.0f));
  const float distance =
      std::abs(d - 1.0f) < 0.000001f ? velocity * dt : velocity * (f - 1.0f) / std::log(d);
  return {velocity * f, distance};
}

float approach(float current, float target, float rate) {
  const float r = clampf(rate, 0.0f, 1.0f);
  const float next = current + (target - current) * r;
  // The result snaps to the target within half a pixel even with rate 0, so 99.8 heading for 100
  // lands on 100.
  return std::abs(target - next) < 0.5f ? target : next;
}

ThumbGeometry thumb_geometry(float offset, float content, float viewport) {
  const float max_scroll = std::max(content - viewport, 0.0f);
  // With nothing to scroll, the thumb is as long as the viewport and fixed at 0.
  if (content <= 0 || max_scroll <= 0)
    return {viewport, 0, 0};
  const float min_len = std::min(viewport, 28.0f);
  const float fraction = clampf(offset / max_scroll, 0.0f, 1.0f);
  const float ratio = clampf(viewport / content, 0.0f, 1.0f);
  // Example: offset 300, content 1000 and viewport 400 give fraction 0.5, length 160, free 240,
  // position 120 and scale 600/240 = 2.5.
  const float length = clampf(ratio * viewport, min_len, viewport);
  const float free = std::max(viewport - length, 0.0f);
  return {length, fraction * free, free > 0 ? max_scroll / free : 0.0f};
}

float thumb_autohide_alpha(float t) {
  if (t <= 1.2f)
    return 1.0f;
  return clampf(1.0f - (t - 1.2f) / 0.4f, 0.0f, 1.0f);
}

float collapsed_height(float offset, float expanded, float minimum) {
  return clampf(expanded - std::max(offset, 0.0f), minimum, expanded);
}

float collapse_fraction(float offset, float expanded, float minimum) {
  const float range = std::max(expanded - minimum, 0.0f);
  if (range <= 0)
    return 1.0f;
  return std::min(1.0f, std::max(offset, 0.0f) / range);
}

float pull_progress(float pull, float threshold) {
  if (threshold <= 0)
    return 0.0f;
  return clampf(pull / threshold, 0.0f, 1.0f);
}

float AltoVisible::px() const {
  return std::bit_cast<float>(m_cell->load());
}

void AltoVisible::escribir(float height) const {
  // The float's bits are stored whole; NaN fails the test and stores 0, just as a negative height
  // does.
  m_cell->store(std::bit_cast<std::uint32_t>(height > 0 ? height : 0.0f));
}

} // namespace tavok_widget_scroll
