#pragma once
// 2D affine transforms: (a, b, c, d, e, f) maps (x, y) to (a·x + c·y + e, b·x + d·y + f).

#include <array>

#include "platform/geom/point.h"

namespace platform::geom {

struct Affine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  static constexpr Affine identity() { return {}; }
  static constexpr Affine translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static constexpr Affine scale(double s) { return {s, 0, 0, s, 0, 0}; }
  static constexpr Affine scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  // Counter-clockwise in a y-up frame, clockwise on screen (y down), angle in radians.
  static Affine rotate(double radians);

  [[nodiscard]] std::array<double, 6> coeffs() const { return {a, b, c, d, e, f}; }
  [[nodiscard]] Point apply(Point p) const {
    return {a * p.x + c * p.y + e, b * p.x + d * p.y + f};
  }
  [[nodiscard]] Vec2 apply_linear(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  [[nodiscard]] double determinant() const { return a * d - b * c; }
  // The inverse; a singular transform gives all zeros, which maps everything to the origin.
  [[nodiscard]] Affine inverse() const;
  // Mean scale factor, sqrt(|det|): how many device pixels one local unit spans.
  [[nodiscard]] double scale_factor() const;

  // (this * o) applies o first, then this.
  friend Affine operator*(const Affine& l, const Affine& r) {
    return {l.a * r.a + l.c * r.b, l.b * r.a + l.d * r.b,       l.a * r.c + l.c * r.d,
            l.b * r.c + l.d * r.d, l.a * r.e + l.c * r.f + l.e, l.b * r.e + l.d * r.f + l.f};
  }
  friend bool operator==(const Affine&, const Affine&) = default;
};

} // namespace platform::geom
