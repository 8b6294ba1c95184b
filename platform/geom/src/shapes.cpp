/*
 * Implements the out-of-line parts of Affine, Rect and RoundedRect and the bounding box of a
 * transformed rect. All of them are value functions on small structs with no shared state.
 */
#include <algorithm>
#include <cmath>

#include "platform/geom/affine.h"
#include "platform/geom/shapes.h"

namespace platform::geom {

Affine Affine::rotate(double radians) {
  double s = std::sin(radians), c = std::cos(radians);
  return {c, s, -s, c, 0, 0};
}

// Example: translate(3, 4) has determinant 1 and inverts to translate(-3, -4); scale(2) has
// determinant 4 and gives scale(0.5).
Affine Affine::inverse() const {
  double det = determinant();
  if (det == 0 || !std::isfinite(det))
    return {0, 0, 0, 0, 0, 0};
  double inv = 1.0 / det;
  double na = d * inv, nb = -b * inv, nc = -c * inv, nd = a * inv;
  return {na, nb, nc, nd, -(na * e + nc * f), -(nb * e + nd * f)};
}

double Affine::scale_factor() const {
  return std::sqrt(std::abs(determinant()));
}

Rect Rect::abs() const {
  // std::min/max keep the first argument when a comparison with NaN is false.
  return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

// Disjoint rects give an empty rect pinned at the max corner instead of a negative size: x ranges
// 0–2 and 5–7 give x0 = 5 and x1 = 5.
Rect Rect::intersect(const Rect& o) const {
  Rect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  r.x1 = std::max(r.x0, r.x1);
  r.y1 = std::max(r.y0, r.y1);
  return r;
}

Rect Rect::union_with(const Rect& o) const {
  return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

RoundedRect RoundedRect::from_rect(const Rect& r, RoundedRectRadii radii) {
  Rect n = r.abs();
  // Example: a 10 by 4 rect allows radii up to 2, so 5 becomes 2 and -1 becomes 0; a NaN radius
  // becomes 0.
  double limit = std::min(n.width(), n.height()) * 0.5;
  auto clamp = [&](double v) {
    return std::clamp(std::isnan(v) ? 0.0 : v, 0.0, std::max(limit, 0.0));
  };
  return {n,
          {clamp(radii.top_left), clamp(radii.top_right), clamp(radii.bottom_right),
           clamp(radii.bottom_left)}};
}

Rect transform_rect_bbox(const Affine& t, const Rect& r) {
  // All four corners are mapped because rotation or skew can send any of them to an extreme.
  Point c[4] = {t.apply({r.x0, r.y0}), t.apply({r.x1, r.y0}), t.apply({r.x1, r.y1}),
                t.apply({r.x0, r.y1})};
  Rect out{c[0].x, c[0].y, c[0].x, c[0].y};
  for (auto& p : c)
    out = out.union_with({p.x, p.y, p.x, p.y});
  return out;
}

} // namespace platform::geom
