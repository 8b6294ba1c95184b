/*
 * Paints the two overlays of a text field: a soft vertical sheen over the box, and the selection
 * band and caret inside the text insets. On each paint, the caret painter also writes the painted
 * box width into the shared cell. Scrolling and hit tests in the input state then read that width.
 */
#include "tavok_widget_text_input/view.h"

#include <platform/vector/scene.h>

#include <cmath>

namespace tavok_widget_text_input {

namespace geom = platform::geom;
namespace vector = platform::vector;

float sheen_alpha(Color fill) {
  // Luminance uses the Rec. 709 weights. For fills in the 0 to 1 range, the alpha runs from 0.16
  // for black down to 0.06 for white, so darker fills get a stronger sheen.
  const float l = 0.2126f * fill.r + 0.7152f * fill.g + 0.0722f * fill.b;
  return std::min(0.18f, 0.06f + 0.1f * (1 - l));
}

void SheenPainter::operator()(vector::Scene& scene, tavok_text::Typesetter&,
                              tavok_compositor::PaintRect r) const {
  // Zero, negative or NaN sizes paint nothing.
  if (!(r.w > 0) || !(r.h > 0))
    return;
  // The inner radius is limited to half the shorter side, so the rounded rectangle never overlaps
  // itself in a small box.
  const double rad = std::min<double>(std::abs(radius - 1), std::min(r.w, r.h) / 2.0);
  auto gradient = vector::Gradient::linear({r.x, r.y}, {r.x, r.y + r.h})
                      .with_stops({{0.0f, Color::rgba(1, 1, 1, alpha)},
                                   {0.5f, Color::rgba(1, 1, 1, 0)},
                                   {1.0f, Color::rgba8(0, 0, 0, 20)}});
  scene.fill(vector::Fill::NonZero, geom::Affine::identity(), gradient, std::nullopt,
             geom::RoundedRect::from_rect(geom::Rect{r.x, r.y, r.x + r.w, r.y + r.h}, rad));
}

void CaretPainter::operator()(vector::Scene& scene, tavok_text::Typesetter&,
                              tavok_compositor::PaintRect r) const {
  // This is the width the input state uses to scroll and hit-test on its next event or paint.
  if (ancho_caja)
    ancho_caja->set(r.w);
  const float left = r.x + kTextPadding;
  const float right = r.x + r.w - kTextPadding;
  // A box narrower than its insets keeps everything at its left inset.
  const auto clamp = [&](float dx) { return std::max(left, std::min(left + dx, right)); };
  const auto fill = [&](Color c, float x0, float y0, float x1, float y1) {
    scene.fill(vector::Fill::NonZero, geom::Affine::identity(), c, std::nullopt,
               geom::Rect{x0, y0, x1, y1});
  };
  if (has_sel) {
    const float x0 = clamp(sel_start);
    const float x1 = clamp(sel_end);
    if (x1 > x0) {
      // The selection band and the caret are a fixed 16 px tall and centred in the box; the caret
      // is 1.5 px wide.
      const float top = r.y + (r.h - 16) / 2;
      fill(selection, x0, top, x1, top + 16);
    }
  }
  if (show_caret) {
    const float cx = clamp(caret_x);
    fill(caret, cx, r.y + r.h / 2 - 8, cx + 1.5f, r.y + r.h / 2 + 8);
  }
}

} // namespace tavok_widget_text_input
