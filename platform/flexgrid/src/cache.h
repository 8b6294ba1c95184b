#pragma once
// Per-node layout cache: one entry for the last full layout and nine for size queries,
// keyed by the inputs that decide a node's size.

#include <array>

#include "layout_io.h"

namespace platform::flexgrid::detail {

struct CacheEntry {
  Size<OptF> known;
  Size<AvailableSpace> available;
  Size<OptF> parent_size;
  SizingMode sizing_mode = SizingMode::InherentSize;
  LayoutOutput output;
  bool valid = false;
};

struct Cache {
  CacheEntry final_layout;
  std::array<CacheEntry, 9> measures;
  bool empty = true;

  void clear();
  // The cached output for these inputs, or null.
  // parent_matters: the node's style has percentages, so the parent's size is part of the key.
  [[nodiscard]] const LayoutOutput* get(const LayoutInput& in, bool parent_matters) const;
  void store(const LayoutInput& in, const LayoutOutput& out);
};

}  // namespace platform::flexgrid::detail
