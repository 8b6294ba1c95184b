#pragma once
// The lab's painters: sparklines with their ±σ bands, the sweep's progress fill and the phase
// heat maps. Each draws only from the values it is given, into a node's rectangle.
#include <optional>
#include <span>

#include "platform/geom/color.h"
#include "platform/vector/scene.h"
#include "tavok_compositor/callbacks.h"
#include "velmorin_sim/phase.h"

namespace velmorin_app_tavok {

using platform::geom::Color;
using tavok_compositor::PaintRect;

// A polyline of `values` over [low, high] with a dot at the newest point, and a faint
// reference line at `reference` when it lies in the range.
void paint_sparkline(platform::vector::Scene& scene, PaintRect rect, std::span<const float> values,
                     float low, float high, Color color, std::optional<float> reference);
// The band mean ± deviation and the mean line, over the shorter of the two lists.
void paint_band(platform::vector::Scene& scene, PaintRect rect, std::span<const float> mean,
                std::span<const float> sd, float low, float high, Color color);
// The done part of a progress box, `fraction` of its width.
void paint_progress(platform::vector::Scene& scene, PaintRect rect, float fraction, Color color);
// The normalised mean grid (or the deviation grid), row 0 at the bottom; grids under 2 × 2
// draw nothing.
void paint_phase_heatmap(platform::vector::Scene& scene, PaintRect rect,
                         const velmorin_sim::phase::PhaseMatrix& matrix, bool deviation);
// The signed difference grid, blue below zero, red above.
void paint_phase_diff(platform::vector::Scene& scene, PaintRect rect,
                      const velmorin_sim::phase::PhaseDiff& diff);

// The ramps, each channel quantised to 8 bits.
[[nodiscard]] Color mean_ramp(float t);
[[nodiscard]] Color deviation_ramp(float t);
[[nodiscard]] Color diff_ramp(float d);

} // namespace velmorin_app_tavok
