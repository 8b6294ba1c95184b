// Alignment: main-axis free space with auto margins and justify-content (9.5.12), cross-axis
// auto margins and align-self (9.6.13, 9.6.14), and align-content over lines (9.6.16).

#include <algorithm>

#include "alignment.h"
#include "flex.h"

namespace platform::flexgrid::detail {

// Places items along the main axis, items across their line, and lines across the container, all
// as logical offsets from main-start and cross-start. It needs resolved target sizes, line cross
// sizes and the container's inner sizes. Item offsets include the start margin, so they locate the
// border box.
void distribute_main_free_space(const FlexContainer& c, std::vector<FlexItem>& items,
                                const FlexLine& line) {
  const std::size_t n = line.end - line.begin;
  if (n == 0)
    return;
  // Gaps fall only between items, so n items have n - 1 of them.
  float used = c.main_gap * static_cast<float>(n - 1);
  int auto_margins = 0;
  for (std::size_t i = line.begin; i < line.end; ++i) {
    used += items[i].outer_target_main();
    auto_margins += (items[i].auto_main_start ? 1 : 0) + (items[i].auto_main_end ? 1 : 0);
  }
  float free = c.inner_main - used;
  // Auto margins take positive free space before justify-content sees any.
  if (free > 0 && auto_margins > 0) {
    // Each auto margin gets an equal share: 30 free over two auto margins gives 15 each, and free
    // then becomes zero, leaving justify-content nothing.
    const float share = free / static_cast<float>(auto_margins);
    for (std::size_t i = line.begin; i < line.end; ++i) {
      FlexItem& it = items[i];
      if (it.auto_main_start)
        it.m_main_start = share;
      if (it.auto_main_end)
        it.m_main_end = share;
    }
    free = 0;
  }
  // Under a reversed main axis justify-content is mapped to its logical counterpart, because
  // offsets run from main-start.
  const Distribution d =
      distribute(logical(c.justify_content, c.main_reverse), free, n, c.main_reverse);
  float cursor = d.leading;
  for (std::size_t i = line.begin; i < line.end; ++i) {
    FlexItem& it = items[i];
    it.offset_main = cursor + it.m_main_start;
    cursor += it.outer_target_main() + c.main_gap + d.between;
  }
}

void align_items_in_line(const FlexContainer& c, std::vector<FlexItem>& items,
                         const FlexLine& line) {
  // max_above is the deepest baseline plus start margin among baseline items; with baselines 10
  // and 20 and no margins it is 20.
  float max_above = 0;
  for (std::size_t i = line.begin; i < line.end; ++i) {
    const FlexItem& it = items[i];
    if (it.align_self == AlignItems::Baseline) {
      max_above = std::max(max_above, it.baseline + it.m_cross_start);
    }
  }
  for (std::size_t i = line.begin; i < line.end; ++i) {
    FlexItem& it = items[i];
    const float free = line.cross_size - it.outer_target_cross();
    if (it.auto_cross_start || it.auto_cross_end) {
      // A box larger than its line keeps its start margin at zero and overflows at the end.
      if (it.auto_cross_start && it.auto_cross_end) {
        it.m_cross_start = free > 0 ? free / 2 : 0;
        it.m_cross_end = free > 0 ? free / 2 : free;
      } else if (it.auto_cross_start) {
        it.m_cross_start = std::max(free, 0.0f);
      } else {
        it.m_cross_end = free;
      }
      it.offset_cross = it.m_cross_start;
      continue;
    }
    if (it.align_self == AlignItems::Baseline) {
      // Sets the border box so its baseline sits at max_above: in that example the item with
      // baseline 10 gets offset 10.
      it.offset_cross = max_above - it.baseline;
      continue;
    }
    it.offset_cross = align_offset(logical(it.align_self, c.wrap_reverse), free) + it.m_cross_start;
  }
}

void align_lines(const FlexContainer& c, std::vector<FlexLine>& lines) {
  // collect_flex_lines always yields at least one line, so lines.size() - 1 does not wrap.
  float used = c.cross_gap * static_cast<float>(lines.size() - 1);
  for (const FlexLine& line : lines)
    used += line.cross_size;
  // A single-line container's line already fills it.
  const Distribution d = c.wrap ? distribute(logical(c.align_content, c.wrap_reverse),
                                             c.inner_cross - used, lines.size(), c.wrap_reverse)
                                : Distribution{};
  float cursor = d.leading;
  for (FlexLine& line : lines) {
    line.offset_cross = cursor;
    cursor += line.cross_size + c.cross_gap + d.between;
  }
}

} // namespace platform::flexgrid::detail
