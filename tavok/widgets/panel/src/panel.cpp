/*
 * Paints a panel as a rounded rectangle filled with a vertical gradient from a lifted top tint to
 * a lowered bottom tint. It then optionally draws a one-pixel accent line along the top, between
 * the corners.
 */
#include "tavok_widget_panel/panel.h"

#include <platform/geom/shapes.h>
#include <platform/vector/scene.h>

#include <algorithm>
#include <cmath>

namespace tavok_widget_panel {

namespace {

Color shifted(Color c, float by) {
  // Clamping keeps each channel in [0, 1]; alpha is left unchanged.
  auto ch = [by](float v) { return std::clamp(v + by, 0.0f, 1.0f); };
  return {ch(c.r), ch(c.g), ch(c.b), c.a};
}

} // namespace

Color PanelStyle::bg_top() const {
  return shifted(bg, relief);
}
Color PanelStyle::bg_bot() const {
  return shifted(bg, -relief);
}

PanelPainter panel_signature_painter(PanelStyle style) {
  return PanelPainter{style};
}

void PanelPainter::operator()(platform::vector::Scene& scene, tavok_text::Typesetter&,
                              tavok_compositor::PaintRect r) const {
  using namespace platform;
  // Written as negations so that NaN sizes are skipped too.
  if (!(r.w > 0) || !(r.h > 0))
    return;
  const float x1 = r.x + r.w;
  const float y1 = r.y + r.h;
  const geom::Rect box = geom::Rect{r.x, r.y, x1, y1}.abs();
  // The radius is made non-negative and capped at half the shorter side, so a 20 by 10 box is
  // drawn with a radius of at most 5.
  const double radius = std::min(std::abs(style.radius), std::min(box.width(), box.height()) * 0.5);
  const auto gradient = vector::Gradient::linear({r.x, r.y}, {r.x, y1})
                            .with_stops({{0.0f, style.bg_top()}, {1.0f, style.bg_bot()}});
  scene.fill(vector::Fill::NonZero, geom::Affine::identity(), gradient, std::nullopt,
             geom::RoundedRect::from_rect(box, radius));

  const float rad = static_cast<float>(style.radius);
  // The line runs between the rounded corners, so it is drawn only when the width leaves more than
  // 4 px between them; a radius of 10 needs a width over 24.
  if (style.accent_strength > 0 && r.w > 2 * rad + 4) {
    const Color line = style.accent.multiply_alpha(style.accent_strength);
    scene.fill(vector::Fill::NonZero, geom::Affine::identity(), line, std::nullopt,
               geom::Rect{r.x + style.radius, r.y, r.x + r.w - style.radius, r.y + 1.0});
  }
}

} // namespace tavok_widget_panel
