#pragma once
// The flex layout algorithm's records and steps. Main and cross are the container's axes;
// "logical" positions run from main-start and cross-start, which reverse directions and
// wrap-reverse put on the right or bottom side; they are mirrored into physical positions
// only when the children are placed.

#include <cstdint>
#include <vector>

#include "flex_types.h"
#include "resolve.h"
#include "storage.h"

namespace platform::flexgrid::detail {

// flex_items.cpp: in-flow children with resolved styles; their flex base sizes and
// hypothetical main sizes; the resolved minimum main size.
// Returns whether any child is out of flow (absolutely positioned or not displayed).
// boxes holds the boxes resolved against the container (it must not grow while the items
// point into it).
bool generate_flex_items(Ctx& ctx, std::uint32_t node, const FlexContainer& c,
                         std::vector<FlexItem>& items, std::vector<BoxModel>& boxes);
void determine_flex_base_sizes(Ctx& ctx, const FlexContainer& c, std::vector<FlexItem>& items);
float min_main_size(Ctx& ctx, const FlexContainer& c, FlexItem& item);

// Which of an item's final sizes came from content: its main size when the container's is
// not definite, its cross size when it is not stretched.
inline Size<bool> item_indefinite(const FlexContainer& c, const FlexItem& it) {
  return from_main_cross(c.row, !main_of(c.percent_base, c.row).has_value(), !it.stretches(c));
}

// flex_lines.cpp: items collected into lines.
void collect_flex_lines(const FlexContainer& c, const std::vector<FlexItem>& items,
                        std::vector<FlexLine>& lines);

// flex_main_sizes.cpp: the container's main size; the items' main sizes in each line.
void determine_container_main_size(Ctx& ctx, FlexContainer& c, std::vector<FlexItem>& items,
                                   const std::vector<FlexLine>& lines);
void resolve_flexible_lengths(Ctx& ctx, const FlexContainer& c, std::vector<FlexItem>& items,
                              const FlexLine& line);

// flex_cross_sizes.cpp: hypothetical cross sizes, line cross sizes, stretching, the
// container's cross size.
void determine_hypothetical_cross_sizes(Ctx& ctx, const FlexContainer& c,
                                        std::vector<FlexItem>& items);
void determine_line_cross_sizes(const FlexContainer& c, std::vector<FlexItem>& items,
                                std::vector<FlexLine>& lines);
void stretch_lines_for_align_content(const FlexContainer& c, std::vector<FlexLine>& lines);
void determine_used_cross_sizes(const FlexContainer& c, std::vector<FlexItem>& items,
                                const std::vector<FlexLine>& lines);
void determine_container_cross_size(FlexContainer& c, const std::vector<FlexLine>& lines);

// flex_alignment.cpp: main-axis free space and auto margins, cross-axis alignment of items,
// align-content of lines.
void distribute_main_free_space(const FlexContainer& c, std::vector<FlexItem>& items,
                                const FlexLine& line);
void align_items_in_line(const FlexContainer& c, std::vector<FlexItem>& items,
                         const FlexLine& line);
void align_lines(const FlexContainer& c, std::vector<FlexLine>& lines);

} // namespace platform::flexgrid::detail
