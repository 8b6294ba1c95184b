// SVG path data: a small hand-written parser for the `d` attribute grammar.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "platform/geom/path.h"

namespace platform::geom {
namespace {

// Reading position in the path data. Each reader skips leading whitespace and, after a successful
// read, one optional comma with whitespace around it, so "1,2", "1 2" and "1 , 2" read alike.
struct Cursor {
  std::string_view s;
  std::size_t i = 0;

  void skip_ws() {
    while (i < s.size() &&
           (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == '\f'))
      ++i;
  }
  void skip_sep() {
    skip_ws();
    if (i < s.size() && s[i] == ',') {
      ++i;
      skip_ws();
    }
  }
  bool at_end() {
    skip_ws();
    return i >= s.size();
  }
  // Looks at the first character only, to decide whether more arguments follow for an implicit
  // repeat of the last command; a lone sign or dot passes here and then fails in number().
  bool at_number() {
    skip_ws();
    if (i >= s.size())
      return false;
    char c = s[i];
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
  }
  // Numbers may run together ("1.5.5" is 1.5 and .5, "1-2" is 1 and -2).
  bool number(double& out) {
    skip_ws();
    std::size_t b = i, j = i;
    if (j < s.size() && (s[j] == '+' || s[j] == '-'))
      ++j;
    // Only one dot is accepted, so a second dot ends the number.
    bool digits = false, dot = false;
    while (j < s.size()) {
      char c = s[j];
      if (c >= '0' && c <= '9') {
        digits = true;
        ++j;
      } else if (c == '.' && !dot) {
        dot = true;
        ++j;
      } else
        break;
    }
    if (!digits)
      return false;
    // The exponent is taken only when a digit follows, so "2e" reads as 2 and leaves the e to the
    // command loop.
    if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
      std::size_t k = j + 1;
      if (k < s.size() && (s[k] == '+' || s[k] == '-'))
        ++k;
      if (k < s.size() && s[k] >= '0' && s[k] <= '9') {
        while (k < s.size() && s[k] >= '0' && s[k] <= '9')
          ++k;
        j = k;
      }
    }
    // std::from_chars does not accept a leading plus sign, so it is skipped.
    std::size_t from = b + (s[b] == '+' ? 1 : 0);
    auto r = std::from_chars(s.data() + from, s.data() + j, out);
    // Out-of-range text such as 1e400 fails here, and the cursor stays at the start of the number.
    if (r.ec != std::errc() || !std::isfinite(out))
      return false;
    i = j;
    skip_sep();
    return true;
  }
  // A flag is exactly one character, so arc flags may run together, as in "11".
  bool flag(bool& out) {
    skip_ws();
    if (i < s.size() && (s[i] == '0' || s[i] == '1')) {
      out = s[i] == '1';
      ++i;
      skip_sep();
      return true;
    }
    return false;
  }
};

// Endpoint arc (SVG F.6) as cubic segments of at most a quarter turn each.
void arc_to(BezPath& path, Point p0, double rx, double ry, double phi_deg, bool large, bool sweep,
            Point p1) {
  if (p0 == p1)
    return;
  rx = std::abs(rx);
  ry = std::abs(ry);
  if (rx == 0 || ry == 0) {
    path.line_to(p1);
    return;
  }
  double phi = phi_deg * std::numbers::pi / 180.0;
  double cp = std::cos(phi), sp = std::sin(phi);
  double dx = (p0.x - p1.x) / 2, dy = (p0.y - p1.y) / 2;
  // (x1, y1) is half the chord, rotated into the ellipse's own axes.
  double x1 = cp * dx + sp * dy, y1 = -sp * dx + cp * dy;
  double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
  // Radii too small to reach between the endpoints are scaled up just enough. Example: endpoints
  // 20 apart horizontally with radii 5 give lambda 4, so the radii become 10, num becomes 0 and
  // the centre lands on the midpoint, which gives a half circle.
  if (lambda > 1) {
    double s = std::sqrt(lambda);
    rx *= s;
    ry *= s;
  }
  double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
  double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  double coef = den > 0 ? std::sqrt(std::max(num / den, 0.0)) : 0;
  // The sign picks which of the two possible centres gives the requested arc size and direction.
  if (large == sweep)
    coef = -coef;
  double cx1 = coef * rx * y1 / ry, cy1 = -coef * ry * x1 / rx;
  double cx = cp * cx1 - sp * cy1 + (p0.x + p1.x) / 2;
  double cy = sp * cx1 + cp * cy1 + (p0.y + p1.y) / 2;
  auto angle = [](double ux, double uy, double vx, double vy) {
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  };
  double t1 = angle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
  double dt = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
  // dt is forced to the sign of the sweep direction by wrapping it a full turn.
  if (!sweep && dt > 0)
    dt -= 2 * std::numbers::pi;
  if (sweep && dt < 0)
    dt += 2 * std::numbers::pi;
  // Radii or points so large that their squares overflow leave no arc to draw.
  if (!std::isfinite(dt) || !std::isfinite(t1) || !std::isfinite(cx) || !std::isfinite(cy)) {
    path.line_to(p1);
    return;
  }
  // Each piece spans at most a quarter turn, and the small margin keeps a sweep of exactly π/2 at
  // one piece. Example: a half turn gives 2 pieces.
  int n = std::max(1, static_cast<int>(std::ceil(std::abs(dt) / (std::numbers::pi / 2) - 1e-9)));
  double step = dt / n;
  // Each piece's control points lie along the tangents at both of its ends, at this factor of the
  // piece's angle.
  double k = 4.0 / 3.0 * std::tan(step / 4);
  auto pt = [&](double t) {
    double x = rx * std::cos(t), y = ry * std::sin(t);
    return Point{cp * x - sp * y + cx, sp * x + cp * y + cy};
  };
  auto dv = [&](double t) {
    double x = -rx * std::sin(t), y = ry * std::cos(t);
    return Vec2{cp * x - sp * y, sp * x + cp * y};
  };
  double t = t1;
  for (int s = 0; s < n; ++s) {
    double tn = t + step;
    Point a = pt(t), b = pt(tn);
    Point c1 = a + dv(t) * k, c2 = b - dv(tn) * k;
    // The last piece ends exactly at p1, so rounding in the angle arithmetic cannot move the
    // endpoint.
    path.curve_to(c1, c2, s + 1 == n ? p1 : b);
    t = tn;
  }
}

} // namespace

