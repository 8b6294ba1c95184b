// The grid track sizing algorithm (CSS Grid Layout 11.3-11.8) for one axis, one call per
// step:
//   1. initialise base sizes and growth limits;
//   2. resolve intrinsic track sizes from the items' contributions (grid_intrinsic_sizes);
//   3. maximise tracks into the free space;
//   4. expand flexible (fr) tracks;
//   5. stretch auto tracks.

#include <algorithm>

#include "grid.h"

namespace platform::flexgrid::detail {
namespace {

// 1. Base sizes from fixed minimums, growth limits from fixed maximums (unset: kInf).
// Percentages of an indefinite container count as auto.
void initialise_tracks(GridAxis& axis, OptF inner) {
  for (GridTrack& t : axis.tracks) {
    if (t.min.kind == MinTrack::Kind::Fixed && !t.min.fixed.resolve(inner))
      t.min = {};
    if (t.max.kind == MaxTrack::Kind::Fixed && !t.max.fixed.resolve(inner))
      t.max = {};
    t.base = t.min.kind == MinTrack::Kind::Fixed ? *t.min.fixed.resolve(inner) : 0.0f;
    t.limit = t.max.kind == MaxTrack::Kind::Fixed ? *t.max.fixed.resolve(inner) : kInf;
    if (t.limit < t.base)
      t.limit = t.base;
    t.infinitely_growable = false;
    t.planned = 0;
    if (t.collapsed)
      t.base = t.limit = 0;
  }
}

// The space the tracks leave in the container: all of it under a max-content constraint,
// none under a min-content one.
float free_space(const TrackSizingInput& in, const GridAxis& axis) {
  if (in.inner_size) {
    float used = total_gaps(axis);
    for (const GridTrack& t : axis.tracks)
      used += t.base;
    return *in.inner_size - used;
  }
  return in.min_constraint() ? 0.0f : kInf;
}

// 3. Shares the free space out equally up to the growth limits.
void maximise_tracks(const TrackSizingInput& in, GridAxis& axis) {
  float free = free_space(in, axis);
  if (free == kInf) {
    for (GridTrack& t : axis.tracks)
      t.base = t.limit;
    return;
  }
  if (free <= 0)
    return;
  std::vector<GridTrack*> open;
  for (GridTrack& t : axis.tracks) {
    if (t.limit > t.base)
      open.push_back(&t);
  }
  while (free > 1e-4f && !open.empty()) {
    const float share = free / static_cast<float>(open.size());
    std::vector<GridTrack*> next;
    for (GridTrack* t : open) {
      const float grant = std::min(share, t->limit - t->base);
      t->base += grant;
      free -= grant;
      if (t->base < t->limit)
        next.push_back(t);
    }
    if (next.size() == open.size())
      break;
    open = std::move(next);
  }
}

// The size of 1fr that makes the given tracks fill space (11.7.1).
float find_fr_size(const GridAxis& axis, Line<int> span, float space) {
  float leftover = space;
  float flex_sum = 0;
  std::vector<const GridTrack*> flexible;
  for (int i = span.start; i < span.end; ++i) {
    const GridTrack& t = axis.tracks[static_cast<std::size_t>(i)];
    if (is_flexible(t) && !t.collapsed) {
      flexible.push_back(&t);
      flex_sum += t.max.fraction;
    } else {
      leftover -= t.base;
    }
  }
  for (;;) {
    const float fr = leftover / std::max(flex_sum, 1.0f);
    bool restart = false;
    for (auto it = flexible.begin(); it != flexible.end();) {
      if (fr * (*it)->max.fraction < (*it)->base) {
        leftover -= (*it)->base;
        flex_sum -= (*it)->max.fraction;
        it = flexible.erase(it);
        restart = true;
      } else {
        ++it;
      }
    }
    if (!restart)
      return std::max(fr, 0.0f);
  }
}

// 4. Flexible tracks take their share of the free space, or in an indefinite container the
// size of 1fr that their bases and the items crossing them need.
void expand_flexible_tracks(Ctx& ctx, const TrackSizingInput& in, GridAxis& axis,
                            std::vector<GridItem>& items) {
  bool any_flexible = false;
  for (const GridTrack& t : axis.tracks) {
    any_flexible = any_flexible || (is_flexible(t) && !t.collapsed);
  }
  if (!any_flexible || in.min_constraint())
    return;
  float fr;
  const Line<int> all{0, static_cast<int>(axis.tracks.size())};
  if (in.inner_size) {
    fr = find_fr_size(axis, all, *in.inner_size - total_gaps(axis));
  } else {
    fr = 0;
    for (const GridTrack& t : axis.tracks) {
      if (is_flexible(t))
        fr = std::max(fr, t.max.fraction > 1 ? t.base / t.max.fraction : t.base);
    }
    for (GridItem& it : items) {
      const Line<int> span = it.span[in.axis];
      if (!crosses_flexible(axis, span))
        continue;
      const float c = content_contribution(ctx, in, it, AvailableSpace::Kind::MaxContent);
      fr = std::max(fr, find_fr_size(axis, span, c - gaps_in(axis, span)));
    }
  }
  for (GridTrack& t : axis.tracks) {
    if (is_flexible(t) && !t.collapsed)
      t.base = std::max(t.base, fr * t.max.fraction);
  }
}

// 5. Auto tracks share what is left, under normal or stretch distribution.
void stretch_auto_tracks(const TrackSizingInput& in, GridAxis& axis) {
  if (!in.inner_size || in.distribution != AlignContent::Stretch)
    return;
  const float left = free_space(in, axis);
  std::vector<GridTrack*> autos;
  for (GridTrack& t : axis.tracks) {
    if (t.max.kind == MaxTrack::Kind::Auto && !t.collapsed)
      autos.push_back(&t);
  }
  if (left > 0 && !autos.empty()) {
    for (GridTrack* t : autos)
      t->base += left / static_cast<float>(autos.size());
  }
}

} // namespace

void size_tracks(Ctx& ctx, const TrackSizingInput& in, GridAxis& axis,
                 std::vector<GridItem>& items) {
  // 1. Initialise.
  initialise_tracks(axis, in.inner_size);
  // 2. Intrinsic sizes.
  resolve_intrinsic_track_sizes(ctx, in, axis, items);
  // 3. Maximise.
  maximise_tracks(in, axis);
  // 4. Flexible tracks.
  expand_flexible_tracks(ctx, in, axis, items);
  // 5. Auto tracks.
  stretch_auto_tracks(in, axis);
}

} // namespace platform::flexgrid::detail
