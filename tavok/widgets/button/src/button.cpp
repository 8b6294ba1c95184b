/*
 * Colour and paint helpers for the button. `luma` feeds `is_dark`, which picks the direction of
 * the border tint. `button_gloss` turns the background's darkness into alphas that its call
 * operator paints as a vertical sheen and then a thin top highlight.
 */
#include "tavok_widget_button/button.h"

#include <platform/geom/shapes.h>
#include <platform/vector/scene.h>

#include <tavok_theme/contrast.h>

#include <algorithm>
#include <cmath>

namespace tavok_widget_button {

namespace fg = platform::flexgrid;

float luma(Color c) {
  return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

bool is_dark(Color c) {
  return luma(c) < 0.5f;
}

// Each channel moves the fraction h of the way to ink and alpha is kept. On a dark background a
// channel of 0.2 becomes 0.2 + 0.16 × 0.8 = 0.328.
Color border_color(Color bg) {
  const bool dark = is_dark(bg);
  const float ink = dark ? 1.0f : 0.0f;
  const float h = dark ? 0.16f : 0.14f;
  auto mix = [&](float v) { return v + h * (ink - v); };
  return {mix(bg.r), mix(bg.g), mix(bg.b), bg.a};
}

// Both fills are passed so the label reads whether or not the pointer is over the button.
Color label_ink(const ButtonPalette& p) {
  return tavok_theme::readable_on(p.fg, {p.bg, p.bg_hover});
}

// The top alpha runs from 0.1 (white) to a cap of 0.22. A luma of 0.16 gives d = 0.84 and an alpha
// of 0.2008.
ButtonGloss button_gloss(const ButtonPalette& p) {
  const float d = 1.0f - luma(p.bg);
  return {.top = {1, 1, 1, std::min(0.12f * d + 0.1f, 0.22f)},
          .middle = {1, 1, 1, 0},
          .bottom = Color::rgba8(0, 0, 0, 26),
          .radius = p.radius,
          .darkness = d};
}

void ButtonGloss::operator()(platform::vector::Scene& scene, tavok_text::Typesetter&,
                             tavok_compositor::PaintRect r) const {
  using namespace platform;
  // The negated test also rejects NaN sizes.
  if (!(r.w > 0) || !(r.h > 0))
    return;
  const geom::Rect box{r.x, r.y, r.x + r.w, r.y + r.h};
  // The radius is made non-negative and capped at half the shorter side so the corners cannot
  // overlap.
  const double shape_radius = std::min(std::abs(radius), std::min(box.width(), box.height()) / 2);
  const auto sheen = vector::Gradient::linear({r.x, r.y}, {r.x, r.y + r.h})
                         .with_stops({{0.0f, top}, {0.5f, middle}, {1.0f, bottom}});
  scene.fill(vector::Fill::NonZero, geom::Affine::identity(), sheen, std::nullopt,
             geom::RoundedRect::from_rect(box, shape_radius));

  // The highlight is inset u from each side and spans 0.6 to 1.8 below the top. A radius of 5
  // gives u = 1.
  const double u = std::clamp(radius, 0.5, 1.0);
  // A button narrower than 2u gives a reversed rectangle: normalised, a thin line at the centre.
  const geom::Rect line = geom::Rect{r.x + u, r.y + 0.6, r.x + r.w - u, r.y + 1.8}.abs();
  const double line_radius =
      std::min(std::abs(radius) * 0.5, std::min(line.width(), line.height()) / 2);
  // The highlight grows stronger on darker backgrounds: darkness 0.84 gives 0.388, capped at 0.5.
  const Color highlight{1, 1, 1, std::min(0.22f + 0.2f * darkness, 0.5f)};
  scene.fill(vector::Fill::NonZero, geom::Affine::identity(), highlight, std::nullopt,
             geom::RoundedRect::from_rect(line, line_radius));
}

Style standard_style() {
  Style s;
  s.flex_direction = fg::FlexDirection::Row;
  s.size = {fg::pct(100), fg::pt(30)};
  s.padding = {fg::pt(10), fg::pt(10), fg::pt(0), fg::pt(0)};
  s.gap = {fg::pt(0), fg::pt(0)};
  s.flex_shrink = 1;
  s.align_items = fg::AlignItems::Center;
  s.justify_content = fg::AlignContent::Center;
  return s;
}

tavok_compositor::Shadow button_shadow() {
  return {
      .color = Color::rgba8(0, 0, 0, 38), .blur = 5, .offset_x = 0, .offset_y = 1.5, .spread = -1};
}

} // namespace tavok_widget_button
