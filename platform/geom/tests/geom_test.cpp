/*
 * Tests for the geometry library. They check that affine transforms compose and invert, that
 * rounded-rect radii are clamped, and that flattening keeps curves within tolerance and stays
 * bounded on non-finite input. They also check that SVG path strings parse and write back through
 * to_svg, and that dashing splits lines or returns them unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "platform/geom/geom.h"

using namespace platform::geom;

TEST(Affine, ComposesRightToLeftAndInverts) {
  // Scaling is applied first, so (1,1) becomes (2,2) and then (12,7): the product reads right to
  // left.
  Affine t = Affine::translate(10, 5) * Affine::scale(2);
  EXPECT_EQ(t.apply({1, 1}), (Point{12, 7}));
  Affine inv = t.inverse();
  Point p = inv.apply(t.apply({3.5, -2}));
  EXPECT_NEAR(p.x, 3.5, 1e-12);
  EXPECT_NEAR(p.y, -2, 1e-12);
  // A singular transform's inverse is expected to be all zeros.
  EXPECT_EQ(Affine::scale(0).inverse(), (Affine{0, 0, 0, 0, 0, 0}));
  Point r = Affine::rotate(std::numbers::pi / 2).apply({1, 0});
  EXPECT_NEAR(r.x, 0, 1e-12);
  EXPECT_NEAR(r.y, 1, 1e-12);
}

TEST(RoundedRect, ClampsRadiiToHalfTheShorterSide) {
  // The corners are given out of order and are normalised to {0,0,10,4}; the radius 9 is clamped
  // to 2, half of the shorter side 4.
  auto rr = RoundedRect::from_rect({10, 0, 0, 4}, 9);
  EXPECT_EQ(rr.rect, (Rect{0, 0, 10, 4}));
  EXPECT_EQ(rr.radii, RoundedRectRadii::uniform(2));
  // A negative radius clamps to zero.
  EXPECT_EQ(RoundedRect::from_rect({0, 0, 10, 10}, -3).radii, RoundedRectRadii::uniform(0));
}

TEST(Flatten, StaysWithinToleranceOfACircle) {
  BezPath p = circle_path({{50, 50}, 40});
  int lines = 0;
  double worst = 0;
  flatten(p, 0.1, [&](const PathEl& el) {
    if (el.verb != PathVerb::LineTo)
      return;
    ++lines;
    // Each line endpoint's distance from the centre is compared with radius 40.
    worst = std::max(worst, std::abs(el.p[0].distance({50, 50}) - 40));
  });
  EXPECT_GT(lines, 16);
  EXPECT_LT(worst, 0.1);
}

TEST(Flatten, NonFiniteInputStaysBounded) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // A curve with a non-finite point is one line; a bad tolerance falls back to the default.
  const struct {
    Point ctrl;
    double tolerance;
    int min_lines, max_lines;
  } cases[] = {
      {{nan, 0}, 0.25, 2, 2},    {{0, nan}, 0.25, 2, 2}, {{inf, 0}, 0.25, 2, 2},
      {{-inf, inf}, 0.25, 2, 2}, {{nan, nan}, 0, 2, 2},  {{5, 5}, nan, 3, 40},
      {{5, 5}, inf, 2, 2},       {{5, 5}, -inf, 3, 40},
  };
  // Each path is a quadratic followed by a cubic, so two lines means one line per curve; only the
  // NaN and -inf tolerances subdivide, giving 3 to 40 lines.
  for (const auto& c : cases) {
    BezPath p;
    p.move_to({0, 0});
    p.quad_to(c.ctrl, {10, 0});
    p.curve_to(c.ctrl, c.ctrl, {20, 0});
    int lines = 0;
    flatten(p, c.tolerance, [&](const PathEl& el) { lines += el.verb == PathVerb::LineTo; });
    EXPECT_GE(lines, c.min_lines) << c.ctrl.x << "," << c.ctrl.y << " tol " << c.tolerance;
    EXPECT_LE(lines, c.max_lines) << c.ctrl.x << "," << c.ctrl.y << " tol " << c.tolerance;
  }
}

TEST(SvgPath, ParsesCommandsAndImplicitRepeats) {
  struct Case {
    const char* d;
    std::string expect;
  };
  // Relative and implicit commands resolve against the current point: "m1 1 2 2 3 3" gives (3,3)
  // and then (6,6). T reflects the control (5,5) about (10,0) to (15,-5), and S reflects (5,5)
  // about (5,0) to (5,-5).
  const Case cases[] = {
      {"M0 0L10 0", "M0,0 L10,0"},
      {"m1 1 2 2 3 3z", "M1,1 L3,3 L6,6 Z"},
      {"M0,0 H5 V5 h-5 v-5", "M0,0 L5,0 L5,5 L0,5 L0,0"},
      {"M0 0Q5 5 10 0T20 0", "M0,0 Q5,5 10,0 Q15,-5 20,0"},
      {"M0 0C0 5 5 5 5 0S10-5 10 0", "M0,0 C0,5 5,5 5,0 C5,-5 10,-5 10,0"},
      {"M.5.5L1e1-1", "M0.5,0.5 L10,-1"},
  };
  for (const auto& c : cases) {
    auto p = parse_svg_path(c.d);
    ASSERT_TRUE(p.has_value()) << c.d;
    EXPECT_EQ(to_svg(*p), c.expect) << c.d;
  }
}

TEST(SvgPath, ArcEndsAtItsEndpointAndRejectsGarbage) {
  auto p = parse_svg_path("M0 0 A10 10 0 0 1 20 0");
  ASSERT_TRUE(p.has_value());
  auto els = p->elements();
  // The arc becomes cubics that end exactly at its endpoint.
  EXPECT_EQ(els.back().verb, PathVerb::CurveTo);
  EXPECT_EQ(els.back().p[2], (Point{20, 0}));
  // A path must start with a move; "X" is an unknown command and "M0" lacks a coordinate. The
  // empty string is still a valid, empty path.
  EXPECT_FALSE(parse_svg_path("L10 10").has_value());
  EXPECT_FALSE(parse_svg_path("M0 0 X").has_value());
  EXPECT_FALSE(parse_svg_path("M0").has_value());
  EXPECT_TRUE(parse_svg_path("").has_value());
}

TEST(SvgPath, ArcWhoseRadiiOverflowBecomesALine) {
  // Overflowing radii, endpoints or rotation still parse, ending in a line or a cubic within six
  // elements.
  for (const char* d : {"M0 0 A1e200 1e200 0 0 1 20 0", "M0 0 A1e200 1 0 0 1 20 0",
                        "M1e308 0 A10 10 0 0 1 -1e308 0", "M0 0 A10 10 1e308 0 1 20 0"}) {
    auto p = parse_svg_path(d);
    ASSERT_TRUE(p.has_value()) << d;
    const auto& last = p->elements().back();
    EXPECT_TRUE(last.verb == PathVerb::LineTo || last.verb == PathVerb::CurveTo) << d;
    EXPECT_LE(p->elements().size(), 6u) << d;
  }
}

TEST(SvgPath, RefusesCoordinatesThatOverflow) {
  // Each number is finite; the point it makes is not, and could not be written back.
  for (const char* d :
       {"M1e308 0 l1e308 0", "m1e308 0 1e308 0", "M0 0 h1e308 h1e308 h1e308", "M0 1e308 v1e308",
        "M1e308 0 C-1e308 0 0 0 1e308 0 S0 0 0 0", "M1e308 0 Q-1e308 0 1e308 0 T0 0",
        "M1e308 0 a1 1 0 0 1 1e308 0", "M0 0 L1e309 0"}) {
    auto p = parse_svg_path(d);
    ASSERT_FALSE(p.has_value()) << d;
    EXPECT_FALSE(p.error().message.empty()) << d;
  }
  // At the edge of the range a path still parses, and its written form parses again.
  auto edge = parse_svg_path("M1e308 0 l-1e308 0 L-1.7e308 1e-300");
  ASSERT_TRUE(edge.has_value());
  EXPECT_TRUE(parse_svg_path(to_svg(*edge)).has_value()) << to_svg(*edge);
}

TEST(Dash, CutsALineIntoOnAndOffPieces) {
  BezPath line;
  line.move_to({0, 0});
  line.line_to({10, 0});
  const double pattern[] = {2, 3};
  BezPath d = dash(line, 0, pattern, 0.1);
  // The pattern {2,3} gives on 0-2, off 2-5, on 5-7, off 7-10. Offset 1 leaves 1 unit of the first
  // dash, so the pieces are 0-1, 4-6 and 9-10.
  EXPECT_EQ(to_svg(d), "M0,0 L2,0 M5,0 L7,0");
  EXPECT_EQ(to_svg(dash(line, 1, pattern, 0.1)), "M0,0 L1,0 M4,0 L6,0 M9,0 L10,0");
}

TEST(Dash, TooManyPiecesOrAnInfiniteLengthDrawUndashed) {
  const double inf = std::numeric_limits<double>::infinity();
  const double short_pattern[] = {3, 2};
  const double coarse_pattern[] = {0x1p50, 0x1p50};
  const struct {
    Point end;
    std::span<const double> pattern;
    int dashes; // -1: returned undashed
  } cases[] = {
      {{1e17, 0}, short_pattern, -1},   // 4e16 dashes: far past the limit
      {{inf, 0}, short_pattern, -1},    // no finite length
      {{0x1p54, 0}, coarse_pattern, 8}, // positions past 2^53 still advance
      {{1000, 0}, short_pattern, 200},
  };
  for (const auto& c : cases) {
    BezPath line;
    line.move_to({0, 0});
    line.line_to(c.end);
    const BezPath d = dash(line, 0, c.pattern, 0.1);
    if (c.dashes < 0) {
      // An undashed result equals the input path.
      EXPECT_EQ(d, line) << c.end.x;
      continue;
    }
    int moves = 0;
    for (const PathEl& el : d.elements())
      moves += el.verb == PathVerb::MoveTo;
    EXPECT_EQ(moves, c.dashes) << c.end.x;
  }
}
