#pragma once
// A labelled horizontal slider row for one numeric value. The slider holds no value: the
// caller passes the value and its range at every build, and each move of a drag on the track
// reports the total change since the press, in value units, through the caller's
// `on_change`, together with whether that move starts the drag (the caller then takes the
// value it has as the drag's start, adds the total to it and clamps).

#include <platform/geom/color.h>
#include <tavok_compositor/codes.h>
#include <tavok_compositor/view.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavok_widget_slider {

using platform::geom::Color;

struct SliderPalette {
  Color track_color = Color::rgba8(36, 42, 56);
  Color fill_color = Color::rgba8(110, 140, 220);
  Color hover_color = Color::rgba8(54, 64, 86);
  Color label_color = Color::rgba8(140, 152, 170);
  Color value_color = Color::rgba8(214, 222, 232);
  double radius = 5.0;
  float row_height = 26.0f;
  float label_width = 80.0f;
  float value_width = 56.0f;
  float track_width = 120.0f;
  float track_height = 12.0f;
  // Present: the fill is painted as this four-stop gradient spanning the whole track.
  std::optional<std::array<Color, 4>> gradient;
};

// 2^-23.
inline constexpr float kEpsilon = 1.1920929e-7f;

// The value text: no decimals from 1000 up, one from 10 up, else a sign and two decimals.
[[nodiscard]] std::string format_value(float v);
// min + (max - min) · clamp(x / max(width, ε), 0, 1).
[[nodiscard]] float value_at_x(float x, float width, float min, float max);
// The absolute value of a drag: value_at_x at the press point plus the total movement.
[[nodiscard]] float valor_de_gesto(float x_at_press, float total_dx, float width, float min,
                                   float max);
// value + step · steps within [lo, hi] of the two bounds; a NaN bound gives way to the other
// (both NaN: the value moved by the steps, unclamped).
[[nodiscard]] float step_value(float value, float a, float b, float step, std::int32_t steps);
// clamp((value - min) / max(max - min, ε), 0, 1); a NaN value gives 0.
[[nodiscard]] float fill_fraction(float value, float min, float max);

// The fill's painters: a gloss over a plain fill, or the gradient and its gloss.
struct PlainGloss {
  double radius = 0;
  void operator()(platform::vector::Scene&, tavok_text::Typesetter&,
                  tavok_compositor::PaintRect r) const;
};
struct GradientFill {
  std::array<Color, 4> colors;
  double radius = 0;
  float t = 0.001f; // the fill fraction, at least 0.001
  void operator()(platform::vector::Scene&, tavok_text::Typesetter&,
                  tavok_compositor::PaintRect r) const;
};

// One move of a drag on the track.
struct SliderMove {
  float total = 0;     // the change since the press, in value units
  bool starts = false; // the drag's first move: what came before belongs to another drag
};

// The drag of one build, shared between the view and the track's handler.
struct DragCell {
  float total = 0;
  bool moved = false; // a move of the current drag was reported
};

// The filled part of the track for fraction t (already in [0, 1]).
template <class Msg>
[[nodiscard]] tavok_compositor::View<Msg> parte_rellena(float t, const SliderPalette& p) {
  using namespace tavok_compositor;
  View<Msg> fill =
      View<Msg>{}.size(pct(t * 100.0f), pct(100)).corner_radius(p.radius).flex_shrink(1);
  if (p.gradient) {
    return std::move(fill).paint_with(GradientFill{*p.gradient, p.radius, std::max(t, 0.001f)});
  }
  return std::move(fill).fill(p.fill_color).paint_with(PlainGloss{p.radius});
}

// The slider row. on_change: SliderMove -> Msg, called on each move of a drag.
template <class Msg, class OnChange>
[[nodiscard]] tavok_compositor::View<Msg> slider_view(std::string label, float value, float min,
                                                      float max, const SliderPalette& p,
                                                      OnChange on_change) {
  using namespace tavok_compositor;
  using V = View<Msg>;
  auto cell = std::make_shared<DragCell>();
  const float range = max - min;
  const float t = fill_fraction(value, min, max);
  const float track_width = std::max(p.track_width, 1.0f);
  const std::string value_text = format_value(value);

  auto boxed = [](V text, float width) {
    std::vector<V> kids;
    kids.push_back(std::move(text).width(pct(100)));
    return V{}.size(pt(width), pct(100)).align_items(AlignItems::Center).children(std::move(kids));
  };

  std::vector<V> fill;
  fill.push_back(parte_rellena<Msg>(t, p));
  V track = V{}.size(pt(track_width), pt(p.track_height))
                .fill(p.track_color)
                .hover_fill(p.hover_color)
                .corner_radius(p.radius)
                .draggable([cell, range, track_width, on_change = std::move(on_change)](
                               DragPhase phase, float dx, float) -> std::optional<Msg> {
                  const float total = cell->total + dx * range / track_width;
                  if (phase == DragPhase::Move) {
                    cell->total = total;
                    return on_change(SliderMove{total, !std::exchange(cell->moved, true)});
                  }
                  *cell = DragCell{};
                  return std::nullopt;
                })
                .children(std::move(fill));
  std::vector<V> track_kids;
  track_kids.push_back(std::move(track));

  std::vector<V> row;
  // A label wider than its box ends in "…" rather than running under the track.
  row.push_back(boxed(
      V{}.text_aligned(label, 12, p.label_color, 0).text_max_lines(1, true).text_break_anywhere(),
      p.label_width));
  row.push_back(V{}.size(pt(track_width), pct(100))
                    .align_items(AlignItems::Center)
                    .justify_content(AlignContent::Center)
                    .children(std::move(track_kids)));
  row.push_back(boxed(V{}.text_aligned(value_text, 12, p.value_color, 2), p.value_width));
  return V{}
      .row()
      .size(pct(100), pt(p.row_height))
      .gap(8, 0)
      .align_items(AlignItems::Center)
      .flex_shrink(1)
      .children(std::move(row))
      .role(role::kSlider)
      .aria_label(label)
      .aria_value(value_text);
}

} // namespace tavok_widget_slider
