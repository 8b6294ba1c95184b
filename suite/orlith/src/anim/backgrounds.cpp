// The two backgrounds: a static glow with a tinted vignette, and a field of travelling
// plane waves mapped through a cyclic palette.

#include "orlith/anim/backgrounds.h"

#include "pixels.h"
#include "platform/random/splitmix64.h"

#include <array>
#include <cmath>
#include <numbers>

namespace orlith::anim {
namespace {

using detail::at_least_one;
using detail::channel;

// Uniform in [0, 1) from the top 24 bits of the stream's next word.
double unit(platform::random::SplitMix64& stream) {
  return static_cast<double>(stream.next() >> 40) * 0x1p-24;
}

struct Wave {
  double theta = 0;     // direction, radians
  double frequency = 0; // cycles across the image height, × 2π
  double speed = 0;     // radians per second
  double phase = 0;     // at t = 0
  double amplitude = 0;
};

constexpr std::array<std::array<float, 3>, 12> kPalette{{
    {58, 74, 96},
    {64, 88, 92},
    {76, 94, 82},
    {96, 98, 76},
    {110, 94, 72},
    {112, 82, 76},
    {104, 74, 88},
    {88, 72, 100},
    {70, 74, 104},
    {60, 82, 104},
    {56, 86, 90},
    {58, 78, 88},
}};

} // namespace

Image fondo_estatico(std::uint32_t width, std::uint32_t height) {
  const std::uint32_t w = at_least_one(width), h = at_least_one(height);
  Image out(std::size_t{w} * h * 4);
  const float hw = w / 2.0f, hh = h / 2.0f;
  const float reach = std::max(std::sqrt(hw * hw + hh * hh), 1.0f);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const float dx = x - hw, dy = y - hh;
      const float u = std::sqrt(dx * dx + dy * dy) / reach;
      const float glow = std::pow(std::clamp(1.0f - u, 0.0f, 1.0f), 1.6f) * 0.1f;
      const float vignette =
          detail::smoothstep(std::clamp((u - 0.15f) / 0.85f, 0.0f, 1.0f)) * 0.07f;
      // Quadrant tint (r, g, b); a zero coordinate counts as right or bottom.
      std::array<float, 3> tint;
      if (dy < 0)
        tint = dx < 0 ? std::array<float, 3>{0xb9, 0xc9, 0xe8}
                      : std::array<float, 3>{0xe8, 0xc9, 0x7a};
      else
        tint = dx < 0 ? std::array<float, 3>{0x8f, 0xb5, 0x8c}
                      : std::array<float, 3>{0xe8, 0x9b, 0x6e};
      const std::size_t i = (std::size_t{y} * w + x) * 4;
      out[i + 0] = channel(22 + 220 * glow + vignette * tint[2]);
      out[i + 1] = channel(16 + 140 * glow + vignette * tint[1]);
      out[i + 2] = channel(14 + 110 * glow + vignette * tint[0]);
      out[i + 3] = 255;
    }
  }
  return out;
}

Image fondo_gradientes(float t, std::uint32_t width, std::uint32_t height, std::uint64_t seed) {
  const std::uint32_t w = at_least_one(width), h = at_least_one(height);
  constexpr double kTwoPi = 2.0 * std::numbers::pi;

  // 1-2. Five waves from the seed's stream.
  platform::random::SplitMix64 rng{seed ^ 0x5eed1234abcd0001ULL};
  std::array<Wave, 5> waves;
  double total_amplitude = 0;
  for (Wave& wave : waves) {
    wave.theta = kTwoPi * unit(rng);
    wave.frequency = 1.7 + 3.1 * unit(rng);
    wave.speed = 0.0016 + 0.0047 * unit(rng);
    wave.phase = kTwoPi * unit(rng);
    wave.amplitude = 0.6 + 0.4 * unit(rng);
    total_amplitude += wave.amplitude;
  }

  // 3. sin(a + b) = sin a cos b + cos a sin b, with a per column and b per row.
  std::vector<float> sin_a(std::size_t{5} * w), cos_a(std::size_t{5} * w);
  std::vector<float> sin_b(std::size_t{5} * h), cos_b(std::size_t{5} * h);
  for (std::size_t j = 0; j < waves.size(); ++j) {
    const Wave& wave = waves[j];
    const double phase = wave.speed * t + wave.phase;
    for (std::uint32_t x = 0; x < w; ++x) {
      const double a = (double(x) / h) * wave.frequency * std::cos(wave.theta) + phase;
      sin_a[j * w + x] = static_cast<float>(wave.amplitude * std::sin(a));
      cos_a[j * w + x] = static_cast<float>(wave.amplitude * std::cos(a));
    }
    for (std::uint32_t y = 0; y < h; ++y) {
      const double b = (double(y) / h) * wave.frequency * std::sin(wave.theta);
      sin_b[j * h + y] = static_cast<float>(std::sin(b));
      cos_b[j * h + y] = static_cast<float>(std::cos(b));
    }
  }

  Image out(std::size_t{w} * h * 4);
  const float norm = static_cast<float>(0.5 / total_amplitude);
  for (std::uint32_t y = 0; y < h; ++y) {
    const float fy = static_cast<float>(y) / h - 0.5f;
    for (std::uint32_t x = 0; x < w; ++x) {
      float field = 0;
      for (std::size_t j = 0; j < waves.size(); ++j)
        field += sin_a[j * w + x] * cos_b[j * h + y] + cos_a[j * w + x] * sin_b[j * h + y];
      const float v = std::clamp(field * norm + 0.5f, 0.0f, 0.999999f);

      // 4. The cyclic palette.
      const float q = 12.0f * v;
      const auto i = static_cast<std::size_t>(q);
      const float fr = q - static_cast<float>(i);
      const auto& c0 = kPalette[i];
      const auto& c1 = kPalette[(i + 1) % 12];

      // 5. Darkest at the centre (0.341), brightest at the corners (0.55).
      const float fx = static_cast<float>(x) / w - 0.5f;
      const float k = ((fx * fx + fy * fy) * 0.76f + 0.62f) * 0.55f;
      const std::size_t o = (std::size_t{y} * w + x) * 4;
      out[o + 0] = channel((c0[2] + (c1[2] - c0[2]) * fr) * k);
      out[o + 1] = channel((c0[1] + (c1[1] - c0[1]) * fr) * k);
      out[o + 2] = channel((c0[0] + (c1[0] - c0[0]) * fr) * k);
      out[o + 3] = 255;
    }
  }
  return out;
}

} // namespace orlith::anim
