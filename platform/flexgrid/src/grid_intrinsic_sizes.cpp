// Track sizes from the items' contributions (CSS Grid Layout 11.5), in three steps:
//   a. items spanning one non-flexible track;
//   b. items spanning several tracks, none flexible, by increasing span;
//   c. items crossing flexible tracks, all together.
// Each step raises base sizes, then growth limits, by what the items need beyond the
// tracks they span.

#include <algorithm>

#include "grid.h"

namespace platform::flexgrid::detail {
namespace {

bool intrinsic_min(const GridTrack& t) {
  return t.min.kind != MinTrack::Kind::Fixed;
}
bool intrinsic_max(const GridTrack& t) {
  return t.max.kind == MaxTrack::Kind::MinContent || t.max.kind == MaxTrack::Kind::MaxContent ||
         t.max.kind == MaxTrack::Kind::Auto || t.max.kind == MaxTrack::Kind::FitContent;
}
bool max_content_max(const GridTrack& t) {
  return t.max.kind == MaxTrack::Kind::MaxContent || t.max.kind == MaxTrack::Kind::Auto ||
         t.max.kind == MaxTrack::Kind::FitContent;
}

// The outer size the item's used minimum size gives (6.6): a specified minimum, or the
// automatic minimum (its min-content contribution, limited by fixed maximum track sizes)
// when it spans an auto-minimum track and is no scroll container.
float minimum_contribution(Ctx& ctx, const TrackSizingInput& in, const GridAxis& axis,
                           GridItem& it) {
  if (it.minimum[in.axis])
    return *it.minimum[in.axis];
  const Style& st = ctx.node(it.node).style;
  const Size<OptF> parent{in.container_inner.width, std::nullopt};
  const BoxModel b = box_of(ctx.node(it.node), parent);
  const float margins = in.axis == kColumns ? horizontal(b.margin) : vertical(b.margin);
  const Dimension& min = in.axis == kColumns ? st.min_size.width : st.min_size.height;
  const Overflow overflow = in.axis == kColumns ? st.overflow.x : st.overflow.y;
  float v = margins;
  if (const OptF m = in.axis == kColumns ? b.min_size.width : b.min_size.height) {
    v = *m + margins;
  } else if (min.is_auto() && !is_scroll_container(overflow)) {
    bool spans_auto_min = false;
    bool all_fixed_max = true;
    float fixed_sum = gaps_in(axis, it.span[in.axis]);
    for (int i = it.span[in.axis].start; i < it.span[in.axis].end; ++i) {
      const GridTrack& t = axis.tracks[static_cast<std::size_t>(i)];
      spans_auto_min = spans_auto_min || t.min.kind == MinTrack::Kind::Auto;
      if (t.max.kind == MaxTrack::Kind::Fixed) {
        fixed_sum += t.max.fixed.resolve(in.inner_size).value_or(0);
      } else {
        all_fixed_max = false;
      }
    }
    if (spans_auto_min) {
      v = content_contribution(ctx, in, it, AvailableSpace::Kind::MinContent);
      if (all_fixed_max && !crosses_flexible(axis, it.span[in.axis])) {
        v = std::max(std::min(v, fixed_sum), margins);
      }
    }
  }
  it.minimum[in.axis] = v;
  return v;
}

enum class Target { Base, Limit };
enum class Beyond { IntrinsicMax, MaxContentMax, All };

float fit_content_limit(const GridTrack& t, OptF inner) {
  return t.max.kind == MaxTrack::Kind::FitContent ? t.max.fixed.resolve(inner).value_or(kInf)
                                                  : kInf;
}

// Distributes what an item needs beyond its spanned tracks' current sizes (11.5.1) into
// their planned increases.
template <class Affected>
void distribute_item(GridAxis& axis, Line<int> span, float contribution, Target target,
                     Affected affected, Beyond beyond, OptF inner) {
  auto size_of = [&](const GridTrack& t) {
    return target == Target::Base ? t.base : (t.limit == kInf ? t.base : t.limit);
  };
  float space = contribution - gaps_in(axis, span);
  std::vector<GridTrack*> tracks;
  for (int i = span.start; i < span.end; ++i) {
    GridTrack& t = axis.tracks[static_cast<std::size_t>(i)];
    space -= size_of(t);
    if (affected(t))
      tracks.push_back(&t);
  }
  if (space <= 0 || tracks.empty())
    return;
  for (GridTrack* t : tracks)
    t->item_incurred = 0;

  auto limit_of = [&](const GridTrack& t) {
    if (target == Target::Base)
      return std::min(t.limit, fit_content_limit(t, inner));
    if (t.limit != kInf && !t.infinitely_growable)
      return t.limit;
    return fit_content_limit(t, inner);
  };
  // Beyond the limits a growth limit still stops at a fit-content() argument: past it the
  // track counts as fixed, no longer as one that takes content.
  auto beyond_limit = [&](const GridTrack& t) {
    return target == Target::Limit ? fit_content_limit(t, inner) : kInf;
  };
  // Equal shares, each track frozen when it reaches its limit.
  auto spread = [&](const std::vector<GridTrack*>& over, bool limited) {
    std::vector<GridTrack*> open = over;
    while (space > 1e-4f && !open.empty()) {
      const float share = space / static_cast<float>(open.size());
      std::vector<GridTrack*> next;
      for (GridTrack* t : open) {
        const float room =
            (limited ? limit_of(*t) : beyond_limit(*t)) - size_of(*t) - t->item_incurred;
        if (room <= share) {
          const float grant = std::max(room, 0.0f);
          t->item_incurred += grant;
          space -= grant;
        } else {
          t->item_incurred += share;
          space -= share;
          next.push_back(t);
        }
      }
      if (next.size() == open.size())
        break; // nobody froze: the shares used up the space
      open = std::move(next);
    }
  };
  spread(tracks, true);
  if (space > 1e-4f) {
    std::vector<GridTrack*> beyond_tracks;
    for (GridTrack* t : tracks) {
      const bool fit_open = t->max.kind == MaxTrack::Kind::FitContent &&
                            size_of(*t) + t->item_incurred < fit_content_limit(*t, inner);
      const bool pick = beyond == Beyond::All ||
                        (beyond == Beyond::IntrinsicMax && intrinsic_max(*t) &&
                         (t->max.kind != MaxTrack::Kind::FitContent || fit_open)) ||
                        (beyond == Beyond::MaxContentMax && max_content_max(*t) &&
                         (t->max.kind != MaxTrack::Kind::FitContent || fit_open));
      if (pick)
        beyond_tracks.push_back(t);
    }
    spread(beyond_tracks.empty() ? tracks : beyond_tracks, false);
  }
  for (GridTrack* t : tracks)
    t->planned = std::max(t->planned, t->item_incurred);
}

void apply_planned(GridAxis& axis, Target target, bool mark_growable) {
  for (GridTrack& t : axis.tracks) {
    if (target == Target::Base) {
      t.base += t.planned;
    } else if (t.planned > 0) {
      if (t.limit == kInf) {
        // A limit that turns finite here may still grow in the next step.
        t.limit = t.base + t.planned;
        t.infinitely_growable = mark_growable;
      } else {
        t.limit += t.planned;
      }
    }
    t.planned = 0;
    if (t.limit < t.base)
      t.limit = t.base;
  }
}

// The items' contributions in one axis under the container's constraint.
struct Contributions {
  Ctx& ctx;
  const TrackSizingInput& in;
  const GridAxis& axis;

