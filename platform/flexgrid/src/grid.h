#pragma once
// The grid layout algorithm's records and steps. Axis 0 is the columns (widths), axis 1
// the rows (heights). Track indices count from the first track of the implicit grid,
// which may lie before the explicit grid's first line.

#include <array>
#include <cstdint>
#include <vector>

#include "resolve.h"
#include "storage.h"

namespace platform::flexgrid::detail {

enum Axis : int { kColumns = 0, kRows = 1 };

struct GridTrack {
  MinTrack min;
  MaxTrack max;
  bool auto_fit = false; // from an auto-fit repeat: collapses when empty
  bool collapsed = false;
  float base = 0;
  float limit = 0; // growth limit; kInf while unset
  bool infinitely_growable = false;
  float planned = 0; // increase planned while distributing one span group
  float item_incurred = 0;
  float offset = 0; // start from the content box's start, after alignment
};

struct GridAxis {
  std::vector<GridTrack> tracks;
  int explicit_start = 0; // index of the explicit grid's first track
  int explicit_count = 0;
  float gap = 0;
};

struct GridItem {
  std::uint32_t node = 0;
  std::array<Line<int>, 2> span; // [start, end) track indices per axis
  AlignItems justify_self = AlignItems::Stretch;
  AlignItems align_self = AlignItems::Stretch;
  // Contributions per axis (outer sizes), computed on first use.
  std::array<OptF, 2> min_content;
  std::array<OptF, 2> max_content;
  std::array<OptF, 2> minimum;
  OptF known_width; // width used for the block-axis contributions, once columns are sized

  int count(int axis) const { return span[axis].end - span[axis].start; }
};

// grid_tracks.cpp: the explicit grid from the templates (repeat() expanded, auto-repeat
// counts from the container's size) and the track list with implicit tracks around it.
std::vector<TrackSize> expand_template(const std::vector<TrackEntry>& entries, OptF inner_size,
                                       OptF max_inner_size, OptF min_inner_size, float gap,
                                       std::vector<bool>* auto_fit);
void build_tracks(GridAxis& axis, const std::vector<TrackSize>& explicit_tracks,
                  const std::vector<bool>& auto_fit, const std::vector<TrackSize>& auto_tracks,
                  int before, int total);

// grid_placement.cpp: every item's area (8.5).
struct Placement {
  std::vector<GridItem> items;
  std::array<int, 2> before{0, 0}; // implicit tracks before the explicit grid
  std::array<int, 2> total{0, 0};  // tracks in the implicit grid
};
Placement place_grid_items(Ctx& ctx, std::uint32_t node, std::array<int, 2> explicit_counts);

// grid_track_sizing.cpp: the track sizing algorithm (11.3-11.8) for one axis.
struct TrackSizingInput {
  int axis = kColumns;
  OptF inner_size;            // definite content-box size of the container in this axis
  AvailableSpace available;   // otherwise: the constraint the container is sized under
  AlignContent distribution;  // justify-content (columns) or align-content (rows)
  Size<OptF> container_inner; // for percentages of the items

  // The container is sized under a min-content or a max-content constraint in this axis.
  bool min_constraint() const {
    return !inner_size && available.kind == AvailableSpace::Kind::MinContent;
  }
  bool max_constraint() const {
    return !inner_size && available.kind == AvailableSpace::Kind::MaxContent;
  }
};
void size_tracks(Ctx& ctx, const TrackSizingInput& in, GridAxis& axis,
                 std::vector<GridItem>& items);

// grid_intrinsic_sizes.cpp: track sizes from the items' contributions (11.5), and one
// item's contribution under a min- or max-content constraint (its outer size, cached in
// the item).
void resolve_intrinsic_track_sizes(Ctx& ctx, const TrackSizingInput& in, GridAxis& axis,
                                   std::vector<GridItem>& items);
float content_contribution(Ctx& ctx, const TrackSizingInput& in, GridItem& it,
                           AvailableSpace::Kind kind);

inline bool is_flexible(const GridTrack& t) {
  return t.max.kind == MaxTrack::Kind::Fraction;
}
inline bool crosses_flexible(const GridAxis& axis, Line<int> span) {
  for (int i = span.start; i < span.end; ++i) {
    if (is_flexible(axis.tracks[static_cast<std::size_t>(i)]))
      return true;
  }
  return false;
}
// The gaps inside a span of tracks.
inline float gaps_in(const GridAxis& axis, Line<int> span) {
  return axis.gap * static_cast<float>(span.end - span.start - 1);
}

// grid_alignment.cpp: track positions (justify/align-content) and items in their areas.
void align_tracks(GridAxis& axis, float inner_size, AlignContent distribution);
float tracks_size(const GridAxis& axis); // bases and gaps
float total_gaps(const GridAxis& axis);  // gaps between tracks that are not collapsed
float area_start(const GridAxis& axis, Line<int> span);
float area_size(const GridAxis& axis, Line<int> span);

} // namespace platform::flexgrid::detail
