#pragma once
// Mounting: a view tree becomes nodes of a LayoutTree (one per view, carrying its style) and
// a pre-order list of mounted nodes carrying everything else; and the measurement of text
// leaves that the layout engine asks for.

#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "tavok_compositor/mounted.h"
#include "tavok_compositor/view.h"

namespace tavok_text {
class Typesetter;
}

namespace tavok_compositor::render::montaje {

using tavok_layout::AvailableSize;
using tavok_layout::AvailableSpace;
using tavok_layout::ContentSize;
using tavok_layout::KnownSize;

// Mounts a whole tree into `tree`, which the caller has created or cleared. The view is
// consumed.
[[nodiscard]] Mounted mount(LayoutTree& tree, ViewNode view);
template <class Msg>
[[nodiscard]] Mounted mount(LayoutTree& tree, View<Msg> view) {
  return mount(tree, std::move(view).into_node());
}

// The step for one view and its subtree; returns the view's layout node. With recycled ids,
// the view at position m of the list lands on recycled[m] (which must be a live node of the
// tree: a dead or foreign one is fatal), taking the view's style only when it differs; the
// node's children in the tree are not touched. Without, new nodes are made.
NodeId mount_recursive(LayoutTree& tree, ViewNode& view, std::vector<MountedNode>& nodes,
                       TextMeasureMap& text_measures, IntrinsicSizeMap& intrinsic_sizes,
                       std::optional<std::span<const NodeId>> recycled,
                       std::vector<NodeId>& child_stack);

// The content size of a text leaf. Maximum width: none with no_wrap; else the known width
// + 1; else a definite available width, 0 for min-content, none for max-content. The width
// is the layout's width, or its full width (trailing spaces included) when there was no
// maximum; a known height is the layout engine's to apply.
[[nodiscard]] std::pair<float, float> measure_text_node(tavok_text::Typesetter& ts,
                                                        const TextMeasure& m,
                                                        std::optional<float> known_width,
                                                        AvailableSpace available_width);

// The content size of a leaf of intrinsic size (w, h): it keeps its aspect ratio when its
// width is constrained.
[[nodiscard]] ContentSize measure_intrinsic(IntrinsicSize size, KnownSize known,
                                            AvailableSize available);

// Whether a leaf measure also consults the intrinsic sizes (the frame's main and overlay
// trees do; layout builders, memoised subtrees and input-time rebuilds do not).
enum class ConsultIntrinsic : bool { No, Yes };

// The leaf measure function over a mounted tree: a text leaf is measured by the typesetter,
// a leaf of intrinsic size by its size, any other leaf is 0 x 0.
struct LeafMeasure {
  tavok_text::Typesetter& ts;
  const Mounted& mounted;
  ConsultIntrinsic intrinsic = ConsultIntrinsic::No;

  ContentSize operator()(NodeId node, KnownSize known, AvailableSize available) const;
};

}  // namespace tavok_compositor::render::montaje
