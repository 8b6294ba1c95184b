#include "tavok_icons/paint.h"

#include "tavok_icons/shapes.h"

#include <cmath>
#include <optional>

namespace tavok_icons {
namespace {

// Grid units to scene pixels; none when there is nothing to draw into.
std::optional<platform::geom::Affine> fit(IconRect rect) {
  const double side = std::fmin(rect.width, rect.height); // a NaN side yields to the other
  if (!(side > 0))
    return std::nullopt;
  const double s = side / 24.0;
  const double tx = rect.x + (rect.width - side) / 2.0;
  const double ty = rect.y + (rect.height - side) / 2.0;
  // A NaN edge would carry into every point; such a rectangle has no place to draw.
  if (!std::isfinite(s) || !std::isfinite(tx) || !std::isfinite(ty))
    return std::nullopt;
  return platform::geom::Affine{s, 0, 0, s, tx, ty};
}

void stroke(platform::vector::Scene& scene, const platform::geom::Affine& transform,
            const platform::geom::BezPath& shape, Color color, float stroke_width) {
  // The default stroke: round joins and caps.
  scene.stroke(platform::vector::Stroke::with_width(stroke_width), transform, color, std::nullopt,
               shape);
}

} // namespace

void paint_icon(platform::vector::Scene& scene, IconRect rect, Icon icon, Color color,
                float stroke_width) {
  // The path is built only when there is somewhere to draw it.
  if (const auto transform = fit(rect))
    stroke(scene, *transform, path(icon), color, stroke_width);
}

void paint_clock_at(platform::vector::Scene& scene, IconRect rect, Color color, float stroke_width,
                    std::uint8_t hour, std::uint8_t minute) {
  if (const auto transform = fit(rect))
    stroke(scene, *transform, path_clock_at(hour, minute), color, stroke_width);
}

} // namespace tavok_icons
