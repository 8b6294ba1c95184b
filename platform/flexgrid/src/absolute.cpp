/*
 * Lays out the absolutely positioned children of one node. For each child it picks a containing
 * block (the node's padding box, or a grid area listed for that child), resolves insets and box
 * model against it, and settles a size from the style, from opposing insets, or by measuring in
 * the space the insets leave. It then runs a full layout of the child at that size. place_axis
 * turns the size, insets and margins into a position in each axis, falling back to a static
 * position derived from the StaticPosition's alignment. The function returns the furthest
 * border-box edge reached, which callers use for content size.
 */
#include "absolute.h"

#include <algorithm>

namespace platform::flexgrid::detail {
namespace {

// margin_start and margin_end are the used margins, which differ from the resolved ones only when
// auto margins absorb space.
struct AxisPlacement {
  float position = 0; // border box, from the containing block's start
  float margin_start = 0;
  float margin_end = 0;
};

// One axis of an absolutely positioned box whose size is settled.
AxisPlacement place_axis(OptF start, OptF end, float size, float m_start, float m_end,
                         bool auto_start, bool auto_end, float cb_size, float static_pos) {
  AxisPlacement p{0, m_start, m_end};
  if (start && end) {
    // Auto margins absorb the space the insets leave; a negative remainder goes to the end.
    const float free = cb_size - *start - *end - size - m_start - m_end;
    if (auto_start && auto_end) {
      // When free is negative, both-auto margins give the start nothing and the whole overflow
      // goes to the end margin, so the box keeps its start inset.
      p.margin_start = free > 0 ? free / 2 : 0;
      p.margin_end = free > 0 ? free / 2 : free;
    } else if (auto_start) {
      p.margin_start = free;
    } else if (auto_end) {
      p.margin_end = free;
    }
    p.position = *start + p.margin_start;
  } else if (start) {
    p.position = *start + m_start;
  } else if (end) {
    // Only the end inset is set, so the box is measured back from the far edge: cb_size 100, end
    // 10, m_end 5, size 40 puts it at 45.
    p.position = cb_size - *end - m_end - size;
  } else {
    p.position = static_pos + m_start;
  }
  return p;
}

} // namespace

Size<float> layout_absolute_children(Ctx& ctx, std::uint32_t node, const BoxModel& box,
                                     Size<float> size, const StaticPosition& sp,
                                     std::span<const ContainingBlock> areas) {
  Size<float> extent{0, 0};
  // The default containing block; origin starts at the border's top-left, so positions inside it
  // count from the padding edge.
  const Size<float> padding_box{size.width - horizontal(box.border),
                                size.height - vertical(box.border)};
  // Clamped at zero so the static-position free space never starts from a negative content box.
  const Size<float> content{std::max(size.width - horizontal(box.content_inset), 0.0f),
                            std::max(size.height - vertical(box.content_inset), 0.0f)};
  const std::size_t count = ctx.node(node).children.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t child = ctx.node(node).children[i].slot();
    const Style& st = ctx.node(child).style;
    if (st.position != Position::Absolute || st.display == Display::None)
      continue;
    Point<float> origin{box.border.left, box.border.top};
    Size<float> cb = padding_box;
    bool in_area = false;
    // If a child appears in several areas, the last entry wins; negative area sizes are clamped to
    // zero.
    for (const ContainingBlock& a : areas) {
      if (a.child == child) {
        origin = a.origin;
        cb = {std::max(a.size.width, 0.0f), std::max(a.size.height, 0.0f)};
        in_area = true;
      }
    }
    const Size<OptF> cb_opt{cb.width, cb.height};
    const BoxModel b = box_of(ctx.node(child), cb_opt);
    const Edges<OptF> in = resolve_insets(st.inset, cb_opt);

    Size<OptF> known = own_known_size(b, {}, true, st.aspect_ratio);
    // With both horizontal insets set and no width, the box fills the gap: cb 200, left 20, right
    // 30, margins 10 gives 140, then clamped to min/max and to at least padding plus border.
    if (!known.width && in.left && in.right) {
      known.width = std::max(clamp_opt(cb.width - *in.left - *in.right - horizontal(b.margin),
                                       b.min_size.width, b.max_size.width),
                             b.padding_border.width);
    }
    if (!known.height && in.top && in.bottom) {
      known.height = std::max(clamp_opt(cb.height - *in.top - *in.bottom - vertical(b.margin),
                                        b.min_size.height, b.max_size.height),
                              b.padding_border.height);
    }
    // Resolves again, now given the inset-derived sizes.
    known = own_known_size(b, known, true, st.aspect_ratio);
    // Shrink-to-fit into the space the insets leave.
    const Size<AvailableSpace> avail{
        AvailableSpace::definite(cb.width - in.left.value_or(0) - in.right.value_or(0)),
        AvailableSpace::definite(cb.height - in.top.value_or(0) - in.bottom.value_or(0))};
    // Measuring is skipped when both axes are settled; either way the child then gets one full
    // layout at exactly sz.
    Size<float> sz;
    if (known.width && known.height) {
      sz = {*known.width, *known.height};
    } else {
      sz = measure_size(ctx, child, known, cb_opt, avail, SizingMode::InherentSize);
    }
    const LayoutOutput out = compute_node(
        ctx, child,
        {RunMode::PerformLayout, SizingMode::InherentSize, {sz.width, sz.height}, cb_opt, avail});

    // Static position inside the content box.
    const Size<float> outer{out.size.width + horizontal(b.margin),
                            out.size.height + vertical(b.margin)};
    const float main_free = (sp.row ? content.width - outer.width : content.height - outer.height);
    const float cross_free = (sp.row ? content.height - outer.height : content.width - outer.width);
    // The child is treated as the sole item of a run (count 1).
    float main_off =
        distribute(logical(sp.justify, sp.main_reverse), main_free, 1, sp.main_reverse).leading;
    const AlignItems self = st.align_self.value_or(sp.align_items);
    float cross_off = align_offset(logical(self, sp.cross_reverse), cross_free);
    // The alignment helpers measure from the logical start; subtracting from the free space turns
    // a reversed axis's offset into one from the physical start.
    if (sp.main_reverse)
      main_off = main_free - main_off;
    if (sp.cross_reverse)
      cross_off = cross_free - cross_off;
    // From the containing block's origin: the content box's start, or an area's.
    float static_x = in_area ? 0.0f : box.padding.left + (sp.row ? main_off : cross_off);
    float static_y = in_area ? 0.0f : box.padding.top + (sp.row ? cross_off : main_off);
    // Grid static positions replace the flex ones: the box is aligned in its whole containing
    // block with justify-self and align-self, with no reversal.
    if (sp.grid) { // in its area, or in the padding box
      static_x = align_offset(logical(st.justify_self.value_or(sp.justify_items), false),
                              cb.width - outer.width);
      static_y = align_offset(logical(st.align_self.value_or(sp.align_items), false),
                              cb.height - outer.height);
    }

    const AxisPlacement x =
        place_axis(in.left, in.right, out.size.width, b.margin.left, b.margin.right,
                   b.margin_auto.left, b.margin_auto.right, cb.width, static_x);
    const AxisPlacement y =
        place_axis(in.top, in.bottom, out.size.height, b.margin.top, b.margin.bottom,
                   b.margin_auto.top, b.margin_auto.bottom, cb.height, static_y);
    const Point<float> loc{origin.x + x.position, origin.y + y.position};
    place_child(ctx, child, loc, out, {x.margin_start, x.margin_end, y.margin_start, y.margin_end},
                b.padding, b.border);
    // The extent counts border boxes only; the children's end margins are left out.
    extent.width = std::max(extent.width, loc.x + out.size.width);
    extent.height = std::max(extent.height, loc.y + out.size.height);
  }
  return extent;
}

} // namespace platform::flexgrid::detail
