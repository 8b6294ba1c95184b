// Shapes of image editing: clipboard, transforms, primitives and adjustments (icons 90 to
// 119; `trim` and `circle` live with the selection tools).

#include "catalogue.h"
#include "pen.h"

#include <initializer_list>

namespace tavok_icons::detail {
namespace {

// x ↦ 24 − x: the same shape seen in a vertical mirror.
BezPath mirrored(BezPath path) {
  // path_rotate uses this for the counter-clockwise arrow; its start point (19, 12) goes to (5,
  // 12). A mirror reverses the sense of rotation, which is why it turns one arrow into the other.
  path.apply_affine(platform::geom::Affine{-1, 0, 0, 1, 24, 0});
  return path;
}

} // namespace

// The board is an open chain with a gap from x = 9 to 15 at the top, where the closed clip sits
// over it.
BezPath path_paste() {
  return Pen()
      .chain({{9, 5}, {5.5, 5}, {5.5, 20.5}, {18.5, 20.5}, {18.5, 5}, {15, 5}})
      .closed({{9, 7}, {9, 3.5}, {15, 3.5}, {15, 7}})
      .take();
}

// The back sheet stops at (15, 7.5) and (7.5, 15), where the front square begins, so its lines
// never cross it. The plus is centred at (19.5, 18.25), with arms about 2.7 long each way.
BezPath path_duplicate() {
  return Pen()
      .chain({{15, 7.5}, {15, 4}, {4, 4}, {4, 15}, {7.5, 15}})
      .rect(7.5, 7.5, 16.5, 16.5)
      .chain({{19.5, 15.5}, {19.5, 21}})
      .chain({{16.8, 18.25}, {22.2, 18.25}})
      .take();
}

BezPath path_crop() {
  return Pen().chain({{7, 2.5}, {7, 17}, {21.5, 17}}).chain({{2.5, 7}, {17, 7}, {17, 21.5}}).take();
}

BezPath path_mask() {
  return Pen().rect(3.5, 4, 14.5, 15).circle(15.5, 15.5, 5, 28).take();
}

// The diameter splits the circle of radius 8.5, and the stripes lie in its right half. The middle
// stripe ends at 20.3, just short of the rim at 20.5.
BezPath path_invert() {
  return Pen()
      .circle(12, 12, 8.5, 32)
      .chain({{12, 3.5}, {12, 20.5}})
      .chain({{14, 8}, {19, 8}})
      .chain({{14, 12}, {20.3, 12}})
      .chain({{14, 16}, {19, 16}})
      .take();
}

// vertical draws the dashed axis across at y = 12 with triangles above and below; otherwise the
// axis runs down x = 12 with triangles left and right.
BezPath path_mirror(bool vertical) {
  if (vertical)
    return Pen()
        .chain({{3, 12}, {7, 12}})
        .chain({{10, 12}, {14, 12}})
        .chain({{17, 12}, {21, 12}})
        .closed({{7, 9.5}, {12, 4}, {17, 9.5}})
        .closed({{7, 14.5}, {12, 20}, {17, 14.5}})
        .take();
  return Pen()
      .chain({{12, 3}, {12, 7}})
      .chain({{12, 10}, {12, 14}})
      .chain({{12, 17}, {12, 21}})
      .closed({{9.5, 7}, {4, 12}, {9.5, 17}})
      .closed({{14.5, 7}, {20, 12}, {14.5, 17}})
      .take();
}

BezPath path_square() {
  return Pen().rect(3.5, 6, 20.5, 18).take();
}

// 2.2 is 0.55 of the radius, the usual ratio for a cubic that stays close to a quarter circle.
BezPath path_rounded_square() {
  // Corners of radius 4, each one cubic with controls 2.2 beyond its ends along the sides.
  return Pen()
      .move({8, 4})
      .line({16, 4})
      .cubic({18.2, 4}, {20, 5.8}, {20, 8})
      .line({20, 16})
      .cubic({20, 18.2}, {18.2, 20}, {16, 20})
      .line({8, 20})
      .cubic({5.8, 20}, {4, 18.2}, {4, 16})
      .line({4, 8})
      .cubic({4, 5.8}, {5.8, 4}, {8, 4})
      .close()
      .take();
}

// Ten points alternate between radius 9 and radius 3.9 about (12, 12), starting at the top tip.
// For example, (20.56, 9.22) lies 8.56 across and 2.78 up, which is 9 from the centre.
BezPath path_star() {
  return Pen()
      .closed({{12, 3},
               {14.29, 8.85},
               {20.56, 9.22},
               {15.71, 13.21},
               {17.29, 19.28},
               {12, 15.9},
               {6.71, 19.28},
               {8.29, 13.21},
               {3.44, 9.22},
               {9.71, 8.85}})
      .take();
}

// The hexagon has a point at top and bottom and radius 8.5 about (12, 12); its side x of 19.36 is
// 12 + 8.5 · cos 30°.
BezPath path_hexagon() {
  return Pen()
      .closed({{12, 3.5}, {19.36, 7.75}, {19.36, 16.25}, {12, 20.5}, {4.64, 16.25}, {4.64, 7.75}})
      .take();
}

BezPath path_line() {
  return Pen()
      .chain({{6.5, 17.5}, {17.5, 6.5}})
      .rect(3.5, 17, 6.5, 20)
      .rect(17.5, 4, 20.5, 7)
      .take();
}

BezPath path_flatten() {
  return Pen()
      .chain({{3.5, 12}, {20.5, 12}})
      .chain({{12, 3.5}, {12, 9}})
      .chain({{9, 6}, {12, 9}, {15, 6}})
      .chain({{12, 20.5}, {12, 15}})
      .chain({{9, 18}, {12, 15}, {15, 18}})
      .take();
}

// Each cubic control lies 3.87 from its end, 0.553 of the radius. The chain after the curves is
// the arrowhead, with its tip at (12.4, 5) beside the arc's end at (12, 5).
BezPath path_rotate(bool clockwise) {
  // Three quarters of a circle of radius 7, control distance 3.87, ending at the top.
  BezPath cw = Pen()
                   .move({19, 12})
                   .cubic({19, 15.87}, {15.87, 19}, {12, 19})
                   .cubic({8.13, 19}, {5, 15.87}, {5, 12})
                   .cubic({5, 8.13}, {8.13, 5}, {12, 5})
                   .chain({{9.2, 2.3}, {12.4, 5}, {9.2, 7.7}})
                   .take();
  return clockwise ? cw : mirrored(std::move(cw));
}

BezPath path_shadow() {
  return Pen().rect(8.5, 8.5, 20.5, 20.5).rect(3.5, 3.5, 15.5, 15.5).take();
}

BezPath path_brightness() {
  return Pen()
      .circle(12, 12, 4.5, 24)
      .chain({{12, 2.5}, {12, 5.5}})
      .chain({{12, 18.5}, {12, 21.5}})
      .chain({{2.5, 12}, {5.5, 12}})
      .chain({{18.5, 12}, {21.5, 12}})
      .chain({{5.3, 5.3}, {7.4, 7.4}})
      .chain({{16.6, 16.6}, {18.7, 18.7}})
      .chain({{18.7, 5.3}, {16.6, 7.4}})
      .chain({{7.4, 16.6}, {5.3, 18.7}})
      .take();
}

BezPath path_contrast() {
  return Pen()
      .rect(4, 4, 20, 20)
      .chain({{20, 4}, {4, 20}})
      .chain({{11, 4}, {4, 11}})
      .chain({{16, 4}, {4, 16}})
      .take();
}

// The spokes meet the rim of radius 8.5 at 120° steps; (19.36, 16.25) and (4.64, 16.25) are the
// same lower corners the hexagon uses.
BezPath path_color_wheel() {
  return Pen()
      .circle(12, 12, 8.5, 32)
      .chain({{12, 12}, {12, 3.5}})
      .chain({{12, 12}, {19.36, 16.25}})
      .chain({{12, 12}, {4.64, 16.25}})
      .take();
}

BezPath path_blur() {
  return Pen()
      .chain({{12, 4}, {4, 4}, {4, 20}, {12, 20}})
      .chain({{14.5, 5.5}, {14.5, 18.5}})
      .chain({{17.5, 7.5}, {17.5, 16.5}})
      .chain({{20, 9.5}, {20, 14.5}})
      .take();
}

// Each bar rises from the baseline y = 20 to its top, so only the tops need listing.
BezPath path_levels() {
  Pen pen;
  pen.chain({{3.5, 20}, {20.5, 20}});
  const std::initializer_list<platform::geom::Point> tops{
      {6, 15}, {9, 9}, {12, 4.5}, {15, 11}, {18, 16}};
  for (auto top : tops)
    pen.chain({{top.x, 20}, top});
  return pen.take();
}

// move starts a new subpath at the frame's bottom left corner, so the curve is not joined to the
// closed rectangle; it ends at the top right corner.
BezPath path_curve() {
  return Pen().rect(4, 4, 20, 20).move({4, 20}).cubic({15, 20.5}, {9, 3.5}, {20, 4}).take();
}

BezPath path_segment() {
  return Pen()
      .move({8, 18.5})
      .cubic({5, 14}, {7, 6.5}, {12, 6.5})
      .cubic({17, 6.5}, {19, 14}, {16, 18.5})
      .close()
      .chain({{3.5, 8}, {3.5, 12}})
      .chain({{3.5, 15}, {3.5, 19}})
      .chain({{20.5, 8}, {20.5, 12}})
      .chain({{20.5, 15}, {20.5, 19}})
      .take();
}

BezPath path_heart() {
  return Pen()
      .move({12, 20.5})
      .cubic({3, 14.5}, {2, 10.5}, {3.5, 7.5})
      .cubic({5.5, 3.5}, {10.5, 4}, {12, 8})
      .cubic({13.5, 4}, {18.5, 3.5}, {20.5, 7.5})
      .cubic({22, 10.5}, {21, 14.5}, {12, 20.5})
      .close()
      .take();
}

BezPath path_upscale() {
  return Pen()
      .rect(4, 13, 11, 20)
      .chain({{13, 11}, {20.5, 3.5}})
      .chain({{14.5, 3.5}, {20.5, 3.5}, {20.5, 9.5}})
      .take();
}

// The next arrow is the previous one mirrored about x = 12 but written out as its own points: 24 −
// 11 = 13, 24 − 5 = 19, and the bar moves from x = 4 to 20.
BezPath path_list_skip(bool previous) {
  Pen pen;
  if (previous) {
    pen.chain({{4, 6}, {4, 18}}).closed({{11, 7}, {11, 17}, {5, 12}});
    for (double y : {7.5, 12.0, 16.5})
      pen.chain({{14, y}, {20, y}});
    return pen.take();
  }
  for (double y : {7.5, 12.0, 16.5})
    pen.chain({{4, y}, {10, y}});
  return pen.closed({{13, 7}, {13, 17}, {19, 12}}).chain({{20, 6}, {20, 18}}).take();
}

// The two quadratics meet at (2, 12) and (22, 12). A quadratic's midpoint is (start + 2 · control
// + end) / 4, so the top lid peaks at y = (12 + 5 + 12) / 4 = 7.25 and the bottom lid at 16.75.
BezPath path_eye() {
  return Pen()
      .move({2, 12})
      .quad({12, 2.5}, {22, 12})
      .quad({12, 21.5}, {2, 12})
      .close()
      .circle(12, 12, 3.2, 20)
      .take();
}

} // namespace tavok_icons::detail
