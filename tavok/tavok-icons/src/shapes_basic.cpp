// Shapes of files, editing marks, navigation and notices (icons 0 to 22).

#include "catalogue.h"
#include "pen.h"
#include "tavok_icons/shapes.h"

#include <cmath>
#include <numbers>

namespace tavok_icons {

using detail::Pen;
using platform::geom::BezPath;
using platform::geom::Point;

// Approximates a circle with n straight segments, stepping the angle by 2π / n from the point (cx
// + r, cy). It uses n + 1 points and no close_path, so the last point returns near the first and
// the outline stays an open chain. For n = 4 and r = 1 about (0, 0), it gives (1, 0), (0, 1), (−1,
// 0), (0, −1) and back to about (1, 0). n must be positive, since with n = 0 the first angle is 0
// / 0.
BezPath path_circle(double cx, double cy, double r, int n) {
  BezPath p;
  for (int k = 0; k <= n; ++k) {
    const double a = k * 2.0 * std::numbers::pi / n;
    const Point at{cx + r * std::cos(a), cy + r * std::sin(a)};
    if (k == 0)
      p.move_to(at);
    else
      p.line_to(at);
  }
  return p;
}

} // namespace tavok_icons

namespace tavok_icons::detail {

// The outline cuts the top right corner from (14, 3) to (19, 8), and the second chain draws the
// fold between those same two points.
BezPath path_file() {
  return Pen()
      .closed({{6, 3}, {14, 3}, {19, 8}, {19, 21}, {6, 21}})
      .chain({{14, 3}, {14, 8}, {19, 8}})
      .take();
}

BezPath path_folder() {
  return Pen().closed({{3, 8}, {3, 19}, {21, 19}, {21, 8}, {11, 8}, {9, 5}, {3, 5}}).take();
}

BezPath path_folder_open() {
  return Pen()
      .chain({{3, 8}, {3, 19}, {21, 19}, {23, 11}, {7, 11}, {5, 19}})
      .chain({{3, 8}, {9, 8}, {11, 11}, {21, 11}})
      .take();
}

BezPath path_save() {
  return Pen()
      .closed({{4, 4}, {17, 4}, {20, 7}, {20, 20}, {4, 20}})
      .chain({{8, 4}, {8, 9}, {15, 9}, {15, 4}})
      .rect(7, 13, 17, 20)
      .take();
}

BezPath path_open() {
  return Pen()
      .closed({{3, 19}, {3, 8}, {9, 8}, {11, 10}, {21, 10}, {21, 19}})
      .chain({{12, 2}, {12, 14}})
      .chain({{9, 11}, {12, 14}, {15, 11}})
      .take();
}

BezPath path_plus() {
  return Pen().chain({{12, 5}, {12, 19}}).chain({{5, 12}, {19, 12}}).take();
}

BezPath path_minus() {
  return Pen().chain({{5, 12}, {19, 12}}).take();
}

BezPath path_x() {
  return Pen().chain({{6, 6}, {18, 18}}).chain({{18, 6}, {6, 18}}).take();
}

BezPath path_check() {
  return Pen().chain({{5, 13}, {10, 18}, {20, 6}}).take();
}

BezPath path_edit() {
  return Pen()
      .closed({{4, 20}, {8, 19}, {20, 7}, {17, 4}, {5, 16}})
      .chain({{14, 7}, {17, 10}})
      .take();
}

BezPath path_trash() {
  return Pen()
      .chain({{4, 6}, {20, 6}})
      .chain({{9, 6}, {9, 4}, {15, 4}, {15, 6}})
      .chain({{6, 6}, {7, 21}, {17, 21}, {18, 6}})
      .chain({{10, 10}, {10, 17}})
      .chain({{14, 10}, {14, 17}})
      .take();
}

// Every point goes through the same rotation, so the chevron keeps its 12-unit width and 6-unit
// height in any direction.
BezPath path_chevron(double degrees) {
  const double a = degrees * std::numbers::pi / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  auto turn = [&](Point p) {
    return Point{12 + (p.x - 12) * c - (p.y - 12) * s, 12 + (p.x - 12) * s + (p.y - 12) * c};
  };
  return Pen().chain({turn({6, 14}), turn({12, 8}), turn({18, 14})}).take();
}

BezPath path_home() {
  return Pen()
      .chain({{3, 12}, {12, 4}, {21, 12}})
      .chain({{5, 11}, {5, 20}, {19, 20}, {19, 11}})
      .chain({{10, 20}, {10, 14}, {14, 14}, {14, 20}})
      .take();
}

// The handle starts at (14.5, 14.5), about 5.66 from the lens centre, so it begins just outside
// the 5.5 rim.
BezPath path_search() {
  return Pen().circle(10.5, 10.5, 5.5, 24).chain({{14.5, 14.5}, {20, 20}}).take();
}

BezPath path_info() {
  return Pen().circle(12, 12, 9, 32).chain({{12, 7}, {12, 8.5}}).chain({{12, 11}, {12, 17}}).take();
}

BezPath path_warning() {
  return Pen()
      .closed({{12, 3}, {22, 21}, {2, 21}})
      .chain({{12, 10}, {12, 15}})
      .chain({{12, 17.5}, {12, 18.5}})
      .take();
}

BezPath path_error() {
  return Pen()
      .circle(12, 12, 9, 32)
      .chain({{8.5, 8.5}, {15.5, 15.5}})
      .chain({{15.5, 8.5}, {8.5, 15.5}})
      .take();
}

// The two extra chains are the rim, 1.5 wider than the dome on each side, and the clapper below
// it.
BezPath path_bell() {
  // The dome flares a little at its foot; the close runs along the rim.
  return Pen()
      .move({5, 17})
      .cubic({7, 15}, {6.5, 5}, {12, 5})
      .cubic({17.5, 5}, {17, 15}, {19, 17})
      .close()
      .chain({{3.5, 17}, {20.5, 17}})
      .chain({{10.5, 20}, {13.5, 20}})
      .take();
}

// Draws a 16-point star in which even steps reach radius 9.5 and odd steps radius 6.5, giving 8
// teeth. The move places step 0 at (12 + 9.5, 12), so the loop starts at 1 and close() joins step
// 15 back to it; a circle of radius 3 adds the hole.
BezPath path_settings() {
  Pen pen;
  pen.move({21.5, 12});
  for (int i = 1; i < 16; ++i) {
    const double a = i * 2.0 * std::numbers::pi / 16;
    const double r = i % 2 == 0 ? 9.5 : 6.5;
    pen.line({12 + r * std::cos(a), 12 + r * std::sin(a)});
  }
  return pen.close().circle(12, 12, 3, 16).take();
}

BezPath path_more() {
  return Pen().circle(6, 12, 1.5, 12).circle(12, 12, 1.5, 12).circle(18, 12, 1.5, 12).take();
}

} // namespace tavok_icons::detail
