#pragma once
// Absolutely positioned children: laid out against the parent's padding box, sized from
// their insets or their content, placed by their insets or, without any, at their static
// position.

#include <span>

#include "alignment.h"
#include "resolve.h"
#include "storage.h"

namespace platform::flexgrid::detail {

// Where a child without insets would have stood: in a flex container, as if it were the
// sole flex item (justify-content along the main axis, align-self across it); in a grid
// container, in an area that is the padding box (justify-self, align-self); elsewhere at
// the content box's start.
struct StaticPosition {
  bool row = true;
  bool main_reverse = false;
  bool cross_reverse = false;
  AlignContent justify = AlignContent::FlexStart;
  AlignItems align_items = AlignItems::FlexStart;
  bool grid = false;
  AlignItems justify_items = AlignItems::Start; // grid only
};

// A containing block other than the padding box (a grid area), from the container's
// border-box origin.
struct ContainingBlock {
  std::uint32_t child = 0;
  Point<float> origin;
  Size<float> size;
};

// Returns the extent of the placed boxes (for the container's content size). Children
// listed in areas use that containing block and start there when they have no insets.
Size<float> layout_absolute_children(Ctx& ctx, std::uint32_t node, const BoxModel& box,
                                     Size<float> size, const StaticPosition& static_position,
                                     std::span<const ContainingBlock> areas = {});

// Shifts a relatively positioned box by its insets (left over right, top over bottom).
inline Point<float> relative_offset(const Style& st, Size<OptF> containing) {
  if (st.position != Position::Relative)
    return {0, 0};
  if (st.inset.left.is_auto() && st.inset.right.is_auto() && st.inset.top.is_auto() &&
      st.inset.bottom.is_auto()) {
    return {0, 0};
  }
  const Edges<OptF> in = resolve_insets(st.inset, containing);
  return {in.left ? *in.left : (in.right ? -*in.right : 0.0f),
          in.top ? *in.top : (in.bottom ? -*in.bottom : 0.0f)};
}

} // namespace platform::flexgrid::detail
