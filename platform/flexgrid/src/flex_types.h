#pragma once
// The flex algorithm's records: the container's settled facts, one item, one line.

#include <cstdint>

#include "resolve.h"

namespace platform::flexgrid::detail {

// Settled facts of the container for one layout run.
struct FlexContainer {
  bool row = true; // main axis horizontal
  bool main_reverse = false;
  bool wrap = false;
  bool wrap_reverse = false;
  const BoxModel* box = nullptr;
  AlignItems align_items = AlignItems::Stretch;
  AlignContent align_content = AlignContent::Stretch;
  AlignContent justify_content = AlignContent::FlexStart;
  float main_gap = 0;
  float cross_gap = 0;
  Size<OptF> outer_size;          // known border-box sizes
  Size<OptF> inner_size;          // known content-box sizes
  Size<OptF> percent_base;        // the reference for the items' percentages
  Size<AvailableSpace> available; // for the items (content box)
  float inner_main = 0;           // settled by container_main_size
  float inner_cross = 0;          // settled by container_cross_size
};

struct FlexItem {
  std::uint32_t node = 0;
  const BoxModel* box = nullptr; // the node's, or resolved against the container
  std::optional<float> aspect_ratio;
  AlignItems align_self = AlignItems::Stretch;
  float grow = 0;
  float shrink = 0;
  bool scroll_main = false; // a scroll container along the main axis: automatic minimum 0
  bool cross_auto = true;   // the style's cross size is auto; a percentage is not

  // Margins in logical order along each axis.
  float m_main_start = 0, m_main_end = 0, m_cross_start = 0, m_cross_end = 0;
  bool auto_main_start = false, auto_main_end = false, auto_cross_start = false,
       auto_cross_end = false;

  float flex_basis = 0;       // border box
  float inner_flex_basis = 0; // content box
  bool basis_definite = false;
  OptF min_main;               // resolved minimum main size, computed on first use
  OptF measure_cross;          // cross size used while measuring the main size
  float hypothetical_main = 0; // border box
  float hypothetical_cross = 0;
  float target_main = 0;
  float target_cross = 0;
  bool frozen = false;
  float violation = 0;
  float baseline = 0;     // from the border box's cross-start, row containers only
  float offset_main = 0;  // logical, border box from the content box's main-start
  float offset_cross = 0; // logical, border box from the line's cross-start

  float outer_hypothetical_main() const { return hypothetical_main + m_main_start + m_main_end; }
  float outer_target_main() const { return target_main + m_main_start + m_main_end; }
  float outer_target_cross() const { return target_cross + m_cross_start + m_cross_end; }
  float outer_hypothetical_cross() const {
    return hypothetical_cross + m_cross_start + m_cross_end;
  }
  bool stretches(const FlexContainer& c) const {
    return align_self == AlignItems::Stretch && cross_auto && !cross_of(box->size, c.row) &&
           !auto_cross_start && !auto_cross_end;
  }
};

struct FlexLine {
  std::size_t begin = 0;
  std::size_t end = 0;
  float cross_size = 0;
  float offset_cross = 0; // logical, from the content box's cross-start
};

} // namespace platform::flexgrid::detail
