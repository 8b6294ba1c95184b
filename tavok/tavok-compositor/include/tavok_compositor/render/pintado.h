#pragma once
// Node painting: a contiguous stretch of the mounted list becomes commands of a vector scene.
// The list is walked in order, never recursively: three small stacks (layers, transforms,
// sticky containers) close what a node opened when the walk reaches its subtree_end.
//
// Per node: over-flagged subtrees are skipped; ended layers close; the underlay is appended;
// sticky offsets and the node transform apply; blend, opacity and mask layers open; then the
// shadow, drop-shadow effects, fill or gradient, border, image, custom painter and text are
// drawn; last a clip layer for the children opens. Blend and opacity layers obey the layer
// budget (max_capas, 4 unless set); clips for children and mask layers always open; an
// image gets a rounded clip of its own only inside fewer than 3 clips.

#include <cstddef>
#include <optional>
#include <span>

#include "platform/geom/affine.h"
#include "platform/geom/shapes.h"
#include "platform/vector/scene.h"
#include "tavok_compositor/mounted.h"
#include "tavok_text/layout.h"

namespace tavok_text {
class Typesetter;
}

namespace tavok_compositor::render::pintado {

using platform::vector::Scene;
// An optional index into the mounted list.
using NodeIndex = std::optional<std::size_t>;

// Paints nodes [from, to) into the scene. `transform` is working state: it holds the start
// transform (identity or a translation) when the call begins, and again on return unless a
// transformed or sticky node's subtree was still open at `to`. The first node of the range is
// painted even when over-flagged; other over-flagged subtrees are left to the over layer.
void paint_range(Scene& scene, std::span<const MountedNode> nodes, const ComputedLayout& layout,
                 tavok_text::Typesetter& ts, NodeIndex hovered, NodeIndex pressed,
                 std::size_t from, std::size_t to, platform::geom::Affine& transform);

// The node transform about its origin (the centre when none is given): translate(O) · M ·
// translate(-O), M being `transform` grown by `translate_rel` · size. Absent when the node
// has neither.
[[nodiscard]] std::optional<platform::geom::Affine> resolve_node_transform(
    const std::optional<platform::geom::Affine>& transform,
    const std::optional<RelativeTranslation>& translate_rel,
    const std::optional<TransformOrigin>& origin, const Rect& rect);

// The node's rounded rectangle shrunk by `inset`: corners normalised, radii (per corner when
// given) less the inset, floored at 0 and limited to half the smaller side.
[[nodiscard]] platform::geom::RoundedRect node_rrect(double x0, double y0, double x1, double y1,
                                                     double corner_radius,
                                                     const std::optional<CornerRadii>& radii,
                                                     double inset);

// A node's text as the painter lays it out in the node's rectangle `r`, and the y of its top:
// centred vertically when aligned so (align 1), but for colour runs.
struct PlacedText {
  tavok_text::Layout layout;
  double top = 0;
};
[[nodiscard]] PlacedText place_text(tavok_text::Typesetter& ts, const TextSpec& t, const Rect& r);

// The process-wide layer budget of blend and opacity layers; set_max_capas(0) changes nothing.
[[nodiscard]] std::size_t max_capas();
void set_max_capas(std::size_t n);

// Draws the complete mask of a masked node (its first image and its extra layers, combined)
// into the scene; `transform` is the one in force when the node's content layer opened. The
// caller pops the content layer afterwards.
void paint_mask_close(Scene& scene, const Image& first, std::span<const MaskLayer> layers,
                      const platform::geom::Rect& node_rect,
                      const platform::geom::Affine& transform,
                      const std::optional<MaskPlacement>& placement);
// Sizes, positions and tiles one mask image inside `area`, into the layer open now.
void draw_mask_layer(Scene& scene, const Image& image, const platform::geom::Rect& area,
                     const platform::geom::Affine& transform,
                     const std::optional<MaskPlacement>& placement);

}  // namespace tavok_compositor::render::pintado