// Each loop pass reads either a command letter or, when the previous command allows it and a
// number follows, repeats that command with a new set of arguments. cur, start and last_ctrl hold
// the current point, the subpath start and the control point that S and T reflect.
std::expected<BezPath, SvgPathError> parse_svg_path(std::string_view data) {
  BezPath path;
  Cursor c{data};
  Point cur{}, start{}, last_ctrl{};
  char prev = 0;
  bool has_current = false;
  auto fail = [&](const char* msg) { return std::unexpected(SvgPathError{c.i, msg}); };
  char cmd = 0;
  while (!c.at_end()) {
    char ch = c.s[c.i];
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) {
      cmd = ch;
      ++c.i;
    } else if (cmd == 0 || cmd == 'Z' || cmd == 'z' || !c.at_number()) {
      return fail("expected a command");
    } else if (cmd == 'M') {
      cmd = 'L'; // numbers after a moveto are implicit linetos
    } else if (cmd == 'm') {
      cmd = 'l';
    }
    bool rel = cmd >= 'a';
    // ASCII lowercase letters are 32 above their uppercase ones.
    char up = static_cast<char>(rel ? cmd - 32 : cmd);
    if (up != 'M' && up != 'Z' && !has_current)
      return fail("path must start with a moveto");
    auto num = [&](double& v) { return c.number(v); };
    // Relative commands add to the current point and absolute ones to the origin; H and V use cur
    // instead for the coordinate they leave alone.
    Point base = rel ? cur : Point{};
    // Only the elements this command added are checked for finite coordinates below.
    const std::size_t appended_from = path.size();
    switch (up) {
    case 'M': {
      double x, y;
      if (!num(x) || !num(y))
        return fail("expected coordinates");
      cur = start = {base.x + x, base.y + y};
      path.move_to(cur);
      has_current = true;
      break;
    }
    case 'L': {
      double x, y;
      if (!num(x) || !num(y))
        return fail("expected coordinates");
      cur = {base.x + x, base.y + y};
      path.line_to(cur);
      break;
    }
    case 'H': {
      double x;
      if (!num(x))
        return fail("expected a coordinate");
      cur = {(rel ? cur.x : 0) + x, cur.y};
      path.line_to(cur);
      break;
    }
    case 'V': {
      double y;
      if (!num(y))
        return fail("expected a coordinate");
      cur = {cur.x, (rel ? cur.y : 0) + y};
      path.line_to(cur);
      break;
    }
    case 'C': {
      double v[6];
      for (double& x : v)
        if (!num(x))
          return fail("expected coordinates");
      Point c1{base.x + v[0], base.y + v[1]}, c2{base.x + v[2], base.y + v[3]};
      cur = {base.x + v[4], base.y + v[5]};
      path.curve_to(c1, c2, cur);
      last_ctrl = c2;
      break;
    }
    case 'S': {
      double v[4];
      for (double& x : v)
        if (!num(x))
          return fail("expected coordinates");
      // Clearing bit 0x20 turns the previous command uppercase, so c and s also allow reflection.
      // Example: cur (10, 10) with last control (8, 6) gives a first control of (12, 14); after
      // any other command the first control is cur itself.
      char p = static_cast<char>(prev & ~0x20);
      Point c1 = (p == 'C' || p == 'S') ? cur + (cur - last_ctrl) : cur;
      Point c2{base.x + v[0], base.y + v[1]};
      cur = {base.x + v[2], base.y + v[3]};
      path.curve_to(c1, c2, cur);
      last_ctrl = c2;
      break;
    }
    case 'Q': {
      double v[4];
      for (double& x : v)
        if (!num(x))
          return fail("expected coordinates");
      Point q{base.x + v[0], base.y + v[1]};
      cur = {base.x + v[2], base.y + v[3]};
      path.quad_to(q, cur);
      last_ctrl = q;
      break;
    }
    case 'T': {
      double v[2];
      for (double& x : v)
        if (!num(x))
          return fail("expected coordinates");
      char p = static_cast<char>(prev & ~0x20);
      Point q = (p == 'Q' || p == 'T') ? cur + (cur - last_ctrl) : cur;
      cur = {base.x + v[0], base.y + v[1]};
      path.quad_to(q, cur);
      last_ctrl = q;
      break;
    }
    case 'A': {
      double rx, ry, rot, x, y;
      bool large, sweep;
      if (!num(rx) || !num(ry) || !num(rot) || !c.flag(large) || !c.flag(sweep) || !num(x) ||
          !num(y))
        return fail("expected arc parameters");
      Point end{base.x + x, base.y + y};
      arc_to(path, cur, rx, ry, rot, large, sweep, end);
      // cur moves to the endpoint even when arc_to added nothing because the points coincide.
      cur = end;
      break;
    }
    case 'Z':
      path.close_path();
      cur = start;
      // Lets a comma follow Z without failing as a bad command.
      c.skip_sep();
      break;
    default:
      return fail("unknown command");
    }
    // Relative numbers and reflected control points can add up past the largest double; an
    // infinite point could not be written back as path data.
    for (const PathEl& el : path.elements().subspan(appended_from)) {
      for (int k = 0; k < el.point_count(); ++k) {
        if (!std::isfinite(el.p[k].x) || !std::isfinite(el.p[k].y))
          return fail("coordinate out of range");
      }
    }
    // After an implicit repeat following M, cmd is already L, so prev records L.
    prev = cmd;
  }
  return path;
}

std::string to_svg(const BezPath& path) {
  std::string out;
  char buf[64];
  auto pt = [&](Point p) {
    // %g keeps six significant digits, so 1234567 is written as 1.23457e+06 and reads back as a
    // different value.
    std::snprintf(buf, sizeof buf, "%g,%g", p.x, p.y);
    out += buf;
  };
  for (const auto& el : path.elements()) {
    if (!out.empty())
      out += ' ';
    switch (el.verb) {
    case PathVerb::MoveTo:
      out += 'M';
      pt(el.p[0]);
      break;
    case PathVerb::LineTo:
      out += 'L';
      pt(el.p[0]);
      break;
    case PathVerb::QuadTo:
      out += 'Q';
      pt(el.p[0]);
      out += ' ';
      pt(el.p[1]);
      break;
    case PathVerb::CurveTo:
      out += 'C';
      pt(el.p[0]);
      out += ' ';
      pt(el.p[1]);
      out += ' ';
      pt(el.p[2]);
      break;
    case PathVerb::ClosePath:
      out += 'Z';
      break;
    }
  }
  return out;
}

} // namespace platform::geom
