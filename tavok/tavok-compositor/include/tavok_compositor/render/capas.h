#pragma once
// Over layers and GPU painters. Content that must lie above what GPU painters draw straight
// into the frame (an over-flagged subtree, an over painter) is painted afterwards into a
// separate over-layer scene over the region it covers; GPU painters are called after the
// frame's vector scene was rendered.

#include <cstdint>
#include <optional>
#include <span>

#include "tavok_compositor/render/pintado.h"

namespace tavok_compositor::render::capas {

using pintado::NodeIndex;
using pintado::Scene;

// Corners of a region.
struct Region {
  float x0 = 0;
  float y0 = 0;
  float x1 = 0;
  float y1 = 0;
  bool operator==(const Region&) const = default;
};

// The smallest region holding both: the smaller first corner and the larger second corner,
// coordinate by coordinate, where a coordinate that is not a number gives way to the other's.
[[nodiscard]] Region union_of(const Region& a, const Region& b);

// The region of every over painter's node and every node of an over-flagged subtree, each
// widened by its shadows and moved by the sticky offsets it is painted with, grown by 8 on
// every side; absent when there is none. Node transforms are not applied.
[[nodiscard]] std::optional<Region> over_bbox(std::span<const MountedNode> nodes,
                                              const ComputedLayout& layout);

// GPU painters draw into the frame after its vector scene, so they cover whatever the main pass
// painted over their nodes. This flags as over content every node that lies above a GPU
// painter's node in painting order (later in the list) and draws something of its own on that
// painter's rectangle (an overlap of positive area); its subtree then goes to the over layer.
// Nodes that draw nothing themselves are looked through, so only what is drawn is raised.
// Nodes with a GPU painter of their own are never raised. Returns how many subtrees were raised.
std::size_t raise_over_gpu_painters(std::span<MountedNode> nodes, const ComputedLayout& layout);

// Paints every over-flagged subtree shifted so that the origin lands at (0, 0); over-flagged
// nodes nested in one are painted with it, once. Returns whether something was painted.
bool paint_over_layers_at(Scene& scene, std::span<const MountedNode> nodes,
                          const ComputedLayout& layout, tavok_text::Typesetter& ts,
                          NodeIndex hovered, NodeIndex pressed, float origin_x, float origin_y);

// TAVOK_DEBUG_OVER: on when set to any valid text ("" and "0" included); read once.
[[nodiscard]] bool debug_over_enabled();

[[nodiscard]] bool has_gpu_painter(std::span<const MountedNode> nodes);
[[nodiscard]] bool has_over_painter(std::span<const MountedNode> nodes);

// Calls every over painter of a laid-out node with its rectangle shifted by minus the origin.
bool paint_over_at(Scene& scene, std::span<const MountedNode> nodes, const ComputedLayout& layout,
                   tavok_text::Typesetter& ts, float origin_x, float origin_y);

// Calls every GPU painter of a laid-out node with its rectangle and the surface size.
bool paint_gpu(std::span<const MountedNode> nodes, const ComputedLayout& layout,
               const platform::gpu::Device& device, const platform::gpu::Queue& queue,
               platform::gpu::CommandEncoder& encoder, const platform::gpu::TextureView& target,
               std::uint32_t surface_width, std::uint32_t surface_height);

}  // namespace tavok_compositor::render::capas
