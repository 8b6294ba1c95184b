// Collecting flex items into flex lines (9.3.5).

#include "flex.h"

namespace platform::flexgrid::detail {

void collect_flex_lines(const FlexContainer& c, const std::vector<FlexItem>& items,
                        std::vector<FlexLine>& lines) {
  lines.clear();
  if (items.empty()) {
    lines.push_back({0, 0});
    return;
  }
  const AvailableSpace space = main_of(c.available, c.row);
  if (!c.wrap || space.kind == AvailableSpace::Kind::MaxContent) {
    lines.push_back({0, items.size()});
    return;
  }
  // Under a min-content constraint every item is a soft wrap opportunity taken.
  const bool every_item = space.kind == AvailableSpace::Kind::MinContent;
  // Every line takes at least one item, so an item wider than the container still
  // advances the collection.
  std::size_t begin = 0;
  float used = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const float outer = items[i].outer_hypothetical_main();
    if (i > begin && (every_item || used + c.main_gap + outer > space.value + 1e-4f)) {
      lines.push_back({begin, i});
      begin = i;
      used = outer;
    } else {
      used += (i > begin ? c.main_gap : 0.0f) + outer;
    }
  }
  lines.push_back({begin, items.size()});
}

} // namespace platform::flexgrid::detail
