// The grid layout algorithm (CSS Grid Layout 12.1), one call per step:
//   1. the explicit grid and the placement of the items;
//   2. the items' self-alignment;
//   3. column sizes (and the container's width when its content decides it);
//   4. each item's width in its column area;
//   5. row sizes (and the container's height), again once percentages can resolve;
//   6. the items laid out in their areas;
//   7. absolutely positioned children, in the areas their grid lines name.

#include <algorithm>

#include "absolute.h"
#include "alignment.h"
#include "grid.h"

namespace platform::flexgrid::detail {
namespace {

// Settled facts of the container for one layout run.
struct GridContainer {
  const Style* style = nullptr;
  BoxModel box;
  Size<float> inset; // padding + border (+ scrollbar gutter)
  Size<OptF> outer;  // border box, once known
  Size<OptF> inner;  // content box, once known
  AlignContent justify_content = AlignContent::Stretch;
  AlignContent align_content = AlignContent::Stretch;
};

// The grid's tracks and items. The row template is kept to rebuild the rows once the
// container's height is known.
struct GridSetup {
  std::array<GridAxis, 2> axes;
  std::vector<TrackSize> rows;
  std::vector<bool> fit_rows;
  Placement placement;
};

// An empty track of an auto-fit repeat collapses.
void collapse_empty_auto_fit(GridAxis& axis, const std::vector<GridItem>& items, int a) {
  std::vector<bool> used(axis.tracks.size(), false);
  for (const GridItem& it : items) {
    for (int i = it.span[a].start; i < it.span[a].end; ++i)
      used[static_cast<std::size_t>(i)] = true;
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
  if (inner)
    return AvailableSpace::definite(*inner);
  return available.kind == AvailableSpace::Kind::MinContent ? AvailableSpace::min_content()
                                                            : AvailableSpace::max_content();
}

struct ItemAxis {
  float size = 0;
  float margin_start = 0;
  float margin_end = 0;
  float offset = 0; // border box from the area's start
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

GridContainer make_grid_container(Ctx& ctx, std::uint32_t node, const LayoutInput& in) {
  GridContainer g;
  g.style = &ctx.node(node).style;
  g.box = box_of(ctx.node(node), in.parent_size);
  g.outer = container_outer_size(ctx, node, in, g.box);
  g.inset = g.box.padding_border;
  g.inner = {opt_sub(g.outer.width, g.inset.width), opt_sub(g.outer.height, g.inset.height)};
  if (g.inner.width)
    g.inner.width = std::max(*g.inner.width, 0.0f);
  if (g.inner.height)
    g.inner.height = std::max(*g.inner.height, 0.0f);
  g.justify_content = g.style->justify_content.value_or(AlignContent::Stretch);
  g.align_content = g.style->align_content.value_or(AlignContent::Stretch);
  return g;
}

// 1. The explicit grid from the templates, the items placed in it, and the implicit grid's
// tracks around it.
GridSetup place_items_in_grid(Ctx& ctx, std::uint32_t node, const GridContainer& g) {
  const Style& st = *g.style;
  GridSetup s;
  s.axes[kColumns].gap = st.gap.width.resolve_or_zero(g.inner.width);
  s.axes[kRows].gap = st.gap.height.resolve_or_zero(g.inner.height);
  std::vector<bool> fit_cols;
  const std::vector<TrackSize> cols = expand_template(
      st.grid_template_columns, g.inner.width, opt_sub(g.box.max_size.width, g.inset.width),
      opt_sub(g.box.min_size.width, g.inset.width), s.axes[kColumns].gap, &fit_cols);
  s.rows = expand_template(
      st.grid_template_rows, g.inner.height, opt_sub(g.box.max_size.height, g.inset.height),
      opt_sub(g.box.min_size.height, g.inset.height), s.axes[kRows].gap, &s.fit_rows);
  s.placement =
      place_grid_items(ctx, node, {static_cast<int>(cols.size()), static_cast<int>(s.rows.size())});
  build_tracks(s.axes[kColumns], cols, fit_cols, st.grid_auto_columns, s.placement.before[kColumns],
               s.placement.total[kColumns]);
  build_tracks(s.axes[kRows], s.rows, s.fit_rows, st.grid_auto_rows, s.placement.before[kRows],
               s.placement.total[kRows]);
  collapse_empty_auto_fit(s.axes[kColumns], s.placement.items, kColumns);
  collapse_empty_auto_fit(s.axes[kRows], s.placement.items, kRows);
  return s;
}

// 2. justify-self and align-self of each item, with the container's defaults. Baseline
// alignment is not done in grids: it reads as start.
void resolve_self_alignment(Ctx& ctx, const Style& st, std::vector<GridItem>& items) {
  for (GridItem& it : items) {
    const Style& cs = ctx.node(it.node).style;
    // An item with an aspect ratio fills its column and takes its height from the ratio.
    const AlignItems normal = cs.aspect_ratio ? AlignItems::Start : AlignItems::Stretch;
    it.justify_self =
        logical(cs.justify_self.value_or(st.justify_items.value_or(AlignItems::Stretch)), false);
    it.align_self = logical(cs.align_self.value_or(st.align_items.value_or(normal)), false);
    if (it.align_self == AlignItems::Baseline)
      it.align_self = AlignItems::Start;
    if (it.justify_self == AlignItems::Baseline)
      it.justify_self = AlignItems::Start;
  }
}

// 3. Column sizes; a container whose width its content decides takes the columns' width
// within its limits. The columns are then aligned in the content box.
void size_columns(Ctx& ctx, const LayoutInput& in, GridContainer& g, GridSetup& s) {
  size_tracks(ctx,
              {kColumns, g.inner.width, constraint_of(g.inner.width, in.available.width),
               g.justify_content, g.inner},
              s.axes[kColumns], s.placement.items);
  if (!g.inner.width) {
    g.outer.width = std::max(clamp_opt(tracks_size(s.axes[kColumns]) + g.inset.width,
                                       g.box.min_size.width, g.box.max_size.width),
                             g.inset.width);
    g.inner.width = *g.outer.width - g.inset.width;
  }
  align_tracks(s.axes[kColumns], *g.inner.width, g.justify_content);
}

// 4. Each item's border-box width in its column area: its own, its area's when it
// stretches, else its fit-content width there. Rows size their items at these widths.
void determine_item_widths(Ctx& ctx, const GridAxis& columns, std::vector<GridItem>& items) {
  for (GridItem& it : items) {
    const Style& cs = ctx.node(it.node).style;
    const float area_w = area_size(columns, it.span[kColumns]);
    const Size<OptF> area{area_w, std::nullopt};
    const BoxModel b = box_of(ctx.node(it.node), area);
    const Size<OptF> own = own_known_size(b, {}, true, cs.aspect_ratio);
    if (own.width) {
      it.known_width = *own.width;
    } else if (stretches(it.justify_self, cs.size.width, b.margin_auto.left, b.margin_auto.right)) {
      it.known_width =
          std::max(clamp_opt(area_w - horizontal(b.margin), b.min_size.width, b.max_size.width),
                   b.padding_border.width);
    } else {
      it.known_width =
          measure_size(ctx, it.node, {}, area,
                       {AvailableSpace::definite(area_w), AvailableSpace::max_content()},
                       SizingMode::InherentSize)
              .width;
    }
  }
}

// 5. Row sizes; a container whose height its content decides takes the rows' height within
// its limits. Returns whether it did.
bool size_rows(Ctx& ctx, const LayoutInput& in, GridContainer& g, GridSetup& s) {
  size_tracks(ctx,
              {kRows, g.inner.height, constraint_of(g.inner.height, in.available.height),
               g.align_content, g.inner},
              s.axes[kRows], s.placement.items);
  if (g.inner.height)
    return false;
  g.outer.height = std::max(clamp_opt(tracks_size(s.axes[kRows]) + g.inset.height,
                                      g.box.min_size.height, g.box.max_size.height),
                            g.inset.height);
  g.inner.height = *g.outer.height - g.inset.height;
  return true;
}

// Percentages of rows and of the row gap counted as auto and zero while the rows sized the
// grid; its items are laid out with them resolved against that height.
void resize_rows_with_percentages(Ctx& ctx, const GridContainer& g, GridSetup& s) {
  const Style& st = *g.style;
  if (st.gap.height.kind != Dimension::Kind::Percent && !has_percent_track(st.grid_template_rows) &&
      !has_percent_track(st.grid_auto_rows)) {
    return;
  }
  GridAxis& rows = s.axes[kRows];
  rows.gap = st.gap.height.resolve_or_zero(g.inner.height);
  build_tracks(rows, s.rows, s.fit_rows, st.grid_auto_rows, s.placement.before[kRows],
               s.placement.total[kRows]);
  collapse_empty_auto_fit(rows, s.placement.items, kRows);
  size_tracks(
      ctx,
      {kRows, g.inner.height, AvailableSpace::definite(*g.inner.height), g.align_content, g.inner},
      rows, s.placement.items);
}

// 6. Every item laid out in its area: its height its own, its area's when it stretches, else
// its content's; both axes aligned in the area. Returns the extent of the placed boxes.
Size<float> lay_out_items(Ctx& ctx, const GridContainer& g, const GridSetup& s) {
  const GridAxis& columns = s.axes[kColumns];
  const GridAxis& rows = s.axes[kRows];
  Size<float> extent{0, 0};
  for (const GridItem& it : s.placement.items) {
    const Style& cs = ctx.node(it.node).style;
    const float area_x = area_start(columns, it.span[kColumns]);
    const float area_y = area_start(rows, it.span[kRows]);
    const Size<float> area{area_size(columns, it.span[kColumns]), area_size(rows, it.span[kRows])};
    const Size<OptF> area_opt{area.width, area.height};
    const BoxModel b = box_of(ctx.node(it.node), area_opt);
    const Size<OptF> own =
        own_known_size(b, {*it.known_width, std::nullopt}, true, cs.aspect_ratio);
    float height;
    if (own.height) {
      height = *own.height;
    } else if (stretches(it.align_self, cs.size.height, b.margin_auto.top, b.margin_auto.bottom)) {
      height = std::max(
          clamp_opt(area.height - vertical(b.margin), b.min_size.height, b.max_size.height),
          b.padding_border.height);
    } else {
      height = measure_size(
                   ctx, it.node, {*it.known_width, std::nullopt}, area_opt,
                   {AvailableSpace::definite(area.width), AvailableSpace::definite(area.height)},
                   SizingMode::InherentSize)
                   .height;
    }
    const ItemAxis x = align_in_area(area.width, *it.known_width, b.margin.left, b.margin.right,
                                     b.margin_auto.left, b.margin_auto.right, it.justify_self);
    const ItemAxis y = align_in_area(area.height, height, b.margin.top, b.margin.bottom,
                                     b.margin_auto.top, b.margin_auto.bottom, it.align_self);
    const LayoutOutput out = compute_node(
        ctx, it.node,
        {RunMode::PerformLayout,
         SizingMode::InherentSize,
         {x.size, y.size},
         area_opt,
         {AvailableSpace::definite(area.width), AvailableSpace::definite(area.height)}});
    const Point<float> shift = relative_offset(cs, area_opt);
    const Point<float> loc{g.box.content_inset.left + area_x + x.offset + shift.x,
                           g.box.content_inset.top + area_y + y.offset + shift.y};
    place_child(ctx, it.node, loc, out,
                {x.margin_start, x.margin_end, y.margin_start, y.margin_end}, b.padding, b.border);
    extent.width = std::max(extent.width, loc.x + out.size.width + x.margin_end);
    extent.height = std::max(extent.height, loc.y + out.size.height + y.margin_end);
  }
  return extent;
}

// The start and end of an absolutely positioned child's area along one axis, from the
// border box's origin: a grid line's position, or the padding box's edge for an auto line.
Line<float> area_edges(const Line<GridPlacement>& p, const GridAxis& axis, float inset_start,
                       float padding_start, float padding_end) {
  const int total = static_cast<int>(axis.tracks.size());
  auto line_pos = [&](const GridPlacement& g, float fallback) {
    if (g.kind != GridPlacement::Kind::Line || g.value == 0 || total == 0)
      return fallback;
    int index = g.value > 0 ? g.value - 1 : axis.explicit_count + 1 + g.value;
    index = std::clamp(index + axis.explicit_start, 0, total);
    if (index == total) {
      const GridTrack& last = axis.tracks[static_cast<std::size_t>(total - 1)];
      return inset_start + last.offset + last.base;
    }
    return inset_start + axis.tracks[static_cast<std::size_t>(index)].offset;
  };
  return {line_pos(p.start, padding_start), line_pos(p.end, padding_end)};
}

// 7. Absolutely positioned children with grid lines take the area between them as their
// containing block; the others the padding box. Returns the extent of their boxes.
Size<float> lay_out_absolute_children(Ctx& ctx, std::uint32_t node, const GridContainer& g,
                                      const GridSetup& s, Size<float> size) {
  const Style& st = *g.style;
  std::vector<ContainingBlock> areas;
  for (NodeId child : ctx.node(node).children) {
    const Style& cs = ctx.node(child.slot()).style;
    if (cs.position != Position::Absolute || cs.display == Display::None)
      continue;
    const bool lines = cs.grid_column.start.kind == GridPlacement::Kind::Line ||
                       cs.grid_column.end.kind == GridPlacement::Kind::Line ||
                       cs.grid_row.start.kind == GridPlacement::Kind::Line ||
                       cs.grid_row.end.kind == GridPlacement::Kind::Line;
    if (!lines)
      continue;
    const Line<float> x = area_edges(cs.grid_column, s.axes[kColumns], g.box.content_inset.left,
                                     g.box.border.left, size.width - g.box.border.right);
    const Line<float> y = area_edges(cs.grid_row, s.axes[kRows], g.box.content_inset.top,
                                     g.box.border.top, size.height - g.box.border.bottom);
    areas.push_back({child.slot(), {x.start, y.start}, {x.end - x.start, y.end - y.start}});
  }
  StaticPosition grid_static;
  grid_static.grid = true;
  grid_static.align_items = st.align_items.value_or(AlignItems::Start);
  grid_static.justify_items = st.justify_items.value_or(AlignItems::Start);
  return layout_absolute_children(ctx, node, g.box, size, grid_static, areas);
}

} // namespace

LayoutOutput compute_grid(Ctx& ctx, std::uint32_t node, const LayoutInput& in) {
  GridContainer g = make_grid_container(ctx, node, in);
  if (in.run_mode == RunMode::ComputeSize && g.outer.width && g.outer.height) {
    return {{*g.outer.width, *g.outer.height}, {}, {}};
  }
  // 1. The explicit grid and the placement of the items.
  GridSetup s = place_items_in_grid(ctx, node, g);
  // 2. Self-alignment.
  resolve_self_alignment(ctx, *g.style, s.placement.items);
  // 3. Column sizes.
  size_columns(ctx, in, g, s);
  // 4. Each item's width in its column area.
  determine_item_widths(ctx, s.axes[kColumns], s.placement.items);
  // 5. Row sizes.
  const bool height_from_rows = size_rows(ctx, in, g, s);
  const Size<float> size{*g.outer.width, *g.outer.height};
  if (in.run_mode == RunMode::ComputeSize)
    return {size, {}, {}};
  if (height_from_rows)
    resize_rows_with_percentages(ctx, g, s);
  align_tracks(s.axes[kRows], *g.inner.height, g.align_content);
  // 6. Items in their areas.
  const Size<float> extent = lay_out_items(ctx, g, s);
  // 7. Absolutely positioned children.
  const Size<float> abs_extent = lay_out_absolute_children(ctx, node, g, s, size);
  for (NodeId child : ctx.node(node).children) {
    if (ctx.node(child.slot()).style.display == Display::None)
      hide_subtree(ctx, child.slot());
  }
  return {size,
          {std::max(extent.width + g.box.padding.right, abs_extent.width),
           std::max(extent.height + g.box.padding.bottom, abs_extent.height)},
          {}};
}

} // namespace platform::flexgrid::detail
