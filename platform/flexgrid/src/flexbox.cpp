// The flex layout algorithm (CSS Flexible Box Layout, section 9), one call per step.

#include <algorithm>

#include "absolute.h"
#include "flex.h"

namespace platform::flexgrid::detail {
namespace {

// Builds the layout-run facts from the style, the box and the known border-box size. c.box points
// at the caller's box, so that BoxModel must outlive the returned container.
FlexContainer make_container(const Style& st, const BoxModel& box, const LayoutInput& in,
                             Size<OptF> outer) {
  FlexContainer c;
  // RowReverse and ColumnReverse are recorded only as main_reverse. Logical offsets stay
  // start-based until place_items flips them.
  c.row = st.flex_direction == FlexDirection::Row || st.flex_direction == FlexDirection::RowReverse;
  c.main_reverse = st.flex_direction == FlexDirection::RowReverse ||
                   st.flex_direction == FlexDirection::ColumnReverse;
  c.wrap = st.flex_wrap != FlexWrap::NoWrap;
  c.wrap_reverse = st.flex_wrap == FlexWrap::WrapReverse;
  c.box = &box;
  c.align_items = st.align_items.value_or(AlignItems::Stretch);
  c.align_content = st.align_content.value_or(AlignContent::Stretch);
  c.justify_content = st.justify_content.value_or(AlignContent::FlexStart);
  c.outer_size = outer;
  // The content box is the border box minus padding and border, floored at 0. For example, a width
  // of 10 with padding and border of 24 gives an inner width of 0, not -14.
  c.inner_size = {opt_sub(outer.width, c.box->padding_border.width),
                  opt_sub(outer.height, c.box->padding_border.height)};
  if (c.inner_size.width)
    c.inner_size.width = std::max(*c.inner_size.width, 0.0f);
  if (c.inner_size.height)
    c.inner_size.height = std::max(*c.inner_size.height, 0.0f);
  c.percent_base = percent_base(c.inner_size, in, box);
  // Gap percentages resolve against percent_base; a gap that cannot resolve counts as zero.
  const Size<float> gap{st.gap.width.resolve_or_zero(c.percent_base.width),
                        st.gap.height.resolve_or_zero(c.percent_base.height)};
  c.main_gap = main_of(gap, c.row);
  c.cross_gap = cross_of(gap, c.row);

  // The items' space: the content box when known, else what is left of the parent's space.
  // A column whose height is not known does not break lines at the parent's height: only
  // its max-height can.
  auto space = [&](OptF inner, AvailableSpace a, float margins, float inset, OptF max_outer) {
    // A known content size wins over whatever space the parent offers.
    if (inner)
      return AvailableSpace::definite(*inner);
    if (!a.is_definite())
      return a;
    // For example, a definite 500 with margins 20, max-outer 300 and inset 40 gives min(480, 300)
    // - 40 = 260.
    float v = a.value - margins;
    if (max_outer)
      v = std::min(v, *max_outer);
    return AvailableSpace::definite(std::max(v - inset, 0.0f));
  };
  c.available = {space(c.inner_size.width, in.available.width, horizontal(c.box->margin),
                       c.box->padding_border.width, c.box->max_size.width),
                 space(c.inner_size.height, in.available.height, vertical(c.box->margin),
                       c.box->padding_border.height, c.box->max_size.height)};
  // This overrides the lambda's result for a column of unknown height. A max-height gives
  // max-height minus padding and border, floored at 0 (200 - 30 = 170). Otherwise a min-content
  // request stays min-content, and everything else, a definite parent height included, becomes
  // max-content.
  if (!c.row && !c.inner_size.height) {
    c.available.height = c.box->max_size.height
                             ? AvailableSpace::definite(std::max(
                                   *c.box->max_size.height - c.box->padding_border.height, 0.0f))
                             : (in.available.height.kind == AvailableSpace::Kind::MinContent
                                    ? AvailableSpace::min_content()
                                    : AvailableSpace::max_content());
  }
  return c;
}

// 17. Lay every item out at its final size and record its position.
Size<float> place_items(Ctx& ctx, const FlexContainer& c, std::vector<FlexItem>& items,
                        const std::vector<FlexLine>& lines, OptF& first_baseline) {
  Size<float> extent{0, 0};
  // inner_main and inner_cross are plain floats, so both sizes are always engaged. Each item gets
  // the container's settled content box as its definite available space.
  const Size<OptF> inner{c.row ? c.inner_main : c.inner_cross,
                         c.row ? c.inner_cross : c.inner_main};
  for (const FlexLine& line : lines) {
    for (std::size_t i = line.begin; i < line.end; ++i) {
      FlexItem& it = items[i];
      // The flexed main size and the stretched cross size become known sizes, so the item's own
      // layout keeps them.
      const Size<OptF> known = from_main_cross<OptF>(c.row, it.target_main, it.target_cross);
      const Size<AvailableSpace> avail{AvailableSpace::definite(*inner.width),
                                       AvailableSpace::definite(*inner.height)};
      const LayoutOutput out = compute_node(ctx, it.node,
                                            {RunMode::PerformLayout, SizingMode::InherentSize,
                                             known, c.percent_base, avail, item_indefinite(c, it)});
      const float size_main = main_of(out.size, c.row);
      const float size_cross = cross_of(out.size, c.row);
      float main_pos = it.offset_main;
      float cross_pos = line.offset_cross + it.offset_cross;
      // Reversal mirrors the border box inside the content box. For example, offset 10 and size 50
      // in an inner_main of 300 give 240.
      if (c.main_reverse)
        main_pos = c.inner_main - main_pos - size_main;
      if (c.wrap_reverse)
        cross_pos = c.inner_cross - cross_pos - size_cross;
      const Style& st = ctx.node(it.node).style;
      const Point<float> shift = relative_offset(st, inner);
      // The position is from the container's border-box origin. The logical main and cross
      // positions are mapped to x and y, then the relative-position shift is added.
      const Point<float> loc{c.box->content_inset.left + (c.row ? main_pos : cross_pos) + shift.x,
                             c.box->content_inset.top + (c.row ? cross_pos : main_pos) + shift.y};
      // Margins back in physical order.
      Edges<float> m;
      // Margins are stored in logical order, so reversed axes swap start and end back. m is
      // ordered left, right, top, bottom, as m.right and m.bottom below show.
      const float ms = c.main_reverse ? it.m_main_end : it.m_main_start;
      const float me = c.main_reverse ? it.m_main_start : it.m_main_end;
      const float cs = c.wrap_reverse ? it.m_cross_end : it.m_cross_start;
      const float ce = c.wrap_reverse ? it.m_cross_start : it.m_cross_end;
      m = c.row ? Edges<float>{ms, me, cs, ce} : Edges<float>{cs, ce, ms, me};
      place_child(ctx, it.node, loc, out, m, it.box->padding, it.box->border);
      // Only row containers set a first baseline, and it comes from the first item placed. An item
      // without a baseline uses its bottom border edge.
      if (!first_baseline && c.row) {
        first_baseline = loc.y + out.first_baseline.value_or(out.size.height);
      }
      // The extent reaches the far margin edge of each placed box.
      extent.width = std::max(extent.width, loc.x + out.size.width + m.right);
      extent.height = std::max(extent.height, loc.y + out.size.height + m.bottom);
    }
  }
  return extent;
}

// The scratch lists of this nesting depth, handed back when the layout returns.
class FlexScratch {
public:
  // Each nesting depth owns one set of scratch lists, created the first time that depth is
  // reached. Nested flex layouts therefore do not overwrite an outer container's items, and later
  // runs at the same depth reuse the lists.
  explicit FlexScratch(Storage& s) : m_s(s) {
    if (s.flex_items.size() <= s.flex_depth) {
      s.flex_items.emplace_back();
      s.flex_lines.emplace_back();
      s.flex_boxes.emplace_back();
    }
    ++s.flex_depth;
  }
  // Going back one depth lets the next container at this level reuse the same slot, so
  // construction and destruction must nest like a stack.
  ~FlexScratch() { --m_s.flex_depth; }
  FlexScratch(const FlexScratch&) = delete;
  FlexScratch& operator=(const FlexScratch&) = delete;
  // These index by the current depth, so they must be called while this object is the innermost
  // scratch alive. compute_flexbox takes its references before any item is laid out.
  std::vector<FlexItem>& items() { return m_s.flex_items[m_s.flex_depth - 1]; }
  std::vector<FlexLine>& lines() { return m_s.flex_lines[m_s.flex_depth - 1]; }
  std::vector<BoxModel>& boxes() { return m_s.flex_boxes[m_s.flex_depth - 1]; }

private:
  Storage& m_s;
};

} // namespace

LayoutOutput compute_flexbox(Ctx& ctx, std::uint32_t node, const LayoutInput& in) {
  const Style& st = ctx.node(node).style;
  BoxModel own_scratch;
  // c.box will point at own, which may be own_scratch, so both must stay alive for the whole
  // layout.
  const BoxModel& own = box_ref(ctx.node(node), in.parent_size, own_scratch);
  const Size<OptF> outer =
      own_known_size(own, in.known, in.sizing_mode == SizingMode::InherentSize, st.aspect_ratio);
  // A size-only query with both sizes already known returns at once, laying out no items and
  // giving no baseline.
  if (in.run_mode == RunMode::ComputeSize && outer.width && outer.height) {
    return {{*outer.width, *outer.height}, {}, {}};
  }
  FlexContainer c = make_container(st, own, in, outer);

  // The scratch must exist before items and lines are taken from it, and its destructor releases
  // the depth on every return below.
  FlexScratch scratch(ctx.s);
  std::vector<FlexItem>& items = scratch.items();
  std::vector<FlexLine>& lines = scratch.lines();
  // 1. Generate the flex items.
  const bool out_of_flow = generate_flex_items(ctx, node, c, items, scratch.boxes());
  // 3. Flex base sizes and hypothetical main sizes.
  determine_flex_base_sizes(ctx, c, items);
  // 5. Collect the items into lines.
  collect_flex_lines(c, items, lines);
  // 4. The container's main size.
  determine_container_main_size(ctx, c, items, lines);
  // 6. Resolve flexible lengths.
  for (const FlexLine& line : lines)
    resolve_flexible_lengths(ctx, c, items, line);
  // 7. Hypothetical cross sizes.
  determine_hypothetical_cross_sizes(ctx, c, items);
  // 8. Line cross sizes.
  determine_line_cross_sizes(c, items, lines);
  // 9. align-content: stretch.
  stretch_lines_for_align_content(c, lines);
  // 11. Used cross sizes (stretch).
  determine_used_cross_sizes(c, items, lines);
  // 15. The container's cross size.
  determine_container_cross_size(c, lines);
  // The border-box size adds padding and border back onto the settled content sizes, per logical
  // axis.
  const float inset_main = main_of(c.box->padding_border, c.row);
  const float inset_cross = cross_of(c.box->padding_border, c.row);
  const Size<float> size =
      from_main_cross(c.row, c.inner_main + inset_main, c.inner_cross + inset_cross);
  // A size-only run stops here, before any alignment. The baseline is the first item's baseline
  // moved down by the content box's top inset.
  if (in.run_mode == RunMode::ComputeSize) {
    OptF baseline;
    if (c.row && !items.empty())
      baseline = c.box->content_inset.top + items[0].baseline;
    return {size, {}, baseline};
  }
  // 12. Main-axis free space; 13-14. cross-axis auto margins and alignment.
  for (const FlexLine& line : lines) {
    // Items are aligned inside each line before the lines are aligned, because item cross offsets
    // are relative to their line's cross-start.
    distribute_main_free_space(c, items, line);
    align_items_in_line(c, items, line);
  }
  // 16. Align the lines.
  align_lines(c, lines);
  // Final layout of the items, then the out-of-flow children.
  OptF first_baseline;
  Size<float> extent = place_items(ctx, c, items, lines, first_baseline);
  Size<float> abs_extent{0, 0};
  // Only when item generation reported out-of-flow children are the absolute children laid out and
  // display:none subtrees hidden.
  if (out_of_flow) {
    const StaticPosition sp{c.row, c.main_reverse, c.wrap_reverse, c.justify_content,
                            c.align_items};
    abs_extent = layout_absolute_children(ctx, node, *c.box, size, sp);
    for (NodeId child : ctx.node(node).children) {
      if (ctx.node(child.slot()).style.display == Display::None)
        hide_subtree(ctx, child.slot());
    }
  }
  // The in-flow extent gains the end padding; absolutely positioned boxes count as they are.
  extent.width = std::max(extent.width + c.box->padding.right, abs_extent.width);
  extent.height = std::max(extent.height + c.box->padding.bottom, abs_extent.height);
  return {size, extent, first_baseline};
}

} // namespace platform::flexgrid::detail
