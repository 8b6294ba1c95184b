// Shapes of the drawing tools and selections (icons 70 to 89), with `trim` and the ellipse
// of `circle`, which share their helpers.

#include "catalogue.h"
#include "pen.h"

namespace tavok_icons::detail {
namespace {

// Bézier control distance of a quarter ellipse, as a fraction of its radius.
constexpr double kKappa = 0.5522847498307936;

// The four corner Ls of a dashed square (4, 4)-(20, 20), arms 3.5 long.
Pen& marquee_corners(Pen& pen) {
  // Each chain is one corner's L, going clockwise from the top-left, with its vertex on the
  // square's corner; path_marquee and path_trim both use them.
  return pen.chain({{4, 7.5}, {4, 4}, {7.5, 4}})
      .chain({{16.5, 4}, {20, 4}, {20, 7.5}})
      .chain({{20, 16.5}, {20, 20}, {16.5, 20}})
      .chain({{7.5, 20}, {4, 20}, {4, 16.5}});
}

} // namespace

BezPath path_copy() {
  // The back sheet is an open chain that stops at (16, 8) and (8, 16), where the front square,
  // drawn last, covers it.
  return Pen().chain({{16, 8}, {16, 4}, {4, 4}, {4, 16}, {8, 16}}).rect(8, 8, 20, 20).take();
}

BezPath path_move() {
  // Two full axes, then four heads, each 6 wide and 3 deep, at the axis ends 2.5 and 21.5.
  return Pen()
      .chain({{12, 2.5}, {12, 21.5}})
      .chain({{2.5, 12}, {21.5, 12}})
      .chain({{9, 5.5}, {12, 2.5}, {15, 5.5}})
      .chain({{9, 18.5}, {12, 21.5}, {15, 18.5}})
      .chain({{5.5, 9}, {2.5, 12}, {5.5, 15}})
      .chain({{18.5, 9}, {21.5, 12}, {18.5, 15}})
      .take();
}

BezPath path_eyedropper() {
  return Pen()
      .closed({{3.5, 20.5}, {5.5, 15.5}, {13, 8}, {16, 11}, {8.5, 18.5}})
      .closed({{14.5, 4}, {20, 9.5}, {17, 12.5}, {11.5, 7}})
      .take();
}

BezPath path_marquee() {
  Pen pen;
  marquee_corners(pen);
  // Each edge gets a dash from 10.5 to 13.5 between corner arms ending at 7.5 and 16.5, leaving
  // gaps of 3.
  return pen.chain({{10.5, 4}, {13.5, 4}})
      .chain({{20, 10.5}, {20, 13.5}})
      .chain({{13.5, 20}, {10.5, 20}})
      .chain({{4, 13.5}, {4, 10.5}})
      .take();
}

BezPath path_bucket() {
  // The handle is an open cubic over the pail's rim; the drop on the right is a separate closed
  // subpath.
  return Pen()
      .closed({{4, 7.5}, {16, 7.5}, {14, 20}, {6, 20}})
      .move({6.5, 7.5})
      .cubic({6.5, 3}, {13.5, 3}, {13.5, 7.5})
      .move({19.5, 11})
      .cubic({21.5, 14}, {21.5, 16.5}, {19.5, 16.5})
      .cubic({17.5, 16.5}, {17.5, 14}, {19.5, 11})
      .close()
      .take();
}

BezPath path_brush() {
  // The third chain's last point is where the cubics start, so the bristle tuft from (9, 10) is
  // one closed subpath.
  return Pen()
      .chain({{20.5, 3.5}, {13, 11}})
      .chain({{10.5, 8.5}, {15.5, 13.5}})
      .chain({{9, 10}, {14, 15}, {10.5, 18.5}})
      .cubic({8.5, 20.5}, {6, 20}, {3.5, 20.5})
      .cubic({4, 18}, {3.5, 15.5}, {5.5, 13.5})
      .close()
      .take();
}

BezPath path_eraser() {
  // The outline is a tilted rectangle; the band runs parallel to its short sides, and the floor
  // line runs under it at y 20.
  return Pen()
      .closed({{9.5, 3.5}, {20.5, 14.5}, {15, 20}, {4, 9}})
      .chain({{15, 9}, {9.5, 14.5}})
      .chain({{10, 20}, {21, 20}})
      .take();
}

BezPath path_gradient() {
  return Pen()
      .rect(4, 4, 20, 20)
      .chain({{5, 19}, {19, 5}})
      .chain({{9, 19}, {19, 9}})
      .chain({{13.5, 19}, {19, 13.5}})
      .take();
}

BezPath path_wand() {
  return Pen()
      .chain({{3.5, 20.5}, {13, 11}})
      .chain({{17.5, 3}, {17.5, 9}})
      .chain({{14.5, 6}, {20.5, 6}})
      .chain({{8, 3.5}, {8, 7.5}})
      .chain({{6, 5.5}, {10, 5.5}})
      .take();
}

BezPath path_lasso() {
  // Ellipse about (12, 10.5), radii 9 and 6.5, clockwise from the top.
  const double kx = 9 * kKappa, ky = 6.5 * kKappa;
  // kx and ky come to about 4.97 and 3.59. The control box spans x 3 to 21 and y 4 to 20.5 (the
  // tail's end), which gives 18 by 16.5.
  return Pen()
      .move({12, 4})
      .cubic({12 + kx, 4}, {21, 10.5 - ky}, {21, 10.5})
      .cubic({21, 10.5 + ky}, {12 + kx, 17}, {12, 17})
      .cubic({12 - kx, 17}, {3, 10.5 + ky}, {3, 10.5})
      .cubic({3, 10.5 - ky}, {12 - kx, 4}, {12, 4})
      .close()
      .move({7, 15.8})
      .cubic({6, 18.5}, {7.5, 20}, {9.5, 20.5})
      .take();
}

BezPath path_polygon() {
  return Pen().closed({{4, 9}, {11, 3.5}, {20, 8}, {17, 19.5}, {7, 20.5}}).take();
}

BezPath path_type() {
  return Pen()
      .chain({{5, 6.5}, {5, 4}, {19, 4}, {19, 6.5}})
      .chain({{12, 4}, {12, 20}})
      .chain({{8.5, 20}, {15.5, 20}})
      .take();
}

BezPath path_stamp() {
  // A base line and the pad, then a neck that narrows from the pad's top edge at y 15 to y 9.5,
  // where the knob begins.
  return Pen()
      .chain({{3.5, 20.5}, {20.5, 20.5}})
      .rect(5.5, 15, 18.5, 18)
      .chain({{8, 15}, {9.5, 9.5}, {14.5, 9.5}, {16, 15}})
      .move({9.5, 9.5})
      .line({9.5, 6})
      .cubic({9.5, 3}, {14.5, 3}, {14.5, 6})
      .line({14.5, 9.5})
      .take();
}

BezPath path_bandage() {
  // The strip's long sides lie on x + y = 19.8 and x + y = 28.2, and each rounded end is one
  // cubic; the two inner lines cross the middle.
  return Pen()
      .move({3.9, 15.9})
      .line({15.9, 3.9})
      .cubic({18, 1.8}, {22.2, 6}, {20.1, 8.1})
      .line({8.1, 20.1})
      .cubic({6, 22.2}, {1.8, 18}, {3.9, 15.9})
      .close()
      .chain({{11.3, 8.5}, {15.5, 12.7}})
      .chain({{8.5, 11.3}, {12.7, 15.5}})
      .take();
}

BezPath path_pen() {
  return Pen()
      .closed({{20.5, 3.5}, {10, 8}, {4.5, 19.5}, {16, 14}})
      .chain({{4.5, 19.5}, {13, 11}})
      .take();
}

BezPath path_layers() {
  return Pen()
      .closed({{12, 3}, {21, 8}, {12, 13}, {3, 8}})
      .chain({{3, 12}, {12, 17}, {21, 12}})
      .chain({{3, 16}, {12, 21}, {21, 16}})
      .take();
}

BezPath path_select_all() {
  // Copies all eight open subpaths of path_marquee, then adds a check mark.
  return Pen().append(path_marquee()).chain({{8, 12}, {11, 15}, {16.5, 8.5}}).take();
}

BezPath path_expand() {
  // Four arrows point out from the centre square, each a shaft plus an L head at the 3.5 corner.
  return Pen()
      .rect(9, 9, 15, 15)
      .chain({{7, 7}, {3.5, 3.5}})
      .chain({{3.5, 7}, {3.5, 3.5}, {7, 3.5}})
      .chain({{17, 7}, {20.5, 3.5}})
      .chain({{17, 3.5}, {20.5, 3.5}, {20.5, 7}})
      .chain({{7, 17}, {3.5, 20.5}})
      .chain({{3.5, 17}, {3.5, 20.5}, {7, 20.5}})
      .chain({{17, 17}, {20.5, 20.5}})
      .chain({{20.5, 17}, {20.5, 20.5}, {17, 20.5}})
      .take();
}

BezPath path_contract() {
  // The arrows are reversed here: heads at 10.5 and 13.5 point in toward the centre.
  return Pen()
      .rect(3.5, 3.5, 20.5, 20.5)
      .chain({{6.5, 6.5}, {10.5, 10.5}})
      .chain({{10.5, 7}, {10.5, 10.5}, {7, 10.5}})
      .chain({{17.5, 6.5}, {13.5, 10.5}})
      .chain({{13.5, 7}, {13.5, 10.5}, {17, 10.5}})
      .chain({{6.5, 17.5}, {10.5, 13.5}})
      .chain({{10.5, 17}, {10.5, 13.5}, {7, 13.5}})
      .chain({{17.5, 17.5}, {13.5, 13.5}})
      .chain({{13.5, 17}, {13.5, 13.5}, {17, 13.5}})
      .take();
}

BezPath path_scissors() {
  return Pen()
      .circle(7.5, 18, 2.6, 20)
      .circle(16.5, 18, 2.6, 20)
      .chain({{5.5, 3.5}, {15.5, 15.8}})
      .chain({{18.5, 3.5}, {8.5, 15.8}})
      .take();
}

BezPath path_trim() {
  Pen pen;
  pen.rect(9, 9, 15, 15);
  // The same corner Ls as path_marquee, around a smaller closed square from 9 to 15.
  return marquee_corners(pen).take();
}

BezPath path_circulo() {
  // Ellipse about (12, 12), radii 8.5 and 6.5, clockwise from the left.
  const double kx = 8.5 * kKappa, ky = 6.5 * kKappa;
  // kx and ky come to about 4.69 and 3.59, and the control box is 17 by 13.
  return Pen()
      .move({3.5, 12})
      .cubic({3.5, 12 - ky}, {12 - kx, 5.5}, {12, 5.5})
      .cubic({12 + kx, 5.5}, {20.5, 12 - ky}, {20.5, 12})
      .cubic({20.5, 12 + ky}, {12 + kx, 18.5}, {12, 18.5})
      .cubic({12 - kx, 18.5}, {3.5, 12 + ky}, {3.5, 12})
      .close()
      .take();
}

} // namespace tavok_icons::detail
