#pragma once
// The look of a panel: a rounded background running from a slightly lighter top to a
// slightly darker bottom, with an optional one-pixel accent line along the top edge. A node
// carries it as `View::paint_with(panel_signature_painter(style))`.

#include <platform/geom/color.h>
#include <tavok_compositor/callbacks.h>

namespace platform::vector {
class Scene;
}
namespace tavok_text {
class Typesetter;
}

namespace tavok_widget_panel {

using platform::geom::Color;

struct PanelStyle {
  Color bg;                  // base background
  Color accent;              // colour of the top line
  double radius = 0;         // corner radius, logical pixels
  float accent_strength = 0; // multiplies the accent's alpha; 0 or less: no line
  float relief = 0;          // added to R, G, B at the top, taken off at the bottom

  // `bg` with R, G and B raised (lowered) by `relief`, each clamped to [0, 1].
  [[nodiscard]] Color bg_top() const;
  [[nodiscard]] Color bg_bot() const;
};

// The painter: a plain value holding its own copy of the style.
struct PanelPainter {
  PanelStyle style;
  void operator()(platform::vector::Scene& scene, tavok_text::Typesetter&,
                  tavok_compositor::PaintRect r) const;
};

[[nodiscard]] PanelPainter panel_signature_painter(PanelStyle style);

} // namespace tavok_widget_panel
