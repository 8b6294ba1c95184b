#pragma once
// The retained mount of the frame's main tree: while the new tree has the same shape as the
// last one, its views are mounted onto the last frame's layout nodes, so that the layout
// engine's caches survive and only nodes whose style or measured content changed are laid
// out again. A different shape clears the tree and mounts afresh.

#include <cstdint>
#include <optional>
#include <vector>

#include "tavok_compositor/mounted.h"
#include "tavok_compositor/view.h"

namespace tavok_compositor::render::retenido {

// Kept by the runtime beside the main tree's LayoutTree, and only ever passed with that tree.
// It holds ids, counts and signatures, never views.
struct RetainedLayout {
  std::vector<NodeId> ids;                          // layout node of every view, pre-order
  std::vector<std::uint32_t> shape;                 // child count of every view, pre-order
  std::vector<std::optional<std::uint64_t>> sigs;   // measure signature of every node
  std::vector<std::uint32_t> spare_shape;           // storage for the next frame's shape
  std::vector<std::optional<std::uint64_t>> spare_sigs;
  std::vector<NodeId> stack;  // storage of the mount's child id stack
  NodeId root;
};

struct RetainedMount {
  Mounted mounted;
  RetainedLayout retained;
  bool reused = false;    // the old layout nodes were re-used
  bool recycled = false;  // the previous Mounted's storage was re-used
};

// Mounts the main tree. `retained` is what the last call returned (absent on the first
// frame); `previous` is the last frame's Mounted, emptied here and re-used for its storage.
[[nodiscard]] RetainedMount mount_incremental_reciclando(LayoutTree& tree, ViewNode view,
                                                         std::optional<RetainedLayout> retained,
                                                         std::optional<Mounted> previous);
template <class Msg>
[[nodiscard]] RetainedMount mount_incremental_reciclando(LayoutTree& tree, View<Msg> view,
                                                         std::optional<RetainedLayout> retained,
                                                         std::optional<Mounted> previous) {
  return mount_incremental_reciclando(tree, std::move(view).into_node(), std::move(retained),
                                      std::move(previous));
}

// Appends the child count of every view that the mount will mount, in pre-order. A memo
// placeholder counts as childless: its children are never mounted.
void view_child_counts(const ViewNode& view, std::vector<std::uint32_t>& out);

// What a node's measured size depends on: 0 for a node without text or with colour runs
// (not measured); absent for a spans text (treated as changed every frame); else a hash of
// every text field that changes the measured size (not colour, underline, strikethrough).
[[nodiscard]] std::optional<std::uint64_t> measure_sig_of(const MountedNode& node);

// Makes the new lists current and keeps the replaced ones as the spare buffers; the
// arguments are left empty.
void intercambiar_retenido(RetainedLayout& retained, std::vector<std::uint32_t>& shape,
                           std::vector<std::optional<std::uint64_t>>& sigs);

}  // namespace tavok_compositor::render::retenido
