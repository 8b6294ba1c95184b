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
  bool auto_fit = false;   // from an auto-fit repeat: collapses when empty
  bool collapsed = false;
  float base = 0;
  float limit = 0;         // growth limit; kInf while unset
  bool infinitely_growable = false;
  float planned = 0;       // increase planned while distributing one span group
  float item_incurred = 0;
  float offset = 0;        // start from the content box's start, after alignment
};

struct GridAxis {
  std::vector<GridTrack> tracks;
  int explicit_start = 0;  // index of the explicit grid's first track
  int explicit_count = 0;
  float gap = 0;
};

struct GridItem {
  std::uint32_t node = 0;
  std::array<Line<int>, 2> span;  // [start, end) track indices per axis
  AlignItems justify_self = AlignItems::Stretch;
  AlignItems align_self = AlignItems::Stretch;
  // Contributions per axis (outer sizes), computed on first use.
  std::array<OptF, 2> min_content;
  std::array<OptF, 2> max_content;
  std::array<OptF, 2> minimum;
  OptF known_width;  // width used for the block-axis contributions, once columns are sized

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
  std::array<int, 2> before{0, 0};  // implicit tracks before the explicit grid
  std::array<int, 2> total{0, 0};   // tracks in the implicit grid
};
Placement place_grid_items(Ctx& ctx, std::uint32_t node, std::array<int, 2> explicit_counts);

// grid_track_sizing.cpp: the track sizing algorithm (11.3-11.8) for one axis.
struct TrackSizingInput {
  int axis = kColumns;
  OptF inner_size;            // definite content-box size of the container in this axis
  AvailableSpace available;   // otherwise: the constraint the container is sized under
  AlignContent distribution;  // justify-content (columns) or align-content (rows)
  Size<OptF> container_inner;  // for percentages of the items
};
void size_tracks(Ctx& ctx, const TrackSizingInput& in, GridAxis& axis,
                 std::vector<GridItem>& items);

// grid_alignment.cpp: track positions (justify/align-content) and items in their areas.
void align_tracks(GridAxis& axis, float inner_size, AlignContent distribution);
float tracks_size(const GridAxis& axis);  // bases and gaps
float total_gaps(const GridAxis& axis);   // gaps between tracks that are not collapsed
float area_start(const GridAxis& axis, Line<int> span);
float area_size(const GridAxis& axis, Line<int> span);

}  // namespace platform::flexgrid::detail
