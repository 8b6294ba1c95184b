// The emblem's colours and its still images: the antialiased emblem and the suite logo.

#include "orlith/anim/emblem.h"

#include "pixels.h"

#include <orlith_geom/outline.h>

#include <cmath>
#include <numbers>

namespace orlith::anim {
namespace {

using detail::at_least_one;

// Sample offsets inside a pixel: the centres of a 3 × 3 grid of equal cells, so each of the nine
// samples is worth one ninth of coverage.
constexpr float kSubpixel[3] = {1.0f / 6.0f, 0.5f, 5.0f / 6.0f};

// A point of the emblem proper: outside the opening and inside the stepped cross.
bool in_emblem(float x, float y) {
  // Squared distance is compared with kOpeningRadius2, so no square root is taken; a point exactly
  // on the opening's circle counts as outside the emblem.
  return x * x + y * y > orlith_geom::kOpeningRadius2 && orlith_geom::dentro(x, y);
}

// Signed distance from a rounded box centred at the origin.
float rounded_box(float x, float y, float half, float radius) {
  const float qx = std::fabs(x) - (half - radius);
  const float qy = std::fabs(y) - (half - radius);
  const float outside = std::hypot(std::fmax(qx, 0.0f), std::fmax(qy, 0.0f));
  // Outside the inner square this is the corner distance less the radius; inside, it is the larger
  // (negative) axis gap less the radius. A negative result means inside the rounded box.
  return outside + std::fmin(std::fmax(qx, qy), 0.0f) - radius;
}

} // namespace

RgbF color_conico(float x, float y) {
  return color_conico_girado(x, y, 0.0f);
}

RgbF color_conico_girado(float x, float y, float giro) {
  // 1. Clockwise from straight up.
  const float phi = std::atan2(x, -y) * 180.0f / std::numbers::pi_v<float>;
  // fmod keeps the sign, hence the wrap below. At the top arm (0, −2) phi is 0, so the hue is 23 +
  // giro; at the right arm phi is 90, so with giro 0 the hue is −67, wrapped to 293.
  float hue = std::fmod(23.0f + giro - phi, 360.0f);
  if (hue < 0)
    hue += 360.0f;
  // 2. The brand's value and saturation.
  const RgbF base = brand_tone(hue);
  // 3. Whitened near the opening, almost the pure hue at the tips.
  const float rho = std::hypot(x, y);
  // a runs from 0 at the opening radius to 1 at the tips (0.726 + 1.774 = 2.5), so the whitening
  // falls from 0.82 to 0.82 × e^(−10/3) ≈ 0.029.
  const float a = std::clamp((rho - 0.726f) / 1.774f, 0.0f, 1.0f);
  const float w = 0.82f * std::exp(-a / 0.3f);
  return {base.r + w * (255.0f - base.r), base.g + w * (255.0f - base.g),
          base.b + w * (255.0f - base.b)};
}

std::vector<std::uint8_t> vintrel_color(std::uint32_t width, std::uint32_t height,
                                        std::optional<Rgb8> background) {
  const std::uint32_t w = at_least_one(width), h = at_least_one(height);
  std::vector<std::uint8_t> out(std::size_t{w} * h * 4, 0);
  // Pixels per emblem unit, so the tips at ±2.5 reach 86.7 % of the half shorter side. For a 200 ×
  // 100 image, s = 100 × 0.5 × 0.867 / 2.5 = 17.34.
  const float s = static_cast<float>(std::min(w, h)) * 0.5f * 0.867f / 2.5f;
  const float cx = w / 2.0f, cy = h / 2.0f;
  for (std::uint32_t py = 0; py < h; ++py) {
    for (std::uint32_t px = 0; px < w; ++px) {
      RgbF sum;
      int count = 0;
      for (float oy : kSubpixel) {
        for (float ox : kSubpixel) {
          const float x = (px + ox - cx) / s, y = (py + oy - cy) / s;
          if (!in_emblem(x, y))
            continue;
          const RgbF c = color_conico(x, y);
          sum.r += c.r, sum.g += c.g, sum.b += c.b;
          ++count;
        }
      }
      const std::size_t i = (std::size_t{py} * w + px) * 4;
      // No sample hit the emblem: the pixel gets the background colour when one is given, else it
      // stays zeroed and fully transparent.
      if (count == 0) {
        if (background)
          detail::put(out, i, {float(background->r), float(background->g), float(background->b)});
        continue;
      }
      const RgbF mean{sum.r / count, sum.g / count, sum.b / count};
      // With 6 of 9 samples inside, cover is 0.667. Over a background it blends and the pixel
      // stays opaque; without one it becomes alpha, and the colour stays the unweighted mean.
      const float cover = count / 9.0f;
      if (background) {
        auto mix = [&](float bg, float fg) { return (1.0f - cover) * bg + cover * fg; };
        detail::put(
            out, i,
            {mix(background->r, mean.r), mix(background->g, mean.g), mix(background->b, mean.b)});
      } else {
        detail::put(out, i, mean, detail::channel(cover * 255.0f));
      }
    }
  }
  return out;
}

std::vector<std::uint8_t> logo_suite(std::uint32_t size) {
  const std::uint32_t n = at_least_one(size);
  const float side = static_cast<float>(n);
  std::vector<std::uint8_t> out(std::size_t{n} * n * 4, 0);
  // The rounded square fills the image with corner radius 20.3 % of the side. The emblem sits a
  // little above the middle, its tips at 78 % of the half side.
  const float half = side / 2.0f, radius = 0.203f * side;
  const float ex = side / 2.0f, ey = 0.484f * side; // emblem centre
  const float scale = (side / 2.0f) * 0.78f / 2.5f;
  for (std::uint32_t py = 0; py < n; ++py) {
    for (std::uint32_t px = 0; px < n; ++px) {
      RgbF sum;
      int count = 0;
      for (float oy : kSubpixel) {
        for (float ox : kSubpixel) {
          const float sx = px + ox, sy = py + oy;
          // Samples outside the rounded square are dropped, so the pixels along the corners get
          // partial or zero alpha.
          if (rounded_box(sx - half, sy - half, half, radius) > 0.0f)
            continue;
          const float x = (sx - ex) / scale, y = (sy - ey) / scale;
          RgbF c;
          if (in_emblem(x, y)) {
            c = color_conico(x, y);
          } else {
            // Navy, darkening outward from a point above the centre.
            const float d =
                std::min(1.0f, std::hypot(sx - half, sy - 0.42f * side) / (0.75f * side));
            // d reaches 1 at three quarters of the side from the glow point, so the navy runs from
            // (27, 32, 48) down to (14, 16, 22).
            c = {27 - 13 * d, 32 - 16 * d, 48 - 26 * d};
          }
          sum.r += c.r, sum.g += c.g, sum.b += c.b;
          ++count;
        }
      }
      // Every sample lay outside the rounded square, so the zeroed pixel stays transparent.
      if (count == 0)
        continue;
      // The colour is the mean of the samples inside the square, emblem and navy alike; the alpha
      // is the share of samples inside the square.
      detail::put(out, (std::size_t{py} * n + px) * 4,
                  {sum.r / count, sum.g / count, sum.b / count},
                  detail::channel(count / 9.0f * 255.0f));
    }
  }
  return out;
}

} // namespace orlith::anim
