// Block layout: in-flow children stacked top to bottom, each as wide as the content box
// unless it has a width of its own (auto margins then centre it). Margins do not collapse.

#include <algorithm>
#include <vector>

#include "absolute.h"

namespace platform::flexgrid::detail {

// Block layout runs in two passes over the in-flow children. The first settles every child's
// width, and under an auto width also the container's. The second stacks the children with
// compute_node and advances a cursor by each outer height. Display-none and absolute children are
// kept out of both passes. Absolute children are handled after stacking, and only on a full
// layout.
LayoutOutput compute_block(Ctx& ctx, std::uint32_t node, const LayoutInput& in) {
  const BoxModel box = box_of(ctx.node(node), in.parent_size);
  Size<OptF> outer = container_outer_size(ctx, node, in, box);
  // A size query whose outer size the style already settles is answered without visiting any
  // child.
  if (in.run_mode == RunMode::ComputeSize && outer.width && outer.height) {
    return {{*outer.width, *outer.height}, {}, {}};
  }
  const Size<float> inset = box.padding_border;
  Size<OptF> inner{opt_sub(outer.width, inset.width), opt_sub(outer.height, inset.height)};
  if (inner.width)
    inner.width = std::max(*inner.width, 0.0f);
  Size<OptF> base = percent_base(inner, in, box);

  struct Child {
    std::uint32_t node;
    BoxModel box;
    float width;
  };
  std::vector<Child> children;
  const auto& ids = ctx.node(node).children;
  children.reserve(ids.size());
  // Widths first: under an intrinsic constraint they also size the container.
  float widest = 0;
  for (NodeId id : ids) {
    const Style& cs = ctx.node(id.slot()).style;
    if (cs.display == Display::None || cs.position == Position::Absolute)
      continue;
    const BoxModel cb = box_of(ctx.node(id.slot()), base);
    const Size<OptF> own = own_known_size(cb, {}, true, cs.aspect_ratio);
    float w;
    // Width order: the child's own width; else the inner width minus margins, clamped, never below
    // padding plus border (inner 300, margins 20 gives 280); else measured under min-content when
    // the container is, max-content otherwise.
    if (own.width) {
      w = *own.width;
    } else if (inner.width) {
      w = std::max(
          clamp_opt(*inner.width - horizontal(cb.margin), cb.min_size.width, cb.max_size.width),
          cb.padding_border.width);
    } else {
      const AvailableSpace a = in.available.width.kind == AvailableSpace::Kind::MinContent
                                   ? AvailableSpace::min_content()
                                   : AvailableSpace::max_content();
      w = measure_size(ctx, id.slot(), {}, base, {a, AvailableSpace::max_content()},
                       SizingMode::InherentSize)
              .width;
    }
    widest = std::max(widest, w + horizontal(cb.margin));
    children.push_back({id.slot(), cb, w});
  }
  // Shrink-wrap: the widest outer child plus padding and border, clamped. inner and base are then
  // recomputed from the clamped outer width so the second pass lays children into the width
  // actually used.
  if (!inner.width) {
    inner.width = widest;
    outer.width = std::max(clamp_opt(widest + inset.width, box.min_size.width, box.max_size.width),
                           inset.width);
    inner.width = *outer.width - inset.width;
    base.width = inner.width;
  }

  const RunMode mode = in.run_mode;
  float cursor = 0;
  Size<float> extent{0, 0};
  OptF first_baseline;
  for (Child& ch : children) {
    const Edges<bool>& a = ch.box.margin_auto;
    Edges<float> m = ch.box.margin;
    // Auto margins only take positive free space: inner 300, child 200, both auto gives 50 each;
    // an overflowing child keeps its margins.
    const float free = *inner.width - ch.width - horizontal(m);
    if (free > 0 && a.left && a.right) {
      m.left = m.right = free / 2;
    } else if (free > 0 && a.left) {
      m.left = free;
    } else if (free > 0 && a.right) {
      m.right = free;
    }
    const Size<AvailableSpace> avail{AvailableSpace::definite(*inner.width),
                                     inner.height ? AvailableSpace::definite(*inner.height)
                                                  : AvailableSpace::max_content()};
    // Height stays open so the child sizes itself; the container's run mode passes through, so a
    // size query places nothing.
    const LayoutOutput out = compute_node(
        ctx, ch.node, {mode, SizingMode::InherentSize, {ch.width, std::nullopt}, base, avail});
    // The relative shift moves only where this child is drawn; the cursor advances without it, so
    // later siblings keep their places.
    const Point<float> shift = relative_offset(ctx.node(ch.node).style, inner);
    const Point<float> loc{box.content_inset.left + m.left + shift.x,
                           box.content_inset.top + cursor + m.top + shift.y};
    if (mode == RunMode::PerformLayout) {
      place_child(ctx, ch.node, loc, out, m, ch.box.padding, ch.box.border);
    }
    // The first in-flow child supplies the baseline; one without its own uses its bottom edge.
    if (!first_baseline)
      first_baseline = loc.y + out.first_baseline.value_or(out.size.height);
    extent.width = std::max(extent.width, loc.x + out.size.width + m.right);
    extent.height = std::max(extent.height, loc.y + out.size.height + m.bottom);
    cursor += m.top + out.size.height + m.bottom;
  }
  if (!outer.height) {
    outer.height = std::max(
        clamp_opt(cursor + inset.height, box.min_size.height, box.max_size.height), inset.height);
  }
  const Size<float> size{*outer.width, *outer.height};
  // A size query stops here, before absolute children are laid out or hidden subtrees touched.
  if (mode == RunMode::ComputeSize)
    return {size, {}, first_baseline};
  const Size<float> abs_extent = layout_absolute_children(ctx, node, box, size, StaticPosition{});
  for (NodeId id : ids) {
    if (ctx.node(id.slot()).style.display == Display::None)
      hide_subtree(ctx, id.slot());
  }
  // Content size is the in-flow extent plus the end padding, or the absolute children's extent if
  // that reaches further.
  return {size,
          {std::max(extent.width + box.padding.right, abs_extent.width),
           std::max(extent.height + box.padding.bottom, abs_extent.height)},
          first_baseline};
}

} // namespace platform::flexgrid::detail
