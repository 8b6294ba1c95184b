// The animated emblem: pulsing axis lines, arrowheads where the pulses arrive, and the
// breathing cross with its ring and halo, drawn over whatever the buffer holds.

#include "orlith/anim/emblem.h"

#include "pixels.h"

#include <orlith_geom/outline.h>

#include <cmath>
#include <numbers>

namespace orlith::anim {
namespace {

using detail::add_blue;
using detail::fract;

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// A periodic Gaussian pulse: distance to the nearest integer, in units of `width`.
float pulse(float u, float width) {
  // u - round(u) lies in [-0.5, 0.5], so the peak of 1 repeats at every integer u; e.g. u = 1.05
  // with width 0.1 gives d = 0.5 and exp(-0.25) ≈ 0.78.
  const float d = (u - std::round(u)) / width;
  return std::exp(-d * d);
}

// The part of the buffer that holds whole rows of this width.
std::uint32_t usable_rows(std::span<const std::uint8_t> px, std::uint32_t w, std::uint32_t h) {
  // Integer division drops a partial trailing row, and a buffer shorter than h rows limits the
  // count; e.g. w = 400 with 400 × 10 × 4 bytes gives 10 rows, an empty buffer 0. w divides here,
  // so it must not be zero.
  return static_cast<std::uint32_t>(std::min<std::size_t>(h, px.size() / (std::size_t{w} * 4)));
}

// h is the number of usable rows, not the requested height; every at() below is guarded by
// contains(), since at() does no bounds check of its own.
struct Image {
  std::span<std::uint8_t> px;
  std::uint32_t w = 0, h = 0;

  [[nodiscard]] bool contains(long x, long y) const {
    return x >= 0 && y >= 0 && x < static_cast<long>(w) && y < static_cast<long>(h);
  }
  [[nodiscard]] std::size_t at(long x, long y) const {
    return (static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)) * 4;
  }
};

// Draws a line three pixels thick through the centre row and another through the centre column,
// each reaching lx or ly from the centre. d is the distance from the centre in units of the
// half-length, so pulses at f and g travel outward from 0 to 1.
void axis_lines(const Image& img, float cx, float cy, float lx, float ly, float f, float g) {
  auto intensity = [&](float d) {
    // Two pulses are summed, capped at 1, then mapped to 0.07 at rest and at most 0.52 where a
    // pulse sits.
    return std::min(pulse(d - f, 0.1f) + pulse(d - g, 0.1f), 1.0f) * 0.45f + 0.07f;
  };
  const long row = static_cast<long>(std::floor(cy));
  const long col = static_cast<long>(std::floor(cx));
  for (std::uint32_t x = 0; x < img.w; ++x) {
    const float d = std::fabs(x - cx) / lx;
    // The negated test also skips a NaN distance.
    if (!(d <= 1.0f))
      continue;
    const float k = intensity(d);
    // contains() clips the three rows at the image edges and beyond a short buffer.
    for (long y = row - 1; y <= row + 1; ++y)
      if (img.contains(x, y))
        add_blue(img.px, img.at(x, y), k);
  }
  for (std::uint32_t y = 0; y < img.h; ++y) {
    const float d = std::fabs(y - cy) / ly;
    if (!(d <= 1.0f))
      continue;
    const float k = intensity(d);
    for (long x = col - 1; x <= col + 1; ++x)
      if (img.contains(x, y))
        add_blue(img.px, img.at(x, y), k);
  }
}

// s is pixels per outline unit, so the emblem reaches 2.5 units; e.g. 400 × 400 gives s = 17.6 and
// reach = 46. Pixels within the opening radius keep the buffer except for a rim eps wide; pixels
// inside the outline take the conic colour, or the ring colour near its edge; pixels outside get a
// blue halo.
void emblem(const Image& img, float cx, float cy, float breath, float giro) {
  const float s = static_cast<float>(std::min(img.w, img.h)) * 0.11f / 2.5f;
  // The edge band is at least 2.6 pixels wide and never thinner than 0.04 units.
  const float eps = std::max(2.6f / s, 0.04f);
  // breath runs from 0.9 to 1.0, so shade runs from 0.876 to 0.9 and ring is brand blue dimmed by
  // that factor.
  const float shade = 0.24f * breath + 0.66f;
  const RgbF ring{std::min(kBrandBlue.r * shade, 255.0f), std::min(kBrandBlue.g * shade, 255.0f),
                  std::min(kBrandBlue.b * shade, 255.0f)};
  const long reach = static_cast<long>(std::ceil(2.5f * s)) + 2;
  const long x_mid = static_cast<long>(cx), y_mid = static_cast<long>(cy);
  for (long py = y_mid - reach; py <= y_mid + reach; ++py) {
    for (long px = x_mid - reach; px <= x_mid + reach; ++px) {
      if (!img.contains(px, py))
        continue;
      // Pixel rows grow downward, so the top arm has negative y.
      const float x = (px - cx) / s, y = (py - cy) / s;
      const float rho = std::hypot(x, y);
      const std::size_t i = img.at(px, py);
      if (rho <= orlith_geom::kOpeningRadius) {
        if (rho >= orlith_geom::kOpeningRadius - eps)
          detail::put(img.px, i, ring);
      } else if (orlith_geom::dentro(x, y)) {
        // A pixel whose four neighbours eps away are not all inside lies on the outline's border
        // band and takes the ring colour.
        const bool interior = orlith_geom::dentro(x + eps, y) && orlith_geom::dentro(x - eps, y) &&
                              orlith_geom::dentro(x, y + eps) && orlith_geom::dentro(x, y - eps);
        if (interior) {
          const RgbF c = color_conico_girado(x, y, giro);
          detail::put(img.px, i, {c.r * breath, c.g * breath, c.b * breath});
        } else {
          detail::put(img.px, i, ring);
        }
      } else {
        // r1 rises from 0 to 1 as rho goes from 2.4 to 2.6 and r2 as it goes from 2.5 to 3.4, so
        // the glow rises just outside the cross, then fades, scaled by 0.2.
        const float r1 = std::clamp((rho - 2.4f) / 0.2f, 0.0f, 1.0f);
        const float r2 = std::clamp((rho - 2.5f) / 0.9f, 0.0f, 1.0f);
        const float glow = detail::smoothstep(r1) * (1.0f - detail::smoothstep(r2)) * 0.2f;
        if (glow > 0.001f)
          add_blue(img.px, i, glow);
      }
    }
  }
}

} // namespace

