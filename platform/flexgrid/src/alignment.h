#pragma once
// Distribution of free space among a run of boxes (justify-content, align-content) and of
// one box in its slot (align-self), shared by flexbox, grid and absolute positioning.

#include "platform/flexgrid/style.h"

namespace platform::flexgrid::detail {

// Start/End name the physical start and end; in a reversed axis they are the logical
// flex-end and flex-start.
inline AlignContent logical(AlignContent a, bool reversed) {
  if (!reversed)
    return a == AlignContent::Start ? AlignContent::FlexStart
           : a == AlignContent::End ? AlignContent::FlexEnd
                                    : a;
  if (a == AlignContent::Start)
    return AlignContent::FlexEnd;
  if (a == AlignContent::End)
    return AlignContent::FlexStart;
  return a;
}
inline AlignItems logical(AlignItems a, bool reversed) {
  if (!reversed)
    return a == AlignItems::Start ? AlignItems::FlexStart
           : a == AlignItems::End ? AlignItems::FlexEnd
                                  : a;
  if (a == AlignItems::Start)
    return AlignItems::FlexEnd;
  if (a == AlignItems::End)
    return AlignItems::FlexStart;
  return a;
}

struct Distribution {
  float leading = 0; // before the first box
  float between = 0; // added between neighbours (on top of any gap)
};

// free may be negative; space-between then falls back to flex-start, space-around and
// space-evenly to start, which a reversed axis puts at its logical end.
inline Distribution distribute(AlignContent mode, float free, std::size_t count,
                               bool reversed = false) {
  const float n = static_cast<float>(count);
  switch (logical(mode, false)) {
  case AlignContent::FlexStart:
  case AlignContent::Stretch:
  case AlignContent::Start:
    return {0, 0};
  case AlignContent::FlexEnd:
  case AlignContent::End:
    return {free, 0};
  case AlignContent::Center:
    return {free / 2, 0};
  case AlignContent::SpaceBetween:
    if (free <= 0 || count < 2)
      return {0, 0};
    return {0, free / (n - 1)};
  case AlignContent::SpaceAround:
    if (free <= 0 || count == 0)
      return {reversed ? free : 0, 0};
    return {free / n / 2, free / n};
  case AlignContent::SpaceEvenly:
    if (free <= 0 || count == 0)
      return {reversed ? free : 0, 0};
    return {free / (n + 1), free / (n + 1)};
  }
  return {0, 0};
}

// Offset of one box inside its slot of free space `free` (slot size minus outer size).
inline float align_offset(AlignItems mode, float free) {
  switch (logical(mode, false)) {
  case AlignItems::FlexEnd:
  case AlignItems::End:
    return free;
  case AlignItems::Center:
    return free / 2;
  case AlignItems::FlexStart:
  case AlignItems::Start:
  case AlignItems::Baseline:
  case AlignItems::Stretch:
    return 0;
  }
  return 0;
}

} // namespace platform::flexgrid::detail
