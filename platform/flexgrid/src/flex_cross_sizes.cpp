// Cross sizes: each item's hypothetical cross size (9.4.7), each line's cross size
// (9.4.8), align-content: stretch (9.4.9), stretched items (9.4.11) and the container's
// cross size (9.4.15).

#include <algorithm>

#include "flex.h"

namespace platform::flexgrid::detail {

// Settles cross sizes once main sizes are resolved. Items are laid out at their target main size,
// lines take their size from those results, and a wrapping container hands spare room to its
// lines. Stretched items then fill their line, and the container's inner cross size follows from
// the lines. Each step reads what the one before wrote, and the first also relies on measure_cross
// from determine_flex_base_sizes.
void determine_hypothetical_cross_sizes(Ctx& ctx, const FlexContainer& c,
                                        std::vector<FlexItem>& items) {
  const bool definite_single_line = !c.wrap && cross_of(c.inner_size, c.row).has_value();
  for (FlexItem& it : items) {
    // A stretched item of a single line of definite size takes the line's size whatever its
    // content says, so its content need not be asked.
    if (definite_single_line && it.stretches(c) && it.align_self != AlignItems::Baseline) {
      // measure_cross already holds the stretched size for this case; the baseline falls on the
      // bottom edge like that of any box without one.
      it.hypothetical_cross = *it.measure_cross;
      it.baseline = it.hypothetical_cross;
      continue;
    }
    OptF cross = cross_of(it.box->size, c.row);
    if (!cross && it.aspect_ratio && *it.aspect_ratio > 0) {
      // The main size passes through the ratio: a main size of 200 with ratio 2 gives a cross size
      // of 100 in a row and 400 in a column.
      cross = c.row ? it.target_main / *it.aspect_ratio : it.target_main * *it.aspect_ratio;
    }
    const Size<OptF> known = from_main_cross<OptF>(c.row, it.target_main, cross);
    const Size<AvailableSpace> avail = from_main_cross(
        c.row, AvailableSpace::definite(it.outer_target_main()), cross_of(c.available, c.row));
    // The main size is fixed at target_main and is indefinite when the container's main percentage
    // base is absent; the cross size comes from content.
    const LayoutOutput out =
        compute_node(ctx, it.node,
                     {RunMode::ComputeSize, SizingMode::InherentSize, known, c.percent_base, avail,
                      from_main_cross(c.row, !main_of(c.percent_base, c.row).has_value(), false)});
    it.hypothetical_cross =
        std::max(clamp_opt(cross_of(out.size, c.row), cross_of(it.box->min_size, c.row),
                           cross_of(it.box->max_size, c.row)),
                 cross_of(it.box->padding_border, c.row));
    // A box without a baseline of its own aligns by its border box's bottom edge.
    it.baseline = out.first_baseline.value_or(it.hypothetical_cross);
  }
}

void determine_line_cross_sizes(const FlexContainer& c, std::vector<FlexItem>& items,
                                std::vector<FlexLine>& lines) {
  // A definite single line is exactly the container's inner cross size, whatever its items.
  const OptF inner_cross = cross_of(c.inner_size, c.row);
  if (!c.wrap && inner_cross) {
    lines[0].cross_size = *inner_cross;
    return;
  }
  for (FlexLine& line : lines) {
    float largest = 0, above = 0, below = 0;
    for (std::size_t i = line.begin; i < line.end; ++i) {
      const FlexItem& it = items[i];
      // Baseline items add heights above and below a shared baseline: A (baseline 10, outer 30)
      // and B (baseline 25, outer 30) give 25 above and 20 below, so the line is 45.
      if (it.align_self == AlignItems::Baseline && !it.auto_cross_start && !it.auto_cross_end) {
        const float a = it.baseline + it.m_cross_start;
        above = std::max(above, a);
        below = std::max(below, it.outer_hypothetical_cross() - a);
      } else {
        largest = std::max(largest, it.outer_hypothetical_cross());
      }
    }
    line.cross_size = std::max(largest, above + below);
  }
  // The container's min and max include padding and border, so these are taken off before clamping
  // the single line.
  if (!c.wrap) {
    const float inset = cross_of(c.box->padding_border, c.row);
    lines[0].cross_size =
        std::max(clamp_opt(lines[0].cross_size, opt_sub(cross_of(c.box->min_size, c.row), inset),
                           opt_sub(cross_of(c.box->max_size, c.row), inset)),
                 0.0f);
  }
}

void stretch_lines_for_align_content(const FlexContainer& c, std::vector<FlexLine>& lines) {
  const OptF inner_cross = cross_of(c.inner_size, c.row);
  if (!c.wrap || !inner_cross || c.align_content != AlignContent::Stretch)
    return;
  float used = c.cross_gap * static_cast<float>(lines.size() - 1);
  for (const FlexLine& line : lines)
    used += line.cross_size;
  const float free = *inner_cross - used;
  if (free <= 0)
    return;
  for (FlexLine& line : lines)
    line.cross_size += free / static_cast<float>(lines.size());
}

void determine_used_cross_sizes(const FlexContainer& c, std::vector<FlexItem>& items,
                                const std::vector<FlexLine>& lines) {
  for (const FlexLine& line : lines) {
    for (std::size_t i = line.begin; i < line.end; ++i) {
      FlexItem& it = items[i];
      if (it.stretches(c)) {
        it.target_cross = std::max(clamp_opt(line.cross_size - it.m_cross_start - it.m_cross_end,
                                             cross_of(it.box->min_size, c.row),
                                             cross_of(it.box->max_size, c.row)),
                                   cross_of(it.box->padding_border, c.row));
      } else {
        it.target_cross = it.hypothetical_cross;
      }
    }
  }
}

void determine_container_cross_size(FlexContainer& c, const std::vector<FlexLine>& lines) {
  const float inset = cross_of(c.box->padding_border, c.row);
  // Without a definite size the container wraps its lines, gaps, padding and border, then is
  // clamped, never below its padding and border.
  OptF outer = cross_of(c.outer_size, c.row);
  if (!outer) {
    float sum = c.cross_gap * static_cast<float>(lines.size() - 1);
    for (const FlexLine& line : lines)
      sum += line.cross_size;
    outer = std::max(
        clamp_opt(sum + inset, cross_of(c.box->min_size, c.row), cross_of(c.box->max_size, c.row)),
        inset);
  }
  c.inner_cross = *outer - inset;
}

} // namespace platform::flexgrid::detail
