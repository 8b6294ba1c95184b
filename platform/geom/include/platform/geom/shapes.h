#pragma once
// Rectangles, rounded rectangles, ellipses and circles.

#include <algorithm>

#include "platform/geom/affine.h"
#include "platform/geom/point.h"

namespace platform::geom {

// Corners (x0, y0) and (x1, y1); normally x0 <= x1 and y0 <= y1.
struct Rect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  static constexpr Rect from_origin_size(double x, double y, double w, double h) {
    return {x, y, x + w, y + h};
  }
  [[nodiscard]] double width() const { return x1 - x0; }
  [[nodiscard]] double height() const { return y1 - y0; }
  [[nodiscard]] Point origin() const { return {x0, y0}; }
  [[nodiscard]] Point center() const { return {(x0 + x1) * 0.5, (y0 + y1) * 0.5}; }
  [[nodiscard]] bool is_empty() const { return !(x1 > x0 && y1 > y0); }
  // Orders the corners so that the first is the minimum; a NaN keeps the first value.
  [[nodiscard]] Rect abs() const;
  [[nodiscard]] Rect inflate(double dx, double dy) const {
    return {x0 - dx, y0 - dy, x1 + dx, y1 + dy};
  }
  [[nodiscard]] Rect intersect(const Rect& o) const;
  [[nodiscard]] Rect union_with(const Rect& o) const;
  [[nodiscard]] bool contains(Point p) const {
    return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Radii of the four corners: top-left, top-right, bottom-right, bottom-left.
struct RoundedRectRadii {
  double top_left = 0, top_right = 0, bottom_right = 0, bottom_left = 0;

  static constexpr RoundedRectRadii uniform(double r) { return {r, r, r, r}; }
  friend bool operator==(const RoundedRectRadii&, const RoundedRectRadii&) = default;
};

struct RoundedRect {
  Rect rect;
  RoundedRectRadii radii;

  // Radii are clamped to half the shorter side and to zero from below.
  static RoundedRect from_rect(const Rect& r, RoundedRectRadii radii);
  static RoundedRect from_rect(const Rect& r, double radius) {
    return from_rect(r, RoundedRectRadii::uniform(radius));
  }
  friend bool operator==(const RoundedRect&, const RoundedRect&) = default;
};

struct Ellipse {
  Point center;
  Vec2 radii;
  double rotation = 0; // radians

  static Ellipse from_rect(const Rect& r) {
    return {r.center(), {r.width() * 0.5, r.height() * 0.5}, 0};
  }
  friend bool operator==(const Ellipse&, const Ellipse&) = default;
};

struct Circle {
  Point center;
  double radius = 0;
  friend bool operator==(const Circle&, const Circle&) = default;
};

// The bounding box of `r` after `t`.
[[nodiscard]] Rect transform_rect_bbox(const Affine& t, const Rect& r);

} // namespace platform::geom
