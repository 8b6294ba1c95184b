#pragma once
// Bézier paths: move, line, quadratic and cubic segments and close, with flattening
// into line segments at a tolerance, SVG path data parsing and dashing.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geom/affine.h"
#include "platform/geom/point.h"
#include "platform/geom/shapes.h"

namespace platform::geom {

enum class PathVerb : std::uint8_t { MoveTo, LineTo, QuadTo, CurveTo, ClosePath };

// One element; only the first 0 to 3 points are used, by verb.
struct PathEl {
  PathVerb verb = PathVerb::MoveTo;
  Point p[3] = {};

  [[nodiscard]] int point_count() const;
  friend bool operator==(const PathEl& l, const PathEl& r);
};

// The tolerance the toolkit flattens curves with, in pixels.
inline constexpr double kFlattenTolerance = 0.1;

class BezPath {
public:
  BezPath() = default;

  void move_to(Point p) { m_els.push_back({PathVerb::MoveTo, {p}}); }
  void line_to(Point p) { m_els.push_back({PathVerb::LineTo, {p}}); }
  void quad_to(Point c, Point p) { m_els.push_back({PathVerb::QuadTo, {c, p}}); }
  void curve_to(Point c1, Point c2, Point p) { m_els.push_back({PathVerb::CurveTo, {c1, c2, p}}); }
  void close_path() { m_els.push_back({PathVerb::ClosePath, {}}); }
  void push(const PathEl& el) { m_els.push_back(el); }
  void clear() { m_els.clear(); }

  void append_rect(const Rect& r);
  void append_rounded_rect(const RoundedRect& r);
  void append_ellipse(const Ellipse& e);
  void append_circle(const Circle& c);

  [[nodiscard]] std::span<const PathEl> elements() const { return m_els; }
  [[nodiscard]] bool empty() const { return m_els.empty(); }
  [[nodiscard]] std::size_t size() const { return m_els.size(); }

  void apply_affine(const Affine& t);
  // Control-point bounding box (a superset of the exact one); empty path gives a zero rect.
  [[nodiscard]] Rect control_box() const;

  friend bool operator==(const BezPath&, const BezPath&) = default;

private:
  std::vector<PathEl> m_els;
};

[[nodiscard]] BezPath rect_path(const Rect& r);
[[nodiscard]] BezPath rounded_rect_path(const RoundedRect& r);
[[nodiscard]] BezPath ellipse_path(const Ellipse& e);
[[nodiscard]] BezPath circle_path(const Circle& c);

// Replaces curves by line segments whose distance from the curve stays within
// `tolerance`. The callback receives MoveTo, LineTo and ClosePath elements only.
void flatten(const BezPath& path, double tolerance, const std::function<void(const PathEl&)>& sink);

struct SvgPathError {
  std::size_t offset = 0; // byte offset in the data where parsing stopped
  std::string message;
};

// Parses SVG path data (the `d` attribute syntax: M L H V C S Q T A Z, both cases).
[[nodiscard]] std::expected<BezPath, SvgPathError> parse_svg_path(std::string_view data);

// The SVG path data of a path, with absolute commands.
[[nodiscard]] std::string to_svg(const BezPath& path);

// Past this many pieces (on and off) a dashed path is drawn undashed: the pattern is then
// finer than the path is long, and cutting it would take unbounded time and memory.
inline constexpr double kMaxDashPieces = 100000;

// Cuts the path into dashes: flattened at `tolerance`, then on/off lengths taken from
// `pattern` in turn, starting `offset` into it. An empty pattern, one that sums to zero or
// less, a path whose length is not finite, or one that would cut into more than
// kMaxDashPieces pieces returns the path unchanged.
[[nodiscard]] BezPath dash(const BezPath& path, double offset, std::span<const double> pattern,
                           double tolerance);

} // namespace platform::geom
