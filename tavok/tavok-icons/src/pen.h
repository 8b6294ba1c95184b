#pragma once
// A small builder for icon outlines: chains of points, closed outlines, rectangles and
// polygonal circles appended to one path.

#include <platform/geom/path.h>

#include <initializer_list>

namespace tavok_icons::detail {

using platform::geom::BezPath;
using platform::geom::Point;

class Pen {
public:
  // An open chain: move to the first point, lines to the rest.
  Pen& chain(std::initializer_list<Point> points);
  // A chain closed back to its first point.
  Pen& closed(std::initializer_list<Point> points);
  // The closed rectangle with opposite corners (x0, y0) and (x1, y1).
  Pen& rect(double x0, double y0, double x1, double y1);
  // A polygonal circle of n segments (see `path_circle`).
  Pen& circle(double cx, double cy, double r, int n);
  Pen& append(const BezPath& other);

  Pen& move(Point p) {
    m_path.move_to(p);
    return *this;
  }
  Pen& line(Point p) {
    m_path.line_to(p);
    return *this;
  }
  Pen& quad(Point c, Point p) {
    m_path.quad_to(c, p);
    return *this;
  }
  Pen& cubic(Point c1, Point c2, Point p) {
    m_path.curve_to(c1, c2, p);
    return *this;
  }
  Pen& close() {
    m_path.close_path();
    return *this;
  }

  [[nodiscard]] BezPath take() { return std::move(m_path); }

private:
  BezPath m_path;
};

} // namespace tavok_icons::detail
