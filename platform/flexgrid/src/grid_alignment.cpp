// Track positions after sizing (justify-content, align-content) and the geometry of grid
// areas. Collapsed auto-fit tracks take no size and no gap.

#include "alignment.h"
#include "grid.h"

namespace platform::flexgrid::detail {

// Counts the tracks that are not collapsed and returns one gap fewer than that count, so three
// open tracks with a gap of 10 give 20, and zero or one open track gives 0.
float total_gaps(const GridAxis& axis) {
  int open = 0;
  for (const GridTrack& t : axis.tracks)
    open += t.collapsed ? 0 : 1;
  return open > 1 ? axis.gap * static_cast<float>(open - 1) : 0.0f;
}

float tracks_size(const GridAxis& axis) {
  float sum = total_gaps(axis);
  for (const GridTrack& t : axis.tracks)
    sum += t.base;
  return sum;
}

void align_tracks(GridAxis& axis, float inner_size, AlignContent distribution) {
  int open = 0;
  for (const GridTrack& t : axis.tracks)
    open += t.collapsed ? 0 : 1;
  // The leftover space can be negative when the tracks overflow. distribute() shares it out over
  // the open tracks as a leading offset and an extra amount added to each gap.
  const Distribution d =
      distribute(distribution, inner_size - tracks_size(axis), static_cast<std::size_t>(open));
  float cursor = d.leading;
  bool first = true;
  for (GridTrack& t : axis.tracks) {
    // A collapsed track sits at the current cursor and adds neither a gap nor its size, so the
    // tracks after it close up.
    if (t.collapsed) {
      t.offset = cursor;
      continue;
    }
    if (!first)
      cursor += axis.gap + d.between;
    first = false;
    t.offset = cursor;
    cursor += t.base;
  }
}

float area_start(const GridAxis& axis, Line<int> span) {
  return axis.tracks[static_cast<std::size_t>(span.start)].offset;
}

float area_size(const GridAxis& axis, Line<int> span) {
  const GridTrack& last = axis.tracks[static_cast<std::size_t>(span.end - 1)];
  // Measures from the first spanned track's offset to the last one's far edge, so the size
  // includes the gaps and any distributed space inside the span.
  return last.offset + last.base - area_start(axis, span);
}

} // namespace platform::flexgrid::detail