  float min_content(GridItem& it) {
    return content_contribution(ctx, in, it, AvailableSpace::Kind::MinContent);
  }
  float max_content(GridItem& it) {
    return content_contribution(ctx, in, it, AvailableSpace::Kind::MaxContent);
  }
  // Under an intrinsic constraint on the container, auto minimums take the constraint's
  // contribution instead of the minimum contribution.
  float auto_minimum(GridItem& it) {
    if (in.min_constraint())
      return min_content(it);
    if (in.max_constraint())
      return max_content(it);
    return minimum_contribution(ctx, in, axis, it);
  }
};

// a. Items spanning one non-flexible track raise its base size and growth limit to their
// contributions. Returns the largest span of any item.
int size_single_span_items(Contributions& c, GridAxis& axis, std::vector<GridItem>& items) {
  const OptF inner = c.in.inner_size;
  int max_span = 1;
  for (GridItem& it : items) {
    const Line<int> span = it.span[c.in.axis];
    max_span = std::max(max_span, span.end - span.start);
    if (span.end - span.start != 1)
      continue;
    GridTrack& t = axis.tracks[static_cast<std::size_t>(span.start)];
    if (is_flexible(t) || t.collapsed)
      continue;
    switch (t.min.kind) {
    case MinTrack::Kind::MinContent:
      t.base = std::max(t.base, c.min_content(it));
      break;
    case MinTrack::Kind::MaxContent:
      t.base = std::max(t.base, c.max_content(it));
      break;
    case MinTrack::Kind::Auto:
      t.base = std::max(t.base, c.auto_minimum(it));
      break;
    case MinTrack::Kind::Fixed:
      break;
    }
    auto raise_limit = [&](float v) { t.limit = t.limit == kInf ? v : std::max(t.limit, v); };
    switch (t.max.kind) {
    case MaxTrack::Kind::MinContent:
      raise_limit(c.min_content(it));
      break;
    case MaxTrack::Kind::MaxContent:
    case MaxTrack::Kind::Auto:
      raise_limit(c.max_content(it));
      break;
    case MaxTrack::Kind::FitContent:
      raise_limit(std::min(c.max_content(it), fit_content_limit(t, inner)));
      break;
    case MaxTrack::Kind::Fixed:
    case MaxTrack::Kind::Fraction:
      break;
    }
  }
  for (GridTrack& t : axis.tracks) {
    if (t.limit != kInf && t.limit < t.base)
      t.limit = t.base;
  }
  return max_span;
}

// b. Items spanning n tracks, none flexible: base sizes from their minimum, min-content
// and max-content contributions, then growth limits from their min-content and max-content
// contributions, each applied before the next is distributed.
void size_spanning_items(Contributions& c, GridAxis& axis, std::vector<GridItem>& items, int n) {
  const OptF inner = c.in.inner_size;
  const bool max_constraint = c.in.max_constraint();
  auto each = [&](auto&& fn) {
    for (GridItem& it : items) {
      const Line<int> span = it.span[c.in.axis];
      if (span.end - span.start == n && !crosses_flexible(axis, span))
        fn(it, span);
    }
  };
  each([&](GridItem& it, Line<int> span) {
    distribute_item(
        axis, span, c.auto_minimum(it), Target::Base,
        [](const GridTrack& t) { return intrinsic_min(t) && !t.collapsed; }, Beyond::IntrinsicMax,
        inner);
  });
  apply_planned(axis, Target::Base, false);
  each([&](GridItem& it, Line<int> span) {
    distribute_item(
        axis, span, c.min_content(it), Target::Base,
        [](const GridTrack& t) {
          return (t.min.kind == MinTrack::Kind::MinContent ||
                  t.min.kind == MinTrack::Kind::MaxContent) &&
                 !t.collapsed;
        },
        Beyond::IntrinsicMax, inner);
  });
  apply_planned(axis, Target::Base, false);
  each([&](GridItem& it, Line<int> span) {
    distribute_item(
        axis, span, c.max_content(it), Target::Base,
        [&](const GridTrack& t) {
          return (t.min.kind == MinTrack::Kind::MaxContent ||
                  (max_constraint && t.min.kind == MinTrack::Kind::Auto)) &&
                 !t.collapsed;
        },
        Beyond::MaxContentMax, inner);
  });
  apply_planned(axis, Target::Base, false);
  each([&](GridItem& it, Line<int> span) {
    distribute_item(
        axis, span, c.min_content(it), Target::Limit,
        [](const GridTrack& t) { return intrinsic_max(t) && !t.collapsed; }, Beyond::All, inner);
  });
  apply_planned(axis, Target::Limit, true);
  each([&](GridItem& it, Line<int> span) {
    distribute_item(
        axis, span, c.max_content(it), Target::Limit,
        [](const GridTrack& t) { return max_content_max(t) && !t.collapsed; }, Beyond::All, inner);
  });
  apply_planned(axis, Target::Limit, false);
}

// c. Items crossing flexible tracks size the flexible tracks' intrinsic minimums, all
// together: their minimum, min-content and max-content contributions in turn.
void size_items_crossing_flexible_tracks(Contributions& c, GridAxis& axis,
                                         std::vector<GridItem>& items) {
  const OptF inner = c.in.inner_size;
  const bool max_constraint = c.in.max_constraint();
  auto crossing = [&](auto&& contribution, auto&& affected) {
    for (GridItem& it : items) {
      const Line<int> span = it.span[c.in.axis];
      if (!crosses_flexible(axis, span))
        continue;
      distribute_item(
          axis, span, contribution(it), Target::Base,
          [&](const GridTrack& t) { return is_flexible(t) && !t.collapsed && affected(t); },
          Beyond::All, inner);
    }
    apply_planned(axis, Target::Base, false);
  };
  crossing([&](GridItem& it) { return c.auto_minimum(it); },
           [](const GridTrack& t) { return intrinsic_min(t); });
  crossing([&](GridItem& it) { return c.min_content(it); },
           [](const GridTrack& t) {
             return t.min.kind == MinTrack::Kind::MinContent ||
                    t.min.kind == MinTrack::Kind::MaxContent;
           });
  crossing([&](GridItem& it) { return c.max_content(it); },
           [&](const GridTrack& t) {
             return t.min.kind == MinTrack::Kind::MaxContent ||
                    (max_constraint && t.min.kind == MinTrack::Kind::Auto);
           });
}

} // namespace

// The item's outer size in the axis under a min- or max-content constraint.
float content_contribution(Ctx& ctx, const TrackSizingInput& in, GridItem& it,
                           AvailableSpace::Kind kind) {
  OptF& slot =
      kind == AvailableSpace::Kind::MinContent ? it.min_content[in.axis] : it.max_content[in.axis];
  if (slot)
    return *slot;
  const AvailableSpace constraint = kind == AvailableSpace::Kind::MinContent
                                        ? AvailableSpace::min_content()
                                        : AvailableSpace::max_content();
  const BoxModel b = box_of(ctx.node(it.node), {in.container_inner.width, std::nullopt});
  float v;
  if (in.axis == kColumns) {
    v = measure_size(ctx, it.node, {}, {}, {constraint, AvailableSpace::max_content()},
                     SizingMode::InherentSize)
            .width +
        horizontal(b.margin);
  } else {
    const Size<AvailableSpace> avail{
        AvailableSpace::definite(it.known_width.value_or(0) + horizontal(b.margin)), constraint};
    v = measure_size(ctx, it.node, {it.known_width, std::nullopt}, {it.known_width, std::nullopt},
                     avail, SizingMode::InherentSize)
            .height +
        vertical(b.margin);
  }
  slot = v;
  return v;
}

void resolve_intrinsic_track_sizes(Ctx& ctx, const TrackSizingInput& in, GridAxis& axis,
                                   std::vector<GridItem>& items) {
  Contributions c{ctx, in, axis};
  // a. Items spanning one track.
  const int max_span = size_single_span_items(c, axis, items);
  // b. Items spanning several tracks, by increasing span.
  for (int n = 2; n <= max_span; ++n)
    size_spanning_items(c, axis, items, n);
  // c. Items crossing flexible tracks.
  size_items_crossing_flexible_tracks(c, axis, items);
  // A growth limit still unset is the base size.
  for (GridTrack& t : axis.tracks) {
    if (t.limit == kInf)
      t.limit = t.base;
    t.infinitely_growable = false;
  }
}

} // namespace platform::flexgrid::detail