// The triangle's tip lies 1.7 × size along (dx, dy) from the anchor, and its base corners lie size
// to either side of it; e.g. (360, 200) pointing right with size 8 gives (373.6, 200), (360, 192)
// and (360, 208).
void draw_arrow(std::span<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height, float ax,
                float ay, float dx, float dy, float size, float intensity) {
  const std::uint32_t w = detail::at_least_one(width);
  const Image img{pixels, w, usable_rows(pixels, w, detail::at_least_one(height))};
  const float tx[3] = {ax + 1.7f * size * dx, ax + size * dy, ax - size * dy};
  const float ty[3] = {ay + 1.7f * size * dy, ay - size * dx, ay + size * dx};
  const float x0 = std::floor(std::min({tx[0], tx[1], tx[2]}));
  const float x1 = std::ceil(std::max({tx[0], tx[1], tx[2]}));
  const float y0 = std::floor(std::min({ty[0], ty[1], ty[2]}));
  const float y1 = std::ceil(std::max({ty[0], ty[1], ty[2]}));
  // NaN corners, or a triangle wholly off the image.
  if (!(x0 <= x1 && y0 <= y1) || x1 < 0 || y1 < 0 || x0 > img.w - 1.0f || y0 > img.h - 1.0f)
    return;
  // Past the early return the box overlaps the image, so clamping before the cast keeps huge
  // corners such as size 1e30 in range. With no usable rows yb is -1 and no row is visited.
  const long xa = static_cast<long>(std::max(x0, 0.0f));
  const long xb = static_cast<long>(std::min(x1, static_cast<float>(img.w) - 1));
  const long ya = static_cast<long>(std::max(y0, 0.0f));
  const long yb = static_cast<long>(std::min(y1, static_cast<float>(img.h) - 1));
  for (long y = ya; y <= yb; ++y) {
    for (long x = xa; x <= xb; ++x) {
      bool inside = false;
      // Even–odd crossing test: each edge spanning row y that crosses to the right of x flips
      // inside. The first condition fails for a horizontal edge, so the division never sees equal
      // ty values.
      for (int i = 0, j = 2; i < 3; j = i++) {
        if ((y < ty[j]) != (y < ty[i]) &&
            x < (y - ty[i]) * (tx[j] - tx[i]) / (ty[j] - ty[i]) + tx[i])
          inside = !inside;
      }
      if (inside)
        add_blue(img.px, img.at(x, y), intensity);
    }
  }
}

// Lines, then arrowheads, then the emblem, so the emblem covers the lines where they meet at the
// centre.
void dibujar_vintrel(std::span<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                     float t, float crop_x, float crop_y, float giro) {
  const std::uint32_t w = detail::at_least_one(width);
  const std::uint32_t h = detail::at_least_one(height);
  const Image img{pixels, w, usable_rows(pixels, w, h)};

  // 1. Two pulses half a period apart, 12 s per crossing; breathing every 24 s.
  const float p = fract(t / 24.0f);
  // f runs 0 to 1 twice per 24 s period, and g trails it by half a crossing.
  const float f = fract(2.0f * p);
  const float g = fract(f + 0.5f);
  // Ranges from 0.9 at p = 0 to 1.0 at p = 0.5; e.g. t = 12 gives cos(π) = -1 and breath 1.0.
  const float breath = (0.5f - 0.5f * std::cos(kTwoPi * p)) * 0.1f + 0.9f;

  // 2. Axis lines, measured against the full image even where the buffer is short.
  const float cx = w / 2.0f, cy = h / 2.0f;
  // With crop 1 on a 400-pixel width, lx = 160, so the line ends at x = 40 and 360; the clamp
  // keeps at least 5 % of that length.
  const float lx = 0.8f * cx * std::clamp(crop_x, 0.05f, 1.0f);
  const float ly = 0.8f * cy * std::clamp(crop_y, 0.05f, 1.0f);
  axis_lines(img, cx, cy, lx, ly, f, g);

  // 3. Arrowheads light up as a pulse reaches an end.
  const float size = std::max(0.035f * std::min(lx, ly), 8.0f);
  // pulse(1 - f) peaks as f wraps from 1 back to 0, when a pulse reaches the ends, lifting the
  // arrows from 0.22 to at most 0.67.
  const float glow =
      std::min(pulse(1.0f - f, 0.14f) + pulse(1.0f - g, 0.14f), 1.0f) * 0.45f + 0.22f;
  // The usable row count is passed as the height, so draw_arrow clips to the same rows as the
  // rest.
  draw_arrow(pixels, w, img.h, cx + lx, cy, 1, 0, size, glow);
  draw_arrow(pixels, w, img.h, cx - lx, cy, -1, 0, size, glow);
  draw_arrow(pixels, w, img.h, cx, cy + ly, 0, 1, size, glow);
  draw_arrow(pixels, w, img.h, cx, cy - ly, 0, -1, size, glow);

  // 4. The emblem.
  emblem(img, cx, cy, breath, giro);
}

} // namespace orlith::anim
