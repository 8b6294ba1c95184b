/*
 * Paints the lab's plots into a vector scene: sparklines with an optional reference line, a band
 * of mean plus or minus one deviation, a rounded progress bar, and grid heatmaps of a phase sweep.
 * Plot maps values to pixels for the line plots, paint_cells lays out the grid cells, and the
 * ramps turn a value into a colour quantised to 8-bit steps.
 */
#include "velmorin_app_tavok/lab_painters.h"

#include <algorithm>
#include <cmath>

#include "platform/geom/path.h"
#include "platform/geom/shapes.h"

namespace velmorin_app_tavok {

namespace {

using platform::geom::Affine;
using platform::geom::BezPath;
using platform::geom::Point;
using platform::vector::Fill;
using platform::vector::Scene;
using platform::vector::Stroke;

// The plot area of a sparkline or band: 2 px in from every edge.
struct Plot {
  float left, top, w, h, low, span;

  // Each side is inset 2 px; width and height are floored at 1 and the value span at 1e-6, so a
  // zero-size rect or hi equal to lo never divides by zero.
  Plot(PaintRect r, float lo, float hi)
      : left(r.x + 2), top(r.y + 2), w(std::max(r.w - 4, 1.0f)), h(std::max(r.h - 4, 1.0f)),
        low(lo), span(std::max(hi - lo, 1e-6f)) {}
  [[nodiscard]] double y_of(float v) const {
    // Values outside [low, high] are pinned to the edges, with low at the bottom. Example: low 0,
    // high 10, v 2.5 gives fraction 0.25, so y = top + 0.75·h.
    return top + (1.0f - std::clamp((v - low) / span, 0.0f, 1.0f)) * h;
  }
  [[nodiscard]] double x_of(std::size_t i, std::size_t n) const {
    // Spreads n points over the whole width, the first at left and the last at left + w; n must be
    // at least 2, which both callers check first.
    return left + static_cast<float>(i) / static_cast<float>(n - 1) * w;
  }
};

void stroke(Scene& scene, const BezPath& path, double width, Color color) {
  scene.stroke(Stroke::with_width(width), Affine::identity(), color, std::nullopt, path);
}

void fill(Scene& scene, const BezPath& path, Color color) {
  scene.fill(Fill::NonZero, Affine::identity(), color, std::nullopt, path);
}

float channel(float v) {
  // Snaps a component to one of 256 steps: 0.5 becomes round(127.5) = 128, about 0.502.
  const float q = std::clamp(std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f), 0.0f, 255.0f);
  return q / 255.0f;
}

Color quantised(float r, float g, float b) {
  return {channel(r), channel(g), channel(b), 1.0f};
}

// The cells of a grid, row 0 at the bottom, each grown by 0.6 px so that no seams show.
template <class ColorAt>
void paint_cells(Scene& scene, PaintRect r, std::uint32_t nx, std::uint32_t ny, ColorAt color_at) {
  // A grid with fewer than 2 cells on either axis is not drawn.
  if (nx < 2 || ny < 2)
    return;
  // The cells share the rect inset 3 px on each side: a width of 206 with nx 10 gives cells 20 px
  // wide.
  const float cw = std::max(r.w - 6, 1.0f) / static_cast<float>(nx);
  const float ch = std::max(r.h - 6, 1.0f) / static_cast<float>(ny);
  for (std::uint32_t j = 0; j < ny; ++j)
    for (std::uint32_t i = 0; i < nx; ++i) {
      const double x = r.x + 3 + static_cast<float>(i) * cw;
      const double y = r.y + 3 + static_cast<float>(ny - 1 - j) * ch;
      fill(scene, platform::geom::rect_path({x, y, x + cw + 0.6, y + ch + 0.6}), color_at(i, j));
    }
}

} // namespace

Color mean_ramp(float t) {
  // Two linear pieces that meet at t = 0.5 in (0.15, 0.55, 0.58), so the colour has no jump; t = 0
  // gives (0.13, 0.16, 0.35) and t = 1 gives (0.95, 0.80, 0.32). t is not clamped here, but
  // quantised clamps each channel.
  if (t < 0.5f) {
    const float s = 2 * t;
    return quantised(0.13f + 0.02f * s, 0.16f + 0.39f * s, 0.35f + 0.23f * s);
  }
  const float s = 2 * t - 1;
  return quantised(0.15f + 0.80f * s, 0.55f + 0.25f * s, 0.58f - 0.26f * s);
}

Color deviation_ramp(float t) {
  // Same two-piece shape: (0.06, 0.05, 0.10) at 0, (0.45, 0.10, 0.50) at 0.5 and (0.98, 0.35,
  // 0.85) at 1.
  if (t < 0.5f) {
    const float s = 2 * t;
    return quantised(0.06f + 0.39f * s, 0.05f + 0.05f * s, 0.10f + 0.40f * s);
  }
  const float s = 2 * t - 1;
  return quantised(0.45f + 0.53f * s, 0.10f + 0.25f * s, 0.50f + 0.35f * s);
}

