/*
 * Vec2 holds displacements and Point holds positions; subtracting two Points gives a Vec2 and
 * adding a Vec2 to a Point gives a Point, so the two kinds stay apart in arithmetic. Lengths and
 * distances go through std::hypot, which avoids overflow and underflow in the squared
 * intermediate.
 */
#pragma once
// Points and vectors of the plane, in 64-bit floats.

#include <cmath>

namespace platform::geom {

struct Vec2 {
  double x = 0;
  double y = 0;

  [[nodiscard]] double length() const { return std::hypot(x, y); }
  [[nodiscard]] double dot(Vec2 o) const { return x * o.x + y * o.y; }
  // Positive when o turns counter-clockwise from this in a y-up frame, zero when the two are
  // parallel.
  [[nodiscard]] double cross(Vec2 o) const { return x * o.y - y * o.x; }
  // A zero vector stays zero rather than becoming NaN.
  [[nodiscard]] Vec2 normalized() const {
    double l = length();
    return l > 0 ? Vec2{x / l, y / l} : Vec2{};
  }
  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, double s) { return {a.x * s, a.y * s}; }
  friend Vec2 operator*(double s, Vec2 a) { return {a.x * s, a.y * s}; }
  friend bool operator==(Vec2, Vec2) = default;
};

struct Point {
  double x = 0;
  double y = 0;

  [[nodiscard]] Vec2 to_vec2() const { return {x, y}; }
  // t is not clamped: 0 gives this point, 1 gives o, and values outside that range extrapolate
  // along the line.
  [[nodiscard]] Point lerp(Point o, double t) const {
    return {x + (o.x - x) * t, y + (o.y - y) * t};
  }
  [[nodiscard]] double distance(Point o) const { return std::hypot(o.x - x, o.y - y); }
  friend Point operator+(Point p, Vec2 v) { return {p.x + v.x, p.y + v.y}; }
  friend Point operator-(Point p, Vec2 v) { return {p.x - v.x, p.y - v.y}; }
  friend Vec2 operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
  friend bool operator==(Point, Point) = default;
};

} // namespace platform::geom
