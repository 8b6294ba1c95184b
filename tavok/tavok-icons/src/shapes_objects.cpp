// Shapes of things: nature, people, devices and tools of the desktop (icons 50 to 69).

#include "catalogue.h"
#include "pen.h"
#include "tavok_icons/shapes.h"

#include <cmath>
#include <numbers>

namespace tavok_icons::detail {
namespace {

// An open polygonal arc of `steps` segments about (cx, cy), angles in radians.
Pen& arc(Pen& pen, double cx, double cy, double r, double start, double sweep, int steps) {
  // Emits steps + 1 points, a move and then lines, as one open subpath; 28 steps give 29 points.
  for (int k = 0; k <= steps; ++k) {
    const double a = start + sweep * k / steps;
    // y grows with sin, so on this y-down grid a positive sweep turns clockwise.
    const platform::geom::Point p{cx + r * std::cos(a), cy + r * std::sin(a)};
    if (k == 0)
      pen.move(p);
    else
      pen.line(p);
  }
  return pen;
}

// The face shared by path_clock and path_clock_at is a 28-segment circle of radius 8.5 about (12,
// 12).
Pen clock_face() {
  // std::move makes the chained result an rvalue, so the returned Pen is moved, not copied, from
  // the temporary.
  return std::move(Pen().circle(12, 12, 8.5, 28));
}

} // namespace

// At y 9.3 the radius-9 rim's half-width is about 8.59, so parallels from x 3.6 to 20.4 stop just
// inside it.
BezPath path_globe() {
  return Pen()
      .circle(12, 12, 9, 32)
      .move({12, 3})
      .cubic({6.5, 7}, {6.5, 17}, {12, 21})
      .move({12, 3})
      .cubic({17.5, 7}, {17.5, 17}, {12, 21})
      .chain({{3.6, 9.3}, {20.4, 9.3}})
      .chain({{3.6, 14.7}, {20.4, 14.7}})
      .take();
}

// (6.6, 11.5) lies on the taller peak's left slope, and the chain caps its apex at (8.5, 8).
BezPath path_mountain() {
  return Pen()
      .closed({{2, 20}, {8.5, 8}, {13, 15}, {16, 11}, {22, 20}})
      .chain({{6.6, 11.5}, {8.5, 8}, {10.3, 11}})
      .take();
}

// The stem (5, 19), the tip (19, 5) and the midrib all lie on the diagonal x + y = 24.
BezPath path_leaf() {
  return Pen()
      .move({5, 19})
      .cubic({5, 9}, {12, 4}, {19, 5})
      .cubic({20, 12}, {15, 19}, {5, 19})
      .close()
      .chain({{7.5, 16.5}, {16.5, 7.5}})
      .take();
}

BezPath path_user() {
  return Pen()
      .circle(12, 8, 4, 24)
      .move({4.5, 20})
      .cubic({4.5, 14.5}, {19.5, 14.5}, {19.5, 20})
      .take();
}

BezPath path_droplet() {
  // Vertical tangents at the widest points, (18.5, 15) and (5.5, 15).
  return Pen()
      .move({12, 3})
      .cubic({12, 3}, {18.5, 10}, {18.5, 15})
      .cubic({18.5, 18.6}, {15.6, 21.5}, {12, 21.5})
      .cubic({8.4, 21.5}, {5.5, 18.6}, {5.5, 15})
      .cubic({5.5, 10}, {12, 3}, {12, 3})
      .close()
      .take();
}

BezPath path_clock() {
  return clock_face().chain({{12, 12}, {12, 6.5}}).chain({{12, 12}, {16, 13.5}}).take();
}

BezPath path_power() {
  // Open at the top: a gap of 1.1 radians about straight up.
  Pen pen;
  // Radius 7 about (12, 13), starting 0.55 rad right of straight up: the first point is (15.659,
  // 7.032) and the 29th is its mirror (8.341, 7.032).
  arc(pen, 12, 13, 7, -std::numbers::pi / 2 + 0.55, 2 * std::numbers::pi - 1.1, 28);
  return pen.chain({{12, 4}, {12, 12}}).take();
}

BezPath path_mail() {
  return Pen().rect(3.5, 6, 20.5, 18).chain({{3.5, 6.5}, {12, 13}, {20.5, 6.5}}).take();
}

BezPath path_keyboard() {
  Pen pen;
  pen.rect(2.5, 7, 21.5, 17);
  for (double x : {5.5, 9.0, 12.5, 16.0})
    pen.chain({{x, 10}, {x + 1.6, 10}});
  return pen.chain({{8, 13.8}, {16, 13.8}}).take();
}

BezPath path_palette() {
  // Each circle is a move plus one line per segment, left open: 29 + 13 + 11 + 11 + 11 = 75
  // elements.
  return Pen()
      .circle(12, 12, 8.5, 28)
      .circle(12, 16.5, 1.8, 12)
      .circle(8.3, 9, 1, 10)
      .circle(12, 7.4, 1, 10)
      .circle(15.7, 9.4, 1, 10)
      .take();
}

BezPath path_lock() {
  return Pen()
      .rect(6, 11, 18, 20)
      .move({8.5, 11})
      .line({8.5, 8})
      .cubic({8.5, 5}, {15.5, 5}, {15.5, 8})
      .line({15.5, 11})
      .take();
}

BezPath path_key() {
  // The shaft starts about 3.54 from the bow's centre, on its radius-3.5 rim.
  return Pen()
      .circle(8, 8, 3.5, 18)
      .chain({{10.5, 10.5}, {19, 19}})
      .chain({{16.5, 16.5}, {19, 14}})
      .take();
}

BezPath path_monitor() {
  return Pen().rect(3, 5, 21, 16).chain({{9.5, 19}, {14.5, 19}}).chain({{12, 16}, {12, 19}}).take();
}

BezPath path_sparkle() {
  return Pen()
      .closed({{12, 3},
               {13.7, 10.3},
               {21, 12},
               {13.7, 13.7},
               {12, 21},
               {10.3, 13.7},
               {3, 12},
               {10.3, 10.3}})
      .take();
}

BezPath path_mic() {
  return Pen()
      .move({9, 6})
      .cubic({9, 3.5}, {15, 3.5}, {15, 6})
      .line({15, 11})
      .cubic({15, 13.5}, {9, 13.5}, {9, 11})
      .close()
      .move({6.5, 11})
      .cubic({6.5, 16}, {17.5, 16}, {17.5, 11})
      .chain({{12, 16}, {12, 20}})
      .chain({{8.5, 20}, {15.5, 20}})
      .take();
}

// The top cubic reaches y 5 at its middle, so the button line from (12, 5) starts on the outline.
BezPath path_mouse() {
  return Pen()
      .move({7, 8})
      .cubic({7, 4}, {17, 4}, {17, 8})
      .line({17, 16})
      .cubic({17, 20}, {7, 20}, {7, 16})
      .close()
      .chain({{12, 5}, {12, 9}})
      .take();
}

BezPath path_cloud() {
  return Pen()
      .move({7, 17})
      .cubic({3.5, 17}, {3.5, 12}, {7, 12})
      .cubic({7, 7.5}, {13.5, 7}, {14.5, 11})
      .cubic({18.5, 10.5}, {20.5, 16}, {17, 17})
      .close()
      .take();
}

BezPath path_moon() {
  return Pen()
      .move({15, 4.5})
      .cubic({9, 6}, {9, 18}, {15, 19.5})
      .cubic({10, 17}, {10, 7}, {15, 4.5})
      .close()
      .take();
}

BezPath path_refresh() {
  // Open on the left; the arrowhead's middle point is the arc's end.
  Pen pen;
  // Ends at angle 2.2: (12 + 7 cos 2.2, 12 + 7 sin 2.2) ≈ (7.880, 17.659), which is the
  // arrowhead's middle point.
  arc(pen, 12, 12, 7, -2.2, 4.4, 24);
  return pen.chain({{6.280492, 15.759475}, {7.880492, 17.659475}, {10.080492, 16.959475}}).take();
}

BezPath path_puzzle() {
  return Pen()
      .move({5, 9})
      .line({9.5, 9})
      .cubic({9.5, 6}, {14.5, 6}, {14.5, 9})
      .line({19, 9})
      .line({19, 19})
      .line({5, 19})
      .close()
      .take();
}

} // namespace tavok_icons::detail

namespace tavok_icons {

// Angles run clockwise from 12 o'clock (x = sin, y = -cos); with hands 4.4 and 6.2 long, 3:00
// gives tips at (16.4, 12) and (12, 5.8).
platform::geom::BezPath path_clock_at(std::uint8_t hour, std::uint8_t minute) {
  // Minutes wrap without carrying into the hour: 0:75 draws as 0:15.
  const double m = minute % 60;
  // The hour wraps at 12, so 15 draws as 3, and it advances by the minute's fraction.
  const double h = hour % 12 + m / 60.0;
  const double a = h * 2.0 * std::numbers::pi / 12.0;
  const double b = m * 2.0 * std::numbers::pi / 60.0;
  return detail::clock_face()
      .chain({{12, 12}, {12 + 4.4 * std::sin(a), 12 - 4.4 * std::cos(a)}})
      .chain({{12, 12}, {12 + 6.2 * std::sin(b), 12 - 6.2 * std::cos(b)}})
      .take();
}

} // namespace tavok_icons
