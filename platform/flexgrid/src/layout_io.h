#pragma once
// What one node's layout run is asked and what it answers.

#include <cstdint>

#include "platform/flexgrid/geometry.h"

namespace platform::flexgrid::detail {

enum class RunMode : std::uint8_t {
  PerformLayout, // size the node and place its children
  ComputeSize,   // size the node only; children's layouts are left as they are
};

// InherentSize: the node's own size properties apply. ContentSize: they are ignored, for
// measuring a flex item's content-based flex basis.
enum class SizingMode : std::uint8_t { ContentSize, InherentSize };

struct LayoutInput {
  RunMode run_mode = RunMode::PerformLayout;
  SizingMode sizing_mode = SizingMode::InherentSize;
  Size<OptF> known;               // border-box sizes fixed by the parent
  Size<OptF> parent_size;         // reference for percentages
  Size<AvailableSpace> available; // space for the margin box
  // Known sizes that came from content (a flex item's size along an indefinite main axis,
  // or across it when not stretched): percentages inside do not resolve against them.
  Size<bool> indefinite{false, false};
};

struct LayoutOutput {
  Size<float> size;
  Size<float> content_size;
  OptF first_baseline; // from the border box's top
};

} // namespace platform::flexgrid::detail
