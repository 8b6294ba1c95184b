// Main sizes: the container's main size when it is not known (its intrinsic or
// fit-content size), and resolving the flexible lengths of each line's items (9.7).

#include <algorithm>
#include <cmath>

#include "flex.h"

namespace platform::flexgrid::detail {
namespace {

float line_outer_hypothetical(const FlexContainer& c, const std::vector<FlexItem>& items,
                              const FlexLine& line) {
  float sum = 0;
  for (std::size_t i = line.begin; i < line.end; ++i)
    sum += items[i].outer_hypothetical_main();
  if (line.end > line.begin)
    sum += c.main_gap * static_cast<float>(line.end - line.begin - 1);
  return sum;
}

// An item's contribution to the container's intrinsic main size: its content size under
// the constraint, kept from growing past its base size if it cannot grow and from going
// below it if it cannot shrink.
float intrinsic_contribution(Ctx& ctx, const FlexContainer& c, FlexItem& it,
                             AvailableSpace::Kind kind) {
  float content;
  if (it.grow == 0 && it.shrink == 0) {
    content = it.hypothetical_main;
  } else {
    const AvailableSpace cross =
        it.measure_cross
            ? AvailableSpace::definite(*it.measure_cross + it.m_cross_start + it.m_cross_end)
            : cross_of(c.available, c.row);
    const Size<AvailableSpace> avail =
        from_main_cross(c.row,
                        kind == AvailableSpace::Kind::MinContent ? AvailableSpace::min_content()
                                                                 : AvailableSpace::max_content(),
                        cross);
    const Size<OptF> known =
        from_main_cross<OptF>(c.row, main_of(it.box->size, c.row), it.measure_cross);
    content = main_of(
        measure_size(ctx, it.node, known, c.percent_base, avail, SizingMode::InherentSize), c.row);
    // The automatic minimum never exceeds the min-content size, so only a specified
    // minimum can raise the contribution.
    content =
        clamp_opt(content, main_of(it.box->min_size, c.row), main_of(it.box->max_size, c.row));
    if (it.grow == 0)
      content = std::min(content, it.hypothetical_main);
    if (it.shrink == 0)
      content = std::max(content, it.hypothetical_main);
  }
  return content + it.m_main_start + it.m_main_end;
}

} // namespace

void determine_container_main_size(Ctx& ctx, FlexContainer& c, std::vector<FlexItem>& items,
                                   const std::vector<FlexLine>& lines) {
  const float inset = main_of(c.box->padding_border, c.row);
  OptF outer = main_of(c.outer_size, c.row);
  if (!outer) {
    const AvailableSpace space = main_of(c.available, c.row);
    float inner = 0;
    if (space.is_definite()) {
      // A row fits its content into the space: its max-content width when that fits, else
      // the space, unless the items cannot shrink below it. A column is as long as its
      // longest line.
      float longest = 0;
      for (const FlexLine& line : lines) {
        longest = std::max(longest, line_outer_hypothetical(c, items, line));
      }
      inner = longest;
      float max_content = 0;
      if (c.row) {
        for (FlexItem& it : items) {
          max_content += intrinsic_contribution(ctx, c, it, AvailableSpace::Kind::MaxContent);
        }
        if (!items.empty())
          max_content += c.main_gap * static_cast<float>(items.size() - 1);
      }
      if (c.row && max_content <= space.value) {
        inner = max_content;
      } else if (lines.size() > 1) {
        if (c.row)
          inner = std::max(longest, space.value);
      } else if (c.row || longest > space.value) {
        float min_sum = 0;
        for (FlexItem& it : items) {
          const float m = it.shrink > 0 ? min_main_size(ctx, c, it) : it.hypothetical_main;
          min_sum += m + it.m_main_start + it.m_main_end;
        }
        if (!items.empty())
          min_sum += c.main_gap * static_cast<float>(items.size() - 1);
        inner = std::max(space.value, min_sum);
      }
    } else if (space.kind == AvailableSpace::Kind::MinContent && c.wrap) {
      for (FlexItem& it : items) {
        inner = std::max(inner, intrinsic_contribution(ctx, c, it, space.kind));
      }
    } else {
      for (FlexItem& it : items)
        inner += intrinsic_contribution(ctx, c, it, space.kind);
      if (!items.empty())
        inner += c.main_gap * static_cast<float>(items.size() - 1);
    }
    outer = inner + inset;
  }
  const float clamped = std::max(
      clamp_opt(*outer, main_of(c.box->min_size, c.row), main_of(c.box->max_size, c.row)), inset);
  c.inner_main = clamped - inset;
}

void resolve_flexible_lengths(Ctx& ctx, const FlexContainer& c, std::vector<FlexItem>& items,
                              const FlexLine& line) {
  const std::size_t n = line.end - line.begin;
  if (n == 0)
    return;
  const float gaps = c.main_gap * static_cast<float>(n - 1);
  // 1. The used flex factor. A line that fits exactly keeps its hypothetical sizes.
  const float hypothetical_sum = line_outer_hypothetical(c, items, line);
  if (hypothetical_sum == c.inner_main) {
    for (std::size_t i = line.begin; i < line.end; ++i)
      items[i].target_main = items[i].hypothetical_main;
    return;
  }
  const bool growing = hypothetical_sum < c.inner_main;
  // 2. Size inflexible items.
  for (std::size_t i = line.begin; i < line.end; ++i) {
    FlexItem& it = items[i];
    const float factor = growing ? it.grow : it.shrink;
    it.target_main = it.hypothetical_main;
    it.frozen = factor == 0 || (growing && it.flex_basis > it.hypothetical_main) ||
                (!growing && it.flex_basis < it.hypothetical_main);
  }
  // 3. Initial free space.
  auto free_space = [&] {
    float used = gaps;
    for (std::size_t i = line.begin; i < line.end; ++i) {
      const FlexItem& it = items[i];
      used += (it.frozen ? it.target_main : it.flex_basis) + it.m_main_start + it.m_main_end;
    }
    return c.inner_main - used;
  };
  const float initial_free = free_space();
  // 4. Loop until every item is frozen. Each pass freezes at least one item while the
  // violations sum to a number; the bound holds should they ever sum to NaN.
  for (std::size_t pass = 0; pass <= n; ++pass) {
    float sum_grow = 0, sum_shrink_scaled = 0, sum_factors = 0;
    bool any = false;
    for (std::size_t i = line.begin; i < line.end; ++i) {
      const FlexItem& it = items[i];
      if (it.frozen)
        continue;
      any = true;
      sum_grow += it.grow;
      sum_shrink_scaled += it.shrink * it.inner_flex_basis;
      sum_factors += growing ? it.grow : it.shrink;
    }
    if (!any)
      break;
    // b. Remaining free space, scaled down when the factors sum to less than one.
    float remaining = free_space();
    if (sum_factors < 1) {
      const float scaled = initial_free * sum_factors;
      if (std::abs(scaled) < std::abs(remaining))
        remaining = scaled;
    }
    // c. Distribute it in proportion to the flex factors.
    for (std::size_t i = line.begin; i < line.end; ++i) {
      FlexItem& it = items[i];
      if (it.frozen)
        continue;
      it.target_main = it.flex_basis;
      if (std::isfinite(remaining) && remaining != 0) {
        if (growing && sum_grow > 0) {
          it.target_main = it.flex_basis + remaining * (it.grow / sum_grow);
        } else if (!growing && sum_shrink_scaled > 0) {
          it.target_main =
              it.flex_basis + remaining * (it.shrink * it.inner_flex_basis / sum_shrink_scaled);
        }
      }
    }
    // d. Fix min/max violations.
    float total_violation = 0;
    for (std::size_t i = line.begin; i < line.end; ++i) {
      FlexItem& it = items[i];
      if (it.frozen)
        continue;
      const OptF max = main_of(it.box->max_size, c.row);
      // The hypothetical size is at or above the minimum, so the minimum is only asked for
      // when the item goes below it.
      const OptF min = it.target_main < it.hypothetical_main || it.min_main.has_value()
                           ? OptF{min_main_size(ctx, c, it)}
                           : std::nullopt;
      const float clamped =
          std::max(clamp_opt(it.target_main, min, max), main_of(it.box->padding_border, c.row));
      it.violation = clamped - it.target_main;
      it.target_main = clamped;
      total_violation += it.violation;
    }
    // e. Freeze over-flexed items.
    for (std::size_t i = line.begin; i < line.end; ++i) {
      FlexItem& it = items[i];
      if (it.frozen)
        continue;
      if (total_violation == 0 || (total_violation > 0 && it.violation > 0) ||
          (total_violation < 0 && it.violation < 0)) {
        it.frozen = true;
      }
    }
  }
}

} // namespace platform::flexgrid::detail
