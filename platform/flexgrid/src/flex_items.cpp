// Flex items: generating them from the in-flow children, their flex base size and
// hypothetical main size, and their resolved (automatic) minimum main size.

#include <algorithm>

#include "flex.h"

namespace platform::flexgrid::detail {

bool generate_flex_items(Ctx& ctx, std::uint32_t node, const FlexContainer& c,
                         std::vector<FlexItem>& items, std::vector<BoxModel>& boxes) {
  items.clear();
  boxes.clear();
  bool out_of_flow = false;
  const auto& children = ctx.node(node).children;
  items.reserve(children.size());
  boxes.reserve(children.size());
  for (NodeId child : children) {
    const Style& st = ctx.node(child.slot()).style;
    if (st.display == Display::None || st.position == Position::Absolute) {
      out_of_flow = true;
      continue;
    }
    FlexItem it;
    it.node = child.slot();
    const NodeData& cd = ctx.node(child.slot());
    if (cd.percent_sensitive) {
      boxes.push_back(resolve_box(st, c.percent_base));
      it.box = &boxes.back();
    } else {
      it.box = &cd.box;
    }
    it.aspect_ratio = st.aspect_ratio;
    it.align_self = st.align_self.value_or(c.align_items);
    // Baselines are only compared along a horizontal main axis.
    if (it.align_self == AlignItems::Baseline && !c.row)
      it.align_self = AlignItems::FlexStart;
    it.grow = std::max(st.flex_grow, 0.0f);
    it.shrink = std::max(st.flex_shrink, 0.0f);
    it.scroll_main = is_scroll_container(c.row ? st.overflow.x : st.overflow.y);
    it.cross_auto = cross_of(st.size, c.row).is_auto();

    const Edges<float>& m = it.box->margin;
    const Edges<bool>& a = it.box->margin_auto;
    if (c.row) {
      it.m_main_start = c.main_reverse ? m.right : m.left;
      it.m_main_end = c.main_reverse ? m.left : m.right;
      it.auto_main_start = c.main_reverse ? a.right : a.left;
      it.auto_main_end = c.main_reverse ? a.left : a.right;
      it.m_cross_start = c.wrap_reverse ? m.bottom : m.top;
      it.m_cross_end = c.wrap_reverse ? m.top : m.bottom;
      it.auto_cross_start = c.wrap_reverse ? a.bottom : a.top;
      it.auto_cross_end = c.wrap_reverse ? a.top : a.bottom;
    } else {
      it.m_main_start = c.main_reverse ? m.bottom : m.top;
      it.m_main_end = c.main_reverse ? m.top : m.bottom;
      it.auto_main_start = c.main_reverse ? a.bottom : a.top;
      it.auto_main_end = c.main_reverse ? a.top : a.bottom;
      it.m_cross_start = c.wrap_reverse ? m.right : m.left;
      it.m_cross_end = c.wrap_reverse ? m.left : m.right;
      it.auto_cross_start = c.wrap_reverse ? a.right : a.left;
      it.auto_cross_end = c.wrap_reverse ? a.left : a.right;
    }
    items.push_back(it);
  }
  return out_of_flow;
}

namespace {

// The cross size an item has while its main size is measured: its own definite cross size,
// or, stretched in a single-line container of definite cross size, the line's (9.8.1).
OptF cross_for_measure(const FlexContainer& c, const FlexItem& it) {
  OptF cross = cross_of(it.box->size, c.row);
  const OptF inner_cross = cross_of(c.inner_size, c.row);
  if (!cross && !c.wrap && inner_cross && it.stretches(c)) {
    cross =
        std::max(clamp_opt(*inner_cross - it.m_cross_start - it.m_cross_end,
                           cross_of(it.box->min_size, c.row), cross_of(it.box->max_size, c.row)),
                 cross_of(it.box->padding_border, c.row));
  }
  return cross;
}

AvailableSpace cross_space(const FlexContainer& c, const FlexItem& it) {
  if (it.measure_cross) {
    return AvailableSpace::definite(*it.measure_cross + it.m_cross_start + it.m_cross_end);
  }
  return cross_of(c.available, c.row);
}

} // namespace

float min_main_size(Ctx& ctx, const FlexContainer& c, FlexItem& it) {
  if (it.min_main)
    return *it.min_main;
  float r;
  if (const OptF specified_min = main_of(it.box->min_size, c.row)) {
    r = *specified_min;
  } else if (it.scroll_main) {
    r = 0;
  } else {
    // Automatic minimum size (4.5): the content size suggestion, capped by the specified
    // size suggestion and the maximum size.
    const Size<AvailableSpace> avail =
        from_main_cross(c.row, AvailableSpace::min_content(), cross_space(c, it));
    const Size<OptF> known = from_main_cross<OptF>(c.row, std::nullopt, it.measure_cross);
    float content = main_of(
        measure_size(ctx, it.node, known, c.percent_base, avail, SizingMode::ContentSize), c.row);
    if (it.aspect_ratio && *it.aspect_ratio > 0 && it.measure_cross) {
      const float transferred =
          c.row ? *it.measure_cross * *it.aspect_ratio : *it.measure_cross / *it.aspect_ratio;
      content = std::min(content, transferred);
    }
    content = clamp_opt(content, std::nullopt, main_of(it.box->max_size, c.row));
    const OptF specified = main_of(it.box->size, c.row);
    r = specified ? std::min(content, *specified) : content;
  }
  r = std::max(r, main_of(it.box->padding_border, c.row));
  it.min_main = r;
  return r;
}

void determine_flex_base_sizes(Ctx& ctx, const FlexContainer& c, std::vector<FlexItem>& items) {
  for (FlexItem& it : items) {
    const Style& st = ctx.node(it.node).style;
    it.measure_cross = cross_for_measure(c, it);
    const float pb_main = main_of(it.box->padding_border, c.row);

    // A. a definite flex-basis, or flex-basis auto with a definite main size.
    OptF basis = st.flex_basis.resolve(main_of(c.percent_base, c.row));
    if (basis && st.box_sizing == BoxSizing::ContentBox)
      *basis += pb_main;
    // A percentage of an indefinite container sizes by content, not by the main size.
    if (!basis && st.flex_basis.is_auto())
      basis = main_of(it.box->size, c.row);
    it.basis_definite = basis.has_value();
    // B. an aspect ratio and a definite cross size.
    if (!basis && it.aspect_ratio && *it.aspect_ratio > 0 && it.measure_cross) {
      basis = c.row ? *it.measure_cross * *it.aspect_ratio : *it.measure_cross / *it.aspect_ratio;
      it.basis_definite = true;
    }
    // C-E. the content's max-content size (min-content under a min-content constraint).
    if (!basis) {
      const bool min = main_of(c.available, c.row).kind == AvailableSpace::Kind::MinContent;
      const Size<AvailableSpace> avail = from_main_cross(
          c.row, min ? AvailableSpace::min_content() : AvailableSpace::max_content(),
          cross_space(c, it));
      const Size<OptF> known = from_main_cross<OptF>(c.row, std::nullopt, it.measure_cross);
      basis = main_of(
          measure_size(ctx, it.node, known, c.percent_base, avail, SizingMode::ContentSize), c.row);
    }
    it.flex_basis = std::max(*basis, pb_main);
    it.inner_flex_basis = it.flex_basis - pb_main;

    // The hypothetical main size: the base size clamped. A content-based base size already
    // exceeds the content size suggestion, so the automatic minimum matters only for a
    // definite base size smaller than the specified size (or without one).
    const OptF specified = main_of(it.box->size, c.row);
    const bool need_min = main_of(it.box->min_size, c.row).has_value() ||
                          (it.basis_definite && (!specified || *specified > it.flex_basis));
    const OptF min = need_min ? OptF{min_main_size(ctx, c, it)} : std::nullopt;
    it.hypothetical_main =
        std::max(clamp_opt(it.flex_basis, min, main_of(it.box->max_size, c.row)), pb_main);
  }
}

} // namespace platform::flexgrid::detail
