// Shapes of media controls, files by kind and text layout (icons 23 to 49).

#include "catalogue.h"
#include "pen.h"

namespace tavok_icons::detail {

BezPath path_play() {
  return Pen().closed({{8, 5}, {8, 19}, {18, 12}}).take();
}

BezPath path_pause() {
  return Pen().chain({{9, 6}, {9, 18}}).chain({{15, 6}, {15, 18}}).take();
}

BezPath path_stop() {
  return Pen().rect(7, 7, 17, 17).take();
}

// backwards puts the bar at x = 7 before a triangle pointing left to (8, 12); otherwise a triangle
// pointing right to (16, 12) comes before the bar at x = 17.
BezPath path_skip(bool backwards) {
  if (backwards)
    return Pen().chain({{7, 6}, {7, 18}}).closed({{17, 6}, {17, 18}, {8, 12}}).take();
  return Pen().closed({{7, 6}, {7, 18}, {16, 12}}).chain({{17, 6}, {17, 18}}).take();
}

// Draws two triangles 7 wide, side by side with a gap of 2; backwards flips each one to point
// left.
BezPath path_seek(bool backwards) {
  if (backwards)
    return Pen().closed({{11, 6}, {11, 18}, {4, 12}}).closed({{20, 6}, {20, 18}, {13, 12}}).take();
  return Pen().closed({{4, 6}, {4, 18}, {11, 12}}).closed({{13, 6}, {13, 18}, {20, 12}}).take();
}

// The speaker body is shared by both states. muted adds a cross; otherwise each of the two arcs
// starts with a move, so they stay separate open subpaths.
BezPath path_volume(bool muted) {
  Pen pen;
  pen.closed({{3, 9}, {8, 9}, {12, 5}, {12, 19}, {8, 15}, {3, 15}});
  if (muted)
    return pen.chain({{15, 9}, {21, 15}}).chain({{21, 9}, {15, 15}}).take();
  return pen.move({15, 9})
      .quad({17.5, 12}, {15, 15})
      .move({17.5, 7})
      .quad({21.5, 12}, {17.5, 17})
      .take();
}

BezPath path_repeat() {
  return Pen()
      .chain({{6, 9}, {16, 9}})
      .chain({{14, 7}, {17, 9}, {14, 11}})
      .chain({{18, 15}, {8, 15}})
      .chain({{10, 13}, {7, 15}, {10, 17}})
      .take();
}

// The arrowheads sit near the right ends of the two crossing lines, (19, 16) and (19, 8).
BezPath path_shuffle() {
  return Pen()
      .chain({{5, 8}, {19, 16}})
      .chain({{5, 16}, {19, 8}})
      .chain({{16, 15.5}, {20, 16.5}, {17.5, 13}})
      .chain({{17.5, 11}, {20, 7.5}, {16, 8.5}})
      .take();
}

BezPath path_equalizer() {
  return Pen()
      .chain({{7, 5}, {7, 19}})
      .chain({{5, 9}, {9, 9}})
      .chain({{12, 5}, {12, 19}})
      .chain({{10, 14}, {14, 14}})
      .chain({{17, 5}, {17, 19}})
      .chain({{15, 8}, {19, 8}})
      .take();
}

BezPath path_camera() {
  return Pen()
      .closed({{4, 8}, {7, 8}, {9, 6}, {15, 6}, {17, 8}, {20, 8}, {20, 18}, {4, 18}})
      .circle(12, 13, 3.5, 16)
      .take();
}

// The needle runs from the centre to (16, 9), about 5.66 long, so it stays inside the radius of 6.
BezPath path_gauge() {
  return Pen().circle(12, 13, 6, 20).chain({{12, 13}, {16, 9}}).take();
}

BezPath path_image() {
  return Pen()
      .rect(4, 5, 20, 19)
      .circle(8.5, 9.5, 1.6, 12)
      .chain({{4, 17}, {10, 12}, {14, 15}, {17, 12}, {20, 15}})
      .take();
}

// Each head of radius 2 is centred 2 left of a stem's foot, so its rightmost point touches the
// stem at (9, 18) and (19, 16).
BezPath path_music() {
  return Pen()
      .chain({{9, 18}, {9, 6}, {19, 4}, {19, 16}})
      .circle(7, 18, 2, 14)
      .circle(17, 16, 2, 14)
      .take();
}

// The two inner lines mark off the strips at x 4 to 8 and 16 to 20, and the loop adds three
// sprocket ticks across each strip.
BezPath path_film() {
  Pen pen;
  pen.rect(4, 5, 20, 19).chain({{8, 5}, {8, 19}}).chain({{16, 5}, {16, 19}});
  for (double y : {7.5, 11.0, 14.5})
    pen.chain({{4, y}, {8, y}}).chain({{16, y}, {20, y}});
  return pen.take();
}

BezPath path_archive() {
  return Pen()
      .rect(3, 5, 21, 9)
      .chain({{4.5, 9}, {4.5, 20}, {19.5, 20}, {19.5, 9}})
      .chain({{10, 12}, {14, 12}})
      .take();
}

BezPath path_code() {
  return Pen()
      .chain({{9, 7}, {4, 12}, {9, 17}})
      .chain({{15, 7}, {20, 12}, {15, 17}})
      .chain({{13, 6}, {11, 18}})
      .take();
}

// Reuses the whole file outline through append, then adds three lines of text, the last one
// shorter.
BezPath path_file_text() {
  return Pen()
      .append(path_file())
      .chain({{8.5, 12}, {16.5, 12}})
      .chain({{8.5, 15}, {16.5, 15}})
      .chain({{8.5, 18}, {13.5, 18}})
      .take();
}

// Draws two hooked halves, each begun with a move so the halves stay apart; each is the other
// turned half a turn about (12, 12).
BezPath path_link() {
  return Pen()
      .move({10, 14})
      .line({7, 11})
      .cubic({5, 9}, {5, 7}, {7, 5})
      .cubic({9, 3}, {11, 3}, {13, 5})
      .line({15, 7})
      .move({14, 10})
      .line({17, 13})
      .cubic({19, 15}, {19, 17}, {17, 19})
      .cubic({15, 21}, {13, 21}, {11, 19})
      .line({9, 17})
      .take();
}

BezPath path_font() {
  return Pen()
      .chain({{6, 20}, {12, 4}, {18, 20}})
      .chain({{8.5, 14}, {15.5, 14}})
      .chain({{4.5, 20}, {7.5, 20}})
      .chain({{16.5, 20}, {19.5, 20}})
      .take();
}

BezPath path_grid() {
  return Pen()
      .rect(4, 4, 11, 11)
      .rect(13, 4, 20, 11)
      .rect(4, 13, 11, 20)
      .rect(13, 13, 20, 20)
      .take();
}

BezPath path_rows() {
  return Pen()
      .chain({{4, 6}, {20, 6}})
      .chain({{4, 12}, {20, 12}})
      .chain({{4, 18}, {20, 18}})
      .take();
}

// The line at y = 9.5 marks a header row, and the column line starts there rather than at the top.
BezPath path_table() {
  return Pen().rect(4, 5, 20, 19).chain({{4, 9.5}, {20, 9.5}}).chain({{11, 9.5}, {11, 19}}).take();
}

BezPath path_columns() {
  return Pen().rect(4, 4, 11, 20).rect(13, 4, 20, 20).take();
}

} // namespace tavok_icons::detail
