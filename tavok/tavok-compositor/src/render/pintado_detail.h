#pragma once
// What painting shares, beyond the public paint_range, with hit testing, the repaint cache
// and the over layers of this library.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "platform/geom/path.h"
#include "tavok_compositor/render/pintado.h"

namespace tavok_compositor::render::pintado::detail {

// The over-layer pass paints over-flagged subtrees nested in the one it paints (the main pass
// leaves them all to it), and draws custom painters under its start translation, so that they
// land where the rest of the shifted subtree does.
enum class Pass : bool { Main, Over };

void paint_range_pass(Scene& scene, std::span<const MountedNode> nodes,
                      const ComputedLayout& layout, tavok_text::Typesetter& ts, NodeIndex hovered,
                      NodeIndex pressed, std::size_t from, std::size_t to,
                      platform::geom::Affine& transform, Pass pass);

// Sticky offsets of a node at `rect` inside the container (cx, cy, cw, ch), or inside the
// whole plane when there is none.
struct Offset {
  float dx = 0;
  float dy = 0;
};
[[nodiscard]] Offset sticky_offsets(const Sticky& sticky, const Rect& rect,
                                    const std::optional<Rect>& container);

// The clipping nodes a forward walk is inside, innermost last, each with the index its subtree
// ends at. Painting, hit testing and the over-layer bounds measure sticky offsets against the
// innermost one, so that a sticky node lands at the same place in all three.
struct StickyContainers {
  std::vector<std::pair<std::size_t, Rect>> open;

  // Drops the containers whose subtree ends at or before node `k`.
  void drop_ended(std::size_t k);
  // The offsets of a node at `rect` that sticks by `sticky`; its own clip is not its container,
  // so this comes before enter() of the same node.
  [[nodiscard]] Offset offsets(const Sticky& sticky, const Rect& rect) const;
  // Opens `node`, at `rect`, as a container when it clips its children.
  void enter(const MountedNode& node, const Rect& rect);
};

// Where a forward walk over the mounted list places its nodes: the transform it is under, the
// transforms to restore when subtrees end, and the sticky containers it is inside. Painting
// and hit testing both place nodes through it, so that a node is hit where it is drawn.
struct NodeSpace {
  platform::geom::Affine current;
  // (subtree end, transform to restore there), innermost last.
  std::vector<std::pair<std::size_t, platform::geom::Affine>> saved;
  StickyContainers containers;

  // Restores what the subtrees ending at or before node `k` set.
  void leave_ended(std::size_t k);
  // Places `node` at `rect`: its sticky offsets, then the node as a sticky container of its
  // subtree, then its own transform, each kept until its subtree ends.
  void enter(const MountedNode& node, const Rect& rect);
};

// What the nodes around an over-flagged subtree do to it in the main pass's walk: the
// placement their sticky offsets, containers and transforms give it, and the clips for
// children of its ancestors, outermost first.
struct OpenClip {
  const MountedNode* node = nullptr;
  Rect rect;
  platform::geom::Affine transform; // the one the clip opens under
};
struct Surroundings {
  NodeSpace space;
  std::vector<OpenClip> clips;
};

// Calls f(from, to, surroundings) for every over-flagged subtree [from, to) in list order;
// over-flagged nodes inside one are part of it. The walk places the nodes in between as
// painting and hit testing do.
template <class F>
void for_each_over_subtree(std::span<const MountedNode> nodes, const ComputedLayout& layout,
                           F&& f) {
  Surroundings s;
  std::size_t i = 0;
  while (i < nodes.size()) {
    s.space.leave_ended(i);
    while (!s.clips.empty() && s.clips.back().node->subtree_end <= i) s.clips.pop_back();
    const MountedNode& n = nodes[i];
    if (n.over_layer) {
      const std::size_t end = std::max(i + 1, std::min(n.subtree_end, nodes.size()));
      f(i, end, static_cast<const Surroundings&>(s));
      i = end;
      continue;
    }
    if (const auto r = layout.get(n.node_id)) {
      s.space.enter(n, *r);
      if (n.clip_children) s.clips.push_back({&n, *r, s.space.current});
    }
    ++i;
  }
}

// Paints the over-flagged subtree [from, to) as the over pass does, under `shift`, inside the
// clips and placement of its surroundings, so that it shows where a click finds it.
void paint_over_subtree(Scene& scene, std::span<const MountedNode> nodes,
                        const ComputedLayout& layout, tavok_text::Typesetter& ts,
                        NodeIndex hovered, NodeIndex pressed, std::size_t from, std::size_t to,
                        const platform::geom::Affine& shift, const Surroundings& around);

// Whether the node sets a clip shape of its own; without one a clipping node clips its
// children to its rectangle.
[[nodiscard]] bool has_clip_shape(const ViewRare& rare);

// The clip shape of a clipping node's children, or none when its SVG path does not parse.
struct ClipShape {
  platform::geom::BezPath path;
  platform::vector::Fill rule = platform::vector::Fill::NonZero;
};
[[nodiscard]] std::optional<ClipShape> children_clip(const ViewRare& rare, const Rect& rect);

}  // namespace tavok_compositor::render::pintado::detail
