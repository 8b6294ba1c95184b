// The grid track sizing algorithm (CSS Grid Layout 11.3-11.8) for one axis:
//   1. initialise base sizes and growth limits;
//   2. resolve intrinsic track sizes from the items' contributions (span 1, then growing
//      spans, then items crossing flexible tracks);
//   3. maximise tracks into the free space;
//   4. expand flexible (fr) tracks;
//   5. stretch auto tracks.

#include <algorithm>
#include <cmath>

#include "grid.h"

namespace platform::flexgrid::detail {
namespace {

bool is_flexible(const GridTrack& t) { return t.max.kind == MaxTrack::Kind::Fraction; }
bool intrinsic_min(const GridTrack& t) { return t.min.kind != MinTrack::Kind::Fixed; }
bool intrinsic_max(const GridTrack& t) {
  return t.max.kind == MaxTrack::Kind::MinContent || t.max.kind == MaxTrack::Kind::MaxContent ||
         t.max.kind == MaxTrack::Kind::Auto || t.max.kind == MaxTrack::Kind::FitContent;
}
bool max_content_max(const GridTrack& t) {
  return t.max.kind == MaxTrack::Kind::MaxContent || t.max.kind == MaxTrack::Kind::Auto ||
         t.max.kind == MaxTrack::Kind::FitContent;
}

float gaps_in(const GridAxis& axis, Line<int> span) {
  return axis.gap * static_cast<float>(span.end - span.start - 1);
}

bool crosses_flexible(const GridAxis& axis, Line<int> span) {
  for (int i = span.start; i < span.end; ++i) {
    if (is_flexible(axis.tracks[static_cast<std::size_t>(i)])) return true;
  }
  return false;
}

// The item's outer size in the axis under a min- or max-content constraint.
float content_contribution(Ctx& ctx, const TrackSizingInput& in, GridItem& it,
                           AvailableSpace::Kind kind) {
  OptF& slot = kind == AvailableSpace::Kind::MinContent ? it.min_content[in.axis]
                                                        : it.max_content[in.axis];
  if (slot) return *slot;
  const AvailableSpace constraint =
      kind == AvailableSpace::Kind::MinContent ? AvailableSpace::min_content()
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

// The outer size the item's used minimum size gives (6.6): a specified minimum, or the
// automatic minimum (its min-content contribution, limited by fixed maximum track sizes)
// when it spans an auto-minimum track and is no scroll container.
float minimum_contribution(Ctx& ctx, const TrackSizingInput& in, const GridAxis& axis,
                           GridItem& it) {
  if (it.minimum[in.axis]) return *it.minimum[in.axis];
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
    if (affected(t)) tracks.push_back(&t);
  }
  if (space <= 0 || tracks.empty()) return;
  for (GridTrack* t : tracks) t->item_incurred = 0;

  auto limit_of = [&](const GridTrack& t) {
    if (target == Target::Base) return std::min(t.limit, fit_content_limit(t, inner));
    if (t.limit != kInf && !t.infinitely_growable) return t.limit;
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
        const float room = (limited ? limit_of(*t) : beyond_limit(*t)) - size_of(*t) -
                           t->item_incurred;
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
      if (next.size() == open.size()) break;  // nobody froze: the shares used up the space
      open = std::move(next);
    }
  };
  spread(tracks, true);
  if (space > 1e-4f) {
    std::vector<GridTrack*> beyond_tracks;
    for (GridTrack* t : tracks) {
      const bool fit_open =
          t->max.kind == MaxTrack::Kind::FitContent &&
          size_of(*t) + t->item_incurred < fit_content_limit(*t, inner);
      const bool pick = beyond == Beyond::All ||
                        (beyond == Beyond::IntrinsicMax && intrinsic_max(*t) &&
                         (t->max.kind != MaxTrack::Kind::FitContent || fit_open)) ||
                        (beyond == Beyond::MaxContentMax && max_content_max(*t) &&
                         (t->max.kind != MaxTrack::Kind::FitContent || fit_open));
      if (pick) beyond_tracks.push_back(t);
    }
    spread(beyond_tracks.empty() ? tracks : beyond_tracks, false);
  }
  for (GridTrack* t : tracks) t->planned = std::max(t->planned, t->item_incurred);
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
    if (t.limit < t.base) t.limit = t.base;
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
    if (!restart) return std::max(fr, 0.0f);
  }
}

}  // namespace