Color diff_ramp(float d) {
  // Signed: 0 gives grey (0.35, 0.35, 0.40), -1 gives (0.22, 0.45, 0.85) with blue strongest, and
  // +1 gives (0.90, 0.30, 0.28) with red strongest.
  if (d < 0) {
    const float m = -d;
    return quantised(0.35f - 0.13f * m, 0.35f + 0.10f * m, 0.40f + 0.45f * m);
  }
  return quantised(0.35f + 0.55f * d, 0.35f - 0.05f * d, 0.40f - 0.12f * d);
}

void paint_sparkline(Scene& scene, PaintRect rect, std::span<const float> values, float low,
                     float high, Color color, std::optional<float> reference) {
  const Plot plot(rect, low, high);
  // 1. The reference line.
  if (reference && low <= *reference && *reference <= high) {
    BezPath line;
    const double y = plot.y_of(*reference);
    line.move_to({plot.left, y});
    line.line_to({plot.left + plot.w, y});
    stroke(scene, line, 1.0, Color::rgba8(130, 130, 140, 90));
  }
  // 2. The series and its newest point.
  const std::size_t n = values.size();
  if (n < 2)
    return;
  BezPath line;
  for (std::size_t i = 0; i < n; ++i) {
    const Point p{plot.x_of(i, n), plot.y_of(values[i])};
    i == 0 ? line.move_to(p) : line.line_to(p);
  }
  stroke(scene, line, 1.5, color);
  fill(scene, platform::geom::circle_path({{plot.x_of(n - 1, n), plot.y_of(values[n - 1])}, 2.2}),
       color);
}

void paint_band(Scene& scene, PaintRect rect, std::span<const float> mean,
                std::span<const float> sd, float low, float high, Color color) {
  const std::size_t n = std::min(mean.size(), sd.size());
  if (n < 2)
    return;
  const Plot plot(rect, low, high);
  BezPath band;
  for (std::size_t i = 0; i < n; ++i) {
    const Point p{plot.x_of(i, n), plot.y_of(mean[i] + sd[i])};
    i == 0 ? band.move_to(p) : band.line_to(p);
  }
  // Walks back from n-1 to 0 along mean - sd, so the outline goes out along the upper edge and
  // returns along the lower one, closing into a single polygon.
  for (std::size_t i = n; i-- > 0;)
    band.line_to({plot.x_of(i, n), plot.y_of(mean[i] - sd[i])});
  band.close_path();
  fill(scene, band, {color.r, color.g, color.b, 0.2f});
  BezPath line;
  for (std::size_t i = 0; i < n; ++i) {
    const Point p{plot.x_of(i, n), plot.y_of(mean[i])};
    i == 0 ? line.move_to(p) : line.line_to(p);
  }
  stroke(scene, line, 1.0, {color.r, color.g, color.b, 0.55f});
}

void paint_progress(Scene& scene, PaintRect rect, float fraction, Color color) {
  const float a = std::max(rect.w * fraction, 0.0f);
  // Written as !(a > 0.5) so that a NaN fraction draws nothing, just as a bar under half a pixel
  // does.
  if (!(a > 0.5f))
    return;
  // The corner radius is at most 4 and at most half the bar's shorter side, so a thin or short bar
  // still gives a valid rounded rect.
  const double radius = std::min(4.0, std::min<double>(a, rect.h) / 2);
  const auto rounded = platform::geom::rounded_rect_path(platform::geom::RoundedRect::from_rect(
      {rect.x, rect.y, static_cast<double>(rect.x) + a, static_cast<double>(rect.y) + rect.h},
      radius));
  BezPath flat;
  platform::geom::flatten(rounded, platform::geom::kFlattenTolerance,
                          [&](const platform::geom::PathEl& el) { flat.push(el); });
  fill(scene, flat, color);
}

void paint_phase_heatmap(Scene& scene, PaintRect rect,
                         const velmorin_sim::phase::PhaseMatrix& matrix, bool deviation) {
  paint_cells(scene, rect, matrix.x_steps, matrix.y_steps, [&](std::size_t i, std::size_t j) {
    const float v = deviation ? matrix.norm_std_at(i, j) : matrix.norm_at(i, j);
    const float t = std::clamp(v, 0.0f, 1.0f);
    return deviation ? deviation_ramp(t) : mean_ramp(t);
  });
}

void paint_phase_diff(Scene& scene, PaintRect rect, const velmorin_sim::phase::PhaseDiff& diff) {
  paint_cells(scene, rect, diff.x_steps, diff.y_steps, [&](std::size_t i, std::size_t j) {
    return diff_ramp(std::clamp(diff.norm_signed_at(i, j), -1.0f, 1.0f));
  });
}

} // namespace velmorin_app_tavok
