/*
 * Every Pen method adds to one held BezPath and returns the Pen, so calls chain until take() moves
 * the path out; closed, rect and circle are built on chain and append.
 */
#include "pen.h"

#include "tavok_icons/shapes.h"

namespace tavok_icons::detail {

Pen& Pen::chain(std::initializer_list<Point> points) {
  // An empty list adds nothing, and a single point adds only a move.
  bool first = true;
  for (Point p : points) {
    if (first)
      m_path.move_to(p);
    else
      m_path.line_to(p);
    first = false;
  }
  return *this;
}

Pen& Pen::closed(std::initializer_list<Point> points) {
  chain(points);
  m_path.close_path();
  return *this;
}

Pen& Pen::rect(double x0, double y0, double x1, double y1) {
  return closed({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

Pen& Pen::circle(double cx, double cy, double r, int n) {
  return append(path_circle(cx, cy, r, n));
}

Pen& Pen::append(const BezPath& other) {
  for (const auto& el : other.elements())
    m_path.push(el);
  return *this;
}

} // namespace tavok_icons::detail
