#pragma once
// Per-node layout cache: one entry for the last full layout and nine for size queries,
// keyed by the inputs that decide a node's size. Entries are packed (absent sizes as NaN)
// so that a node's cache stays within a few cache lines.

#include <array>
#include <cstdint>

#include "layout_io.h"

namespace platform::flexgrid::detail {

struct CacheEntry {
  float known_w, known_h;   // NaN: absent
  float avail_w, avail_h;   // values of definite available space
  float parent_w, parent_h; // NaN: absent
  AvailableSpace::Kind kind_w, kind_h;
  SizingMode sizing_mode;
  Size<bool> indefinite;
  bool valid = false;
  Size<float> size;
  Size<float> content_size;
  float baseline; // NaN: absent
};

struct Cache {
  CacheEntry final_layout;
  std::array<CacheEntry, 9> measures;
  bool empty = true;

  void clear();
  // The cached output for these inputs, or false. parent_matters: the node's style has
  // percentages, so the parent's size is part of the key. leaf: per axis, the node is a
  // leaf whose size there is its content's, unclamped (no min, max or aspect ratio).
  [[nodiscard]] bool get(const LayoutInput& in, bool parent_matters, Size<bool> leaf,
                         LayoutOutput& out) const;
  void store(const LayoutInput& in, const LayoutOutput& out);
};

} // namespace platform::flexgrid::detail
