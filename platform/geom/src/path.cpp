/*
 * Builds Bézier paths from shapes, transforms and bounds them, flattens curves into lines and cuts
 * flattened paths into dashes. flatten walks the elements while tracking the current point and
 * subpath start, because quadratic and cubic elements store only their control and end points.
 * dash calls flatten first, then walks the resulting lines and carries the pattern state from one
 * line to the next within a subpath.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/geom/path.h"

namespace platform::geom {
namespace {

// Control-point distance of a cubic quarter circle.
constexpr double kArcK = 0.5522847498307936;

void corner(BezPath& p, Point from, Point to, Point c1, Point c2) {
  (void)from;
  p.curve_to(c1, c2, to);
}

} // namespace

int PathEl::point_count() const {
  switch (verb) {
  case PathVerb::MoveTo:
  case PathVerb::LineTo:
    return 1;
  case PathVerb::QuadTo:
    return 2;
  case PathVerb::CurveTo:
    return 3;
  case PathVerb::ClosePath:
    return 0;
  }
  return 0;
}

// Only the points the verb uses are compared, so leftover values in unused slots never make equal
// elements differ.
bool operator==(const PathEl& l, const PathEl& r) {
  if (l.verb != r.verb)
    return false;
  for (int i = 0; i < l.point_count(); ++i)
    if (!(l.p[i] == r.p[i]))
      return false;
  return true;
}

void BezPath::append_rect(const Rect& r) {
  move_to({r.x0, r.y0});
  line_to({r.x1, r.y0});
  line_to({r.x1, r.y1});
  line_to({r.x0, r.y1});
  close_path();
}

// Radii are used as given, since clamping happens in RoundedRect::from_rect. The outline runs
// along the top edge, down the right, back along the bottom and up the left, and each corner's
// control points sit kArcK times the radius along the two edge directions.
void BezPath::append_rounded_rect(const RoundedRect& rr) {
  const Rect& r = rr.rect;
  const auto& k = rr.radii;
  if (k.top_left <= 0 && k.top_right <= 0 && k.bottom_right <= 0 && k.bottom_left <= 0) {
    append_rect(r);
    return;
  }
  double tl = k.top_left, tr = k.top_right, br = k.bottom_right, bl = k.bottom_left;
  move_to({r.x0 + tl, r.y0});
  line_to({r.x1 - tr, r.y0});
  if (tr > 0)
    corner(*this, {r.x1 - tr, r.y0}, {r.x1, r.y0 + tr}, {r.x1 - tr + tr * kArcK, r.y0},
           {r.x1, r.y0 + tr - tr * kArcK});
  line_to({r.x1, r.y1 - br});
  if (br > 0)
    corner(*this, {r.x1, r.y1 - br}, {r.x1 - br, r.y1}, {r.x1, r.y1 - br + br * kArcK},
           {r.x1 - br + br * kArcK, r.y1});
  line_to({r.x0 + bl, r.y1});
  if (bl > 0)
    corner(*this, {r.x0 + bl, r.y1}, {r.x0, r.y1 - bl}, {r.x0 + bl - bl * kArcK, r.y1},
           {r.x0, r.y1 - bl + bl * kArcK});
  line_to({r.x0, r.y0 + tl});
  if (tl > 0)
    corner(*this, {r.x0, r.y0 + tl}, {r.x0 + tl, r.y0}, {r.x0, r.y0 + tl - tl * kArcK},
           {r.x0 + tl - tl * kArcK, r.y0});
  close_path();
}

void BezPath::append_ellipse(const Ellipse& e) {
  // The rightmost factor applies first: the unit circle is scaled to the radii, then rotated, then
  // moved to the centre.
  Affine t = Affine::translate(e.center.x, e.center.y) * Affine::rotate(e.rotation) *
             Affine::scale(e.radii.x, e.radii.y);
  auto P = [&](double x, double y) { return t.apply({x, y}); };
  // Four quarter arcs start at angle zero and pass through (0, 1), so before rotation the outline
  // runs clockwise on a y-down screen.
  move_to(P(1, 0));
  curve_to(P(1, kArcK), P(kArcK, 1), P(0, 1));
  curve_to(P(-kArcK, 1), P(-1, kArcK), P(-1, 0));
  curve_to(P(-1, -kArcK), P(-kArcK, -1), P(0, -1));
  curve_to(P(kArcK, -1), P(1, -kArcK), P(1, 0));
  close_path();
}

void BezPath::append_circle(const Circle& c) {
  append_ellipse({c.center, {c.radius, c.radius}, 0});
}

void BezPath::apply_affine(const Affine& t) {
  for (auto& el : m_els)
    for (int i = 0; i < el.point_count(); ++i)
      el.p[i] = t.apply(el.p[i]);
}

Rect BezPath::control_box() const {
  // The first point seeds the box instead of being unioned with the zero rect, which would pull
  // the box out to the origin.
  bool any = false;
  Rect r;
  for (const auto& el : m_els)
    for (int i = 0; i < el.point_count(); ++i) {
      Rect p{el.p[i].x, el.p[i].y, el.p[i].x, el.p[i].y};
      r = any ? r.union_with(p) : p;
      any = true;
    }
  return r;
}

BezPath rect_path(const Rect& r) {
  BezPath p;
  p.append_rect(r);
  return p;
}
BezPath rounded_rect_path(const RoundedRect& r) {
  BezPath p;
  p.append_rounded_rect(r);
  return p;
}
BezPath ellipse_path(const Ellipse& e) {
  BezPath p;
  p.append_ellipse(e);
  return p;
}
BezPath circle_path(const Circle& c) {
  BezPath p;
  p.append_circle(c);
  return p;
}

namespace {

// Lines per curve. A curve with a NaN or infinite point has no shape worth subdividing: it
// becomes one line, and the count never reaches the int conversion as NaN or infinity.
int segment_count(double wanted) {
  // Example: wanted 2.3 gives 3 lines, and anything above 1000 is capped at 1000.
  if (!std::isfinite(wanted) || wanted <= 1)
    return 1;
  return static_cast<int>(std::ceil(std::min(wanted, 1000.0)));
}

} // namespace

void flatten(const BezPath& path, double tolerance,
             const std::function<void(const PathEl&)>& sink) {
  // A zero, negative or NaN tolerance falls back to the default, because NaN > 0 is false.
  double tol = tolerance > 0 ? tolerance : kFlattenTolerance;
  Point cur{}, start{};
  auto line = [&](Point p) { sink({PathVerb::LineTo, {p}}); };
  for (const auto& el : path.elements()) {
    switch (el.verb) {
    case PathVerb::MoveTo:
      sink(el);
      cur = start = el.p[0];
      break;
    case PathVerb::LineTo:
      line(el.p[0]);
      cur = el.p[0];
      break;
    case PathVerb::QuadTo: {
      // The distance of a quadratic from its chord is bounded by |p0 - 2p1 + p2| / 4 / n².
      double dd = (cur - el.p[0] + (el.p[1] - el.p[0])).length();
      int n = segment_count(std::sqrt(dd / (4 * tol)));
      for (int i = 1; i <= n; ++i) {
        double t = double(i) / n, u = 1 - t;
        line({u * u * cur.x + 2 * u * t * el.p[0].x + t * t * el.p[1].x,
              u * u * cur.y + 2 * u * t * el.p[0].y + t * t * el.p[1].y});
      }
      cur = el.p[1];
      break;
    }
    case PathVerb::CurveTo: {
      // d1 and d2 are the second differences at the two ends, and the larger one sets the count.
      // Example: dd 30 at tolerance 0.1 gives sqrt(225) = 15 lines.
      Vec2 d1 = (cur - el.p[0]) + (el.p[1] - el.p[0]);
      Vec2 d2 = (el.p[0] - el.p[1]) + (el.p[2] - el.p[1]);
      double dd = std::max(d1.length(), d2.length());
      int n = segment_count(std::sqrt(0.75 * dd / tol));
      Point p0 = cur;
      for (int i = 1; i <= n; ++i) {
        double t = double(i) / n, u = 1 - t;
        double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
        line({w0 * p0.x + w1 * el.p[0].x + w2 * el.p[1].x + w3 * el.p[2].x,
              w0 * p0.y + w1 * el.p[0].y + w2 * el.p[1].y + w3 * el.p[2].y});
      }
      cur = el.p[2];
      break;
    }
    case PathVerb::ClosePath:
      sink(el);
      cur = start;
      break;
    }
  }
}

BezPath dash(const BezPath& path, double offset, std::span<const double> pattern,
             double tolerance) {
  double total = 0;
  for (double v : pattern)
    total += std::max(v, 0.0);
  // Negative entries count as zero, and !(total > 0) also rejects a NaN sum.
  if (pattern.empty() || !(total > 0))
    return path;

  std::vector<PathEl> lines;
  double length = 0;
  Point at{}, first{};
  // The first pass keeps the flattened elements and sums their lengths, measuring a ClosePath back
  // to its subpath's first point.
  flatten(path, tolerance, [&](const PathEl& el) {
    lines.push_back(el);
    const Point to = el.verb == PathVerb::ClosePath ? first : el.p[0];
    if (el.verb == PathVerb::MoveTo) {
      first = to;
    } else {
      length += at.distance(to);
    }
    at = to;
  });
  // Example: length 100 with pattern {5, 5}, which sums to 10, cuts into 100 / 10 · 2 = 20 pieces.
  // The negated test also returns an infinite or NaN length unchanged.
  const double pieces = length / total * static_cast<double>(pattern.size());
  if (!(pieces <= kMaxDashPieces))
    return path;

  BezPath out;
  // Dash state restarts at every subpath, as in SVG.
  std::size_t idx = 0;
  double left = 0;
  bool on = true;
  // Places the pattern `offset` into its cycle and wraps negative offsets forward. Example: offset
  // 7 with {5, 5} uses up the first dash and leaves 3 of the gap, so drawing starts off; offset -3
  // lands at the same place.
  auto reset = [&] {
    double o = std::fmod(offset, total);
    if (o < 0)
      o += total;
    idx = 0;
    on = true;
    left = std::max(pattern[0], 0.0);
    while (o > 0) {
      if (o < left) {
        left -= o;
        break;
      }
      o -= left;
      idx = (idx + 1) % pattern.size();
      on = !on;
      left = std::max(pattern[idx], 0.0);
    }
  };
  Point cur{}, start{};
  bool pen_down = false;
  // Walks one line and cuts it at each pattern boundary. pen_down lasts across lines, so a dash
  // that spans a corner stays one subpath; it is cleared when a dash ends, so the next on-piece
  // starts with a MoveTo.
  auto segment = [&](Point a, Point b) {
    double len = a.distance(b);
    double pos = 0;
    while (pos < len) {
      double step = std::min(left, len - pos);
      Point p0 = a.lerp(b, pos / len), p1 = a.lerp(b, (pos + step) / len);
      if (on) {
        if (!pen_down) {
          out.move_to(p0);
          pen_down = true;
        }
        out.line_to(p1);
      }
      pos += step;
      left -= step;
      // A small margin instead of zero lets rounding left by the subtraction still end the piece;
      // a zero-length entry also switches at once.
      if (left <= 1e-12) {
        idx = (idx + 1) % pattern.size();
        on = !on;
        left = std::max(pattern[idx], 0.0);
        pen_down = false;
      }
    }
  };
  for (const PathEl& el : lines) {
    switch (el.verb) {
    case PathVerb::MoveTo:
      cur = start = el.p[0];
      reset();
      pen_down = false;
      break;
    case PathVerb::LineTo:
      segment(cur, el.p[0]);
      cur = el.p[0];
      break;
    case PathVerb::ClosePath:
      segment(cur, start);
      cur = start;
      break;
    default:
      break;
    }
  }
  return out;
}

} // namespace platform::geom