void size_tracks(Ctx& ctx, const TrackSizingInput& in, GridAxis& axis,
                 std::vector<GridItem>& items) {
  const OptF inner = in.inner_size;
  // 1. Initialise. Percentages of an indefinite container count as auto.
  for (GridTrack& t : axis.tracks) {
    if (t.min.kind == MinTrack::Kind::Fixed && !t.min.fixed.resolve(inner)) t.min = {};
    if (t.max.kind == MaxTrack::Kind::Fixed && !t.max.fixed.resolve(inner)) t.max = {};
    t.base = t.min.kind == MinTrack::Kind::Fixed ? *t.min.fixed.resolve(inner) : 0.0f;
    t.limit = t.max.kind == MaxTrack::Kind::Fixed ? *t.max.fixed.resolve(inner) : kInf;
    if (t.limit < t.base) t.limit = t.base;
    t.infinitely_growable = false;
    t.planned = 0;
    if (t.collapsed) t.base = t.limit = 0;
  }

  // Under an intrinsic constraint on the container, auto minimums take the constraint's
  // contribution instead of the minimum contribution.
  const bool min_constraint = !inner && in.available.kind == AvailableSpace::Kind::MinContent;
  const bool max_constraint = !inner && in.available.kind == AvailableSpace::Kind::MaxContent;
  auto auto_min_contribution = [&](GridItem& it) {
    if (min_constraint) return content_contribution(ctx, in, it, AvailableSpace::Kind::MinContent);
    if (max_constraint) return content_contribution(ctx, in, it, AvailableSpace::Kind::MaxContent);
    return minimum_contribution(ctx, in, axis, it);
  };

  // 2. Intrinsic sizes. a. Items spanning one non-flexible track.
  int max_span = 1;
  for (GridItem& it : items) {
    const Line<int> span = it.span[in.axis];
    max_span = std::max(max_span, span.end - span.start);
    if (span.end - span.start != 1) continue;
    GridTrack& t = axis.tracks[static_cast<std::size_t>(span.start)];
    if (is_flexible(t) || t.collapsed) continue;
    switch (t.min.kind) {
    case MinTrack::Kind::MinContent:
      t.base = std::max(t.base, content_contribution(ctx, in, it, AvailableSpace::Kind::MinContent));
      break;
    case MinTrack::Kind::MaxContent:
      t.base = std::max(t.base, content_contribution(ctx, in, it, AvailableSpace::Kind::MaxContent));
      break;
    case MinTrack::Kind::Auto: t.base = std::max(t.base, auto_min_contribution(it)); break;
    case MinTrack::Kind::Fixed: break;
    }
    auto raise_limit = [&](float v) { t.limit = t.limit == kInf ? v : std::max(t.limit, v); };
    switch (t.max.kind) {
    case MaxTrack::Kind::MinContent:
      raise_limit(content_contribution(ctx, in, it, AvailableSpace::Kind::MinContent));
      break;
    case MaxTrack::Kind::MaxContent:
    case MaxTrack::Kind::Auto:
      raise_limit(content_contribution(ctx, in, it, AvailableSpace::Kind::MaxContent));
      break;
    case MaxTrack::Kind::FitContent:
      raise_limit(std::min(content_contribution(ctx, in, it, AvailableSpace::Kind::MaxContent),
                           fit_content_limit(t, inner)));
      break;
    case MaxTrack::Kind::Fixed:
    case MaxTrack::Kind::Fraction: break;
    }
  }
  for (GridTrack& t : axis.tracks) {
    if (t.limit != kInf && t.limit < t.base) t.limit = t.base;
  }

  // b. Items spanning several tracks, none flexible, by increasing span.
  for (int n = 2; n <= max_span; ++n) {
    auto each = [&](auto&& fn) {
      for (GridItem& it : items) {
        const Line<int> span = it.span[in.axis];
        if (span.end - span.start == n && !crosses_flexible(axis, span)) fn(it, span);
      }
    };
    each([&](GridItem& it, Line<int> span) {
      distribute_item(axis, span, auto_min_contribution(it), Target::Base,
                      [](const GridTrack& t) { return intrinsic_min(t) && !t.collapsed; },
                      Beyond::IntrinsicMax, inner);
    });
    apply_planned(axis, Target::Base, false);
    each([&](GridItem& it, Line<int> span) {
      distribute_item(axis, span, content_contribution(ctx, in, it, AvailableSpace::Kind::MinContent),
                      Target::Base,
                      [](const GridTrack& t) {
                        return (t.min.kind == MinTrack::Kind::MinContent ||
                                t.min.kind == MinTrack::Kind::MaxContent) && !t.collapsed;
                      },
                      Beyond::IntrinsicMax, inner);
    });
    apply_planned(axis, Target::Base, false);
    each([&](GridItem& it, Line<int> span) {
      distribute_item(axis, span, content_contribution(ctx, in, it, AvailableSpace::Kind::MaxContent),
                      Target::Base,
                      [&](const GridTrack& t) {
                        return (t.min.kind == MinTrack::Kind::MaxContent ||
                                (max_constraint && t.min.kind == MinTrack::Kind::Auto)) &&
                               !t.collapsed;
                      },
                      Beyond::MaxContentMax, inner);
    });
    apply_planned(axis, Target::Base, false);
    each([&](GridItem& it, Line<int> span) {
      distribute_item(axis, span, content_contribution(ctx, in, it, AvailableSpace::Kind::MinContent),
                      Target::Limit,
                      [](const GridTrack& t) { return intrinsic_max(t) && !t.collapsed; },
                      Beyond::All, inner);
    });
    apply_planned(axis, Target::Limit, true);
    each([&](GridItem& it, Line<int> span) {
      distribute_item(axis, span, content_contribution(ctx, in, it, AvailableSpace::Kind::MaxContent),
                      Target::Limit,
                      [](const GridTrack& t) { return max_content_max(t) && !t.collapsed; },
                      Beyond::All, inner);
    });
    apply_planned(axis, Target::Limit, false);
  }

  // c. Items crossing flexible tracks size the flexible tracks' intrinsic minimums, all
  // together: their minimum, min-content and max-content contributions in turn.
  auto crossing = [&](auto&& contribution, auto&& affected) {
    for (GridItem& it : items) {
      const Line<int> span = it.span[in.axis];
      if (!crosses_flexible(axis, span)) continue;
      distribute_item(axis, span, contribution(it), Target::Base,
                      [&](const GridTrack& t) {
                        return is_flexible(t) && !t.collapsed && affected(t);
                      },
                      Beyond::All, inner);
    }
    apply_planned(axis, Target::Base, false);
  };
  crossing(auto_min_contribution, [](const GridTrack& t) { return intrinsic_min(t); });
  crossing(
      [&](GridItem& it) {
        return content_contribution(ctx, in, it, AvailableSpace::Kind::MinContent);
      },
      [](const GridTrack& t) {
        return t.min.kind == MinTrack::Kind::MinContent || t.min.kind == MinTrack::Kind::MaxContent;
      });
  crossing(
      [&](GridItem& it) {
        return content_contribution(ctx, in, it, AvailableSpace::Kind::MaxContent);
      },
      [&](const GridTrack& t) {
        return t.min.kind == MinTrack::Kind::MaxContent ||
               (max_constraint && t.min.kind == MinTrack::Kind::Auto);
      });
  for (GridTrack& t : axis.tracks) {
    if (t.limit == kInf) t.limit = t.base;
    t.infinitely_growable = false;
  }

  const float gaps = total_gaps(axis);
  auto free_space = [&]() -> float {
    if (inner) {
      float used = gaps;
      for (const GridTrack& t : axis.tracks) used += t.base;
      return *inner - used;
    }
    return min_constraint ? 0.0f : kInf;
  };

  // 3. Maximise: share the free space out up to the growth limits.
  float free = free_space();
  if (free == kInf) {
    for (GridTrack& t : axis.tracks) t.base = t.limit;
  } else if (free > 0) {
    std::vector<GridTrack*> open;
    for (GridTrack& t : axis.tracks) {
      if (t.limit > t.base) open.push_back(&t);
    }
    while (free > 1e-4f && !open.empty()) {
      const float share = free / static_cast<float>(open.size());
      std::vector<GridTrack*> next;
      for (GridTrack* t : open) {
        const float grant = std::min(share, t->limit - t->base);
        t->base += grant;
        free -= grant;
        if (t->base < t->limit) next.push_back(t);
      }
      if (next.size() == open.size()) break;
      open = std::move(next);
    }
  }

  // 4. Expand flexible tracks.
  bool any_flexible = false;
  for (const GridTrack& t : axis.tracks) any_flexible = any_flexible || (is_flexible(t) && !t.collapsed);
  if (any_flexible && !min_constraint) {
    float fr;
    const Line<int> all{0, static_cast<int>(axis.tracks.size())};
    if (inner) {
      fr = find_fr_size(axis, all, *inner - gaps);
    } else {
      fr = 0;
      for (const GridTrack& t : axis.tracks) {
        if (is_flexible(t)) fr = std::max(fr, t.max.fraction > 1 ? t.base / t.max.fraction : t.base);
      }
      for (GridItem& it : items) {
        const Line<int> span = it.span[in.axis];
        if (!crosses_flexible(axis, span)) continue;
        const float c = content_contribution(ctx, in, it, AvailableSpace::Kind::MaxContent);
        fr = std::max(fr, find_fr_size(axis, span, c - gaps_in(axis, span)));
      }
    }
    for (GridTrack& t : axis.tracks) {
      if (is_flexible(t) && !t.collapsed) t.base = std::max(t.base, fr * t.max.fraction);
    }
  }

  // 5. Stretch auto tracks into what is left, under normal or stretch distribution.
  if (inner && in.distribution == AlignContent::Stretch) {
    const float left = free_space();
    std::vector<GridTrack*> autos;
    for (GridTrack& t : axis.tracks) {
      if (t.max.kind == MaxTrack::Kind::Auto && !t.collapsed) autos.push_back(&t);
    }
    if (left > 0 && !autos.empty()) {
      for (GridTrack* t : autos) t->base += left / static_cast<float>(autos.size());
    }
  }
}

}  // namespace platform::flexgrid::detail
