// Animated frames: a memoised background with the animated emblem drawn over a copy.

#include "orlith/anim/backgrounds.h"
#include "orlith/anim/emblem.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>

namespace orlith::anim {
namespace {

// ⌊t / 2.5⌋, with NaN as 0 and values beyond the range saturated.
std::int64_t bucket_of(float t) {
  // Computed in double. For example, t = 7.4 gives ⌊2.96⌋ = 2, the bucket that starts at 5 s, so
  // every frame in that bucket shares one memoised background.
  const double b = std::floor(static_cast<double>(t) / 2.5);
  if (std::isnan(b))
    return 0;
  // 2^63 itself is outside the int64 range, hence >=; −2^63 is representable, hence the strict <
  // below.
  if (b >= 0x1p63)
    return std::numeric_limits<std::int64_t>::max();
  if (b < -0x1p63)
    return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(b);
}

// The emblem's slow hue wander over a frame's own time.
float frame_rotation(float t) {
  constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
  // Three sines with periods of 1091, 1699 and 2609 s and phases 0, 2 and 4. Their amplitudes add
  // up to about 35.7°, which bounds the turn.
  return 17.865818f * std::sin(kTwoPi * t / 1091.0f) +
         10.917999f * std::sin(kTwoPi * t / 1699.0f + 2.0f) +
         6.947818f * std::sin(kTwoPi * t / 2609.0f + 4.0f);
}

double fract(double x) {
  return x - std::floor(x);
}

} // namespace

Image animated_frame(float t, std::uint32_t width, std::uint32_t height) {
  return animated_frame_recortado(t, width, height, 1, 1);
}

Image animated_frame_recortado(float t, std::uint32_t width, std::uint32_t height, float crop_x,
                                float crop_y) {
  Image frame = fondo_base(width, height);
  dibujar_vintrel(frame, width, height, t, crop_x, crop_y, 0);
  return frame;
}

Image animated_frame2(float t, std::uint32_t width, std::uint32_t height, std::uint64_t seed) {
  return animated_frame2_recortado(t, width, height, seed, 1, 1);
}

Image animated_frame2_recortado(float t, std::uint32_t width, std::uint32_t height,
                                 std::uint64_t seed, float crop_x, float crop_y) {
  // The turn here follows the frame's own time, while hue_drift_at follows wall-clock seconds.
  return animated_frame2_girado(t, width, height, seed, crop_x, crop_y, frame_rotation(t));
}

Image animated_frame2_girado(float t, std::uint32_t width, std::uint32_t height,
                              std::uint64_t seed, float crop_x, float crop_y, float giro) {
  // lookup returns the image by value, so drawing the emblem leaves the memoised background
  // untouched.
  Image frame = fondo_gradientes_memo(width, height, seed, bucket_of(t));
  dibujar_vintrel(frame, width, height, t, crop_x, crop_y, giro);
  return frame;
}

float hue_drift_at(double seconds) {
  constexpr double kTwoPi = 2.0 * std::numbers::pi;
  // Negative seconds and NaN both fail the test and count as 0.
  const double t = seconds > 0 ? seconds : 0.0;
  // Each ratio is reduced with fract in double before it is scaled by 2π, so large epoch seconds
  // keep their phase precision. The coefficients agree with frame_rotation's to float precision.
  return static_cast<float>(17.865819812991607 * std::sin(kTwoPi * fract(t / 1091.0)) +
                            10.918000996828203 * std::sin(kTwoPi * fract(t / 1699.0) + 2.0) +
                            6.9478188161634025 * std::sin(kTwoPi * fract(t / 2609.0) + 4.0));
}

float deriva_matiz_ahora() {
  // Seconds since the epoch as a double, fraction included.
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return hue_drift_at(std::chrono::duration<double>(since).count());
}

} // namespace orlith::anim
