// The grid layout algorithm (CSS Grid Layout 12.1): the explicit grid, item placement,
// column sizing, row sizing with the columns known, track alignment, and the items laid
// out in their areas.

#include <algorithm>

#include "absolute.h"
#include "alignment.h"
#include "grid.h"

namespace platform::flexgrid::detail {
namespace {

// An empty track of an auto-fit repeat collapses.
void collapse_empty_auto_fit(GridAxis& axis, const std::vector<GridItem>& items, int a) {
  std::vector<bool> used(axis.tracks.size(), false);
  for (const GridItem& it : items) {
    for (int i = it.span[a].start; i < it.span[a].end; ++i) used[static_cast<std::size_t>(i)] = true;
  }
  for (std::size_t i = 0; i < axis.tracks.size(); ++i) {
    axis.tracks[i].collapsed = axis.tracks[i].auto_fit && !used[i];
  }
}

bool is_percent(const TrackSize& t) {
  return (t.min.kind == MinTrack::Kind::Fixed && t.min.fixed.kind == Dimension::Kind::Percent) ||
         ((t.max.kind == MaxTrack::Kind::Fixed || t.max.kind == MaxTrack::Kind::FitContent) &&
          t.max.fixed.kind == Dimension::Kind::Percent);
}
bool has_percent_track(const std::vector<TrackSize>& tracks) {
  return std::any_of(tracks.begin(), tracks.end(), is_percent);
}
bool has_percent_track(const std::vector<TrackEntry>& entries) {
  return std::any_of(entries.begin(), entries.end(),
                     [](const TrackEntry& e) { return has_percent_track(e.tracks); });
}

AvailableSpace constraint_of(OptF inner, AvailableSpace available) {
  if (inner) return AvailableSpace::definite(*inner);
  return available.kind == AvailableSpace::Kind::MinContent ? AvailableSpace::min_content()
                                                            : AvailableSpace::max_content();
}

struct ItemAxis {
  float size = 0;
  float margin_start = 0;
  float margin_end = 0;
  float offset = 0;  // border box from the area's start
};

// One axis of an item in its area: stretched, or its own size aligned by justify/align-self,
// auto margins first.
ItemAxis align_in_area(float area, float size, float m_start, float m_end, bool auto_start,
                       bool auto_end, AlignItems self) {
  ItemAxis r{size, m_start, m_end, 0};
  const float free = area - size - m_start - m_end;
  if (auto_start || auto_end) {
    if (auto_start && auto_end) {
      r.margin_start = free > 0 ? free / 2 : 0;
      r.margin_end = free > 0 ? free / 2 : free;
    } else if (auto_start) {
      r.margin_start = std::max(free, 0.0f);
    } else {
      r.margin_end = free;
    }
    r.offset = r.margin_start;
    return r;
  }
  r.offset = align_offset(self, free) + m_start;
  return r;
}

bool stretches(AlignItems self, const Dimension& size, bool auto_start, bool auto_end) {
  return self == AlignItems::Stretch && size.is_auto() && !auto_start && !auto_end;
}

}  // namespace

LayoutOutput compute_grid(Ctx& ctx, std::uint32_t node, const LayoutInput& in) {
  const Style& st = ctx.node(node).style;
  const BoxModel box = box_of(ctx.node(node), in.parent_size);
  Size<OptF> outer = container_outer_size(ctx, node, in, box);
  if (in.run_mode == RunMode::ComputeSize && outer.width && outer.height) {
    return {{*outer.width, *outer.height}, {}, {}};
  }
  const Size<float> inset = box.padding_border;
  Size<OptF> inner{opt_sub(outer.width, inset.width), opt_sub(outer.height, inset.height)};
  if (inner.width) inner.width = std::max(*inner.width, 0.0f);
  if (inner.height) inner.height = std::max(*inner.height, 0.0f);
  const AlignContent justify_content = st.justify_content.value_or(AlignContent::Stretch);
  const AlignContent align_content = st.align_content.value_or(AlignContent::Stretch);

  // 1. The explicit grid and the placement of the items.
  std::array<GridAxis, 2> axes;
  axes[kColumns].gap = st.gap.width.resolve_or_zero(inner.width);
  axes[kRows].gap = st.gap.height.resolve_or_zero(inner.height);
  std::vector<bool> fit_cols, fit_rows;
  const std::vector<TrackSize> cols =
      expand_template(st.grid_template_columns, inner.width,
                      opt_sub(box.max_size.width, inset.width),
                      opt_sub(box.min_size.width, inset.width), axes[kColumns].gap, &fit_cols);
  const std::vector<TrackSize> rows =
      expand_template(st.grid_template_rows, inner.height,
                      opt_sub(box.max_size.height, inset.height),
                      opt_sub(box.min_size.height, inset.height), axes[kRows].gap, &fit_rows);
  Placement placement = place_grid_items(
      ctx, node, {static_cast<int>(cols.size()), static_cast<int>(rows.size())});
  std::vector<GridItem>& items = placement.items;
  build_tracks(axes[kColumns], cols, fit_cols, st.grid_auto_columns, placement.before[kColumns],
               placement.total[kColumns]);
  build_tracks(axes[kRows], rows, fit_rows, st.grid_auto_rows, placement.before[kRows],
               placement.total[kRows]);
  collapse_empty_auto_fit(axes[kColumns], items, kColumns);
  collapse_empty_auto_fit(axes[kRows], items, kRows);
  for (GridItem& it : items) {
    const Style& cs = ctx.node(it.node).style;
    // An item with an aspect ratio fills its column and takes its height from the ratio.
    const AlignItems normal = cs.aspect_ratio ? AlignItems::Start : AlignItems::Stretch;
    it.justify_self =
        logical(cs.justify_self.value_or(st.justify_items.value_or(AlignItems::Stretch)), false);
    it.align_self = logical(cs.align_self.value_or(st.align_items.value_or(normal)), false);
    if (it.align_self == AlignItems::Baseline) it.align_self = AlignItems::Start;
    if (it.justify_self == AlignItems::Baseline) it.justify_self = AlignItems::Start;
  }

  // 2. Column sizes.
  size_tracks(ctx,
              {kColumns, inner.width, constraint_of(inner.width, in.available.width),
               justify_content, inner},
              axes[kColumns], items);
  if (!inner.width) {
    outer.width = std::max(clamp_opt(tracks_size(axes[kColumns]) + inset.width, box.min_size.width,
                                     box.max_size.width),
                           inset.width);
    inner.width = *outer.width - inset.width;
  }
  align_tracks(axes[kColumns], *inner.width, justify_content);

  // 3. Each item's width in its column area; then the row sizes.
  for (GridItem& it : items) {
    const Style& cs = ctx.node(it.node).style;
    const float area_w = area_size(axes[kColumns], it.span[kColumns]);
    const Size<OptF> area{area_w, std::nullopt};
    const BoxModel b = box_of(ctx.node(it.node), area);
    const Size<OptF> own = own_known_size(b, {}, true, cs.aspect_ratio);
    if (own.width) {
      it.known_width = *own.width;
    } else if (stretches(it.justify_self, cs.size.width, b.margin_auto.left, b.margin_auto.right)) {
      it.known_width = std::max(clamp_opt(area_w - horizontal(b.margin), b.min_size.width,
                                          b.max_size.width),
                                b.padding_border.width);
    } else {
      it.known_width = measure_size(ctx, it.node, {}, area,
                                    {AvailableSpace::definite(area_w), AvailableSpace::max_content()},
                                    SizingMode::InherentSize)
                           .width;
    }
  }
  size_tracks(ctx,
              {kRows, inner.height, constraint_of(inner.height, in.available.height),
               align_content, inner},
              axes[kRows], items);
  const bool height_from_rows = !inner.height;
  if (height_from_rows) {
    outer.height = std::max(clamp_opt(tracks_size(axes[kRows]) + inset.height,
                                      box.min_size.height, box.max_size.height),
                            inset.height);
    inner.height = *outer.height - inset.height;
  }
  const Size<float> size{*outer.width, *outer.height};
  if (in.run_mode == RunMode::ComputeSize) return {size, {}, {}};
  // Percentages of rows and of the row gap counted as auto and zero while the rows sized
  // the grid; its items are laid out with them resolved against that height.
  if (height_from_rows && (st.gap.height.kind == Dimension::Kind::Percent ||
                           has_percent_track(st.grid_template_rows) ||
                           has_percent_track(st.grid_auto_rows))) {
    axes[kRows].gap = st.gap.height.resolve_or_zero(inner.height);
    build_tracks(axes[kRows], rows, fit_rows, st.grid_auto_rows, placement.before[kRows],
                 placement.total[kRows]);
    collapse_empty_auto_fit(axes[kRows], items, kRows);
    size_tracks(ctx, {kRows, inner.height, AvailableSpace::definite(*inner.height), align_content,
                      inner},
                axes[kRows], items);
  }
  align_tracks(axes[kRows], *inner.height, align_content);

  // 4. Items in their areas.
  Size<float> extent{0, 0};
  for (GridItem& it : items) {
    const Style& cs = ctx.node(it.node).style;
    const float area_x = area_start(axes[kColumns], it.span[kColumns]);
    const float area_y = area_start(axes[kRows], it.span[kRows]);
    const Size<float> area{area_size(axes[kColumns], it.span[kColumns]),
                           area_size(axes[kRows], it.span[kRows])};
    const Size<OptF> area_opt{area.width, area.height};
    const BoxModel b = box_of(ctx.node(it.node), area_opt);
    const Size<OptF> own = own_known_size(b, {*it.known_width, std::nullopt}, true, cs.aspect_ratio);
    float height;
    if (own.height) {
      height = *own.height;
    } else if (stretches(it.align_self, cs.size.height, b.margin_auto.top, b.margin_auto.bottom)) {
      height = std::max(clamp_opt(area.height - vertical(b.margin), b.min_size.height,
                                  b.max_size.height),
                        b.padding_border.height);
    } else {
      height = measure_size(ctx, it.node, {*it.known_width, std::nullopt}, area_opt,
                            {AvailableSpace::definite(area.width),
                             AvailableSpace::definite(area.height)},
                            SizingMode::InherentSize)
                   .height;
    }
    const ItemAxis x = align_in_area(area.width, *it.known_width, b.margin.left, b.margin.right,
                                     b.margin_auto.left, b.margin_auto.right, it.justify_self);
    const ItemAxis y = align_in_area(area.height, height, b.margin.top, b.margin.bottom,
                                     b.margin_auto.top, b.margin_auto.bottom, it.align_self);
    const LayoutOutput out = compute_node(
        ctx, it.node,
        {RunMode::PerformLayout, SizingMode::InherentSize, {x.size, y.size}, area_opt,
         {AvailableSpace::definite(area.width), AvailableSpace::definite(area.height)}});
    const Point<float> shift = relative_offset(cs, area_opt);
    const Point<float> loc{box.content_inset.left + area_x + x.offset + shift.x,
                           box.content_inset.top + area_y + y.offset + shift.y};
    place_child(ctx, it.node, loc, out, {x.margin_start, x.margin_end, y.margin_start, y.margin_end},
                b.padding, b.border);
    extent.width = std::max(extent.width, loc.x + out.size.width + x.margin_end);
    extent.height = std::max(extent.height, loc.y + out.size.height + y.margin_end);
  }
  // Absolutely positioned children with grid lines take the area between them as their
  // containing block; an auto line is the padding box's edge.
  std::vector<ContainingBlock> areas;
  for (NodeId child : ctx.node(node).children) {
    const Style& cs = ctx.node(child.slot()).style;
    if (cs.position != Position::Absolute || cs.display == Display::None) continue;
    const bool lines = cs.grid_column.start.kind == GridPlacement::Kind::Line ||
                       cs.grid_column.end.kind == GridPlacement::Kind::Line ||
                       cs.grid_row.start.kind == GridPlacement::Kind::Line ||
                       cs.grid_row.end.kind == GridPlacement::Kind::Line;
    if (!lines) continue;
    auto edges = [&](const Line<GridPlacement>& p, const GridAxis& axis, float inset_start,
                     float padding_start, float padding_end) {
      const int total = static_cast<int>(axis.tracks.size());
      auto line_pos = [&](const GridPlacement& g, float fallback) {
        if (g.kind != GridPlacement::Kind::Line || g.value == 0 || total == 0) return fallback;
        int index = g.value > 0 ? g.value - 1 : axis.explicit_count + 1 + g.value;
        index = std::clamp(index + axis.explicit_start, 0, total);
        if (index == total) {
          const GridTrack& last = axis.tracks[static_cast<std::size_t>(total - 1)];
          return inset_start + last.offset + last.base;
        }
        return inset_start + axis.tracks[static_cast<std::size_t>(index)].offset;
      };
      return Line<float>{line_pos(p.start, padding_start), line_pos(p.end, padding_end)};
    };
    const Line<float> x = edges(cs.grid_column, axes[kColumns], box.content_inset.left,
                                box.border.left, size.width - box.border.right);
    const Line<float> y = edges(cs.grid_row, axes[kRows], box.content_inset.top, box.border.top,
                                size.height - box.border.bottom);
    areas.push_back({child.slot(), {x.start, y.start}, {x.end - x.start, y.end - y.start}});
  }
  StaticPosition grid_static;
  grid_static.grid = true;
  grid_static.align_items = st.align_items.value_or(AlignItems::Start);
  grid_static.justify_items = st.justify_items.value_or(AlignItems::Start);
  const Size<float> abs_extent =
      layout_absolute_children(ctx, node, box, size, grid_static, areas);
  for (NodeId child : ctx.node(node).children) {
    if (ctx.node(child.slot()).style.display == Display::None) hide_subtree(ctx, child.slot());
  }
  return {size,
          {std::max(extent.width + box.padding.right, abs_extent.width),
           std::max(extent.height + box.padding.bottom, abs_extent.height)},
          {}};
}

}  // namespace platform::flexgrid::detail
