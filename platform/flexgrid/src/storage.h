#pragma once
// The node table behind Tree, shared by the layout algorithms.

#include <cstdint>
#include <deque>
#include <vector>

#include "cache.h"
#include "flex_types.h"
#include "platform/flexgrid/tree.h"
#include "resolve.h"

namespace platform::flexgrid::detail {

inline constexpr std::uint32_t kNoParent = ~std::uint32_t{0};

// Hot fields first: a cache hit and a flex item read little beyond the first lines.
struct NodeData {
  std::uint32_t parent = kNoParent; // slot of the parent
  std::uint32_t generation = 0;
  bool alive = false;
  bool percent_sensitive = false; // the style resolves percentages against the parent
  bool dirty = true;              // not laid out since it was created or marked
  std::vector<NodeId> children;
  BoxModel box; // the resolved box, when it does not depend on the parent
  Style style;
};

// A node's results, apart from its inputs.
struct NodeLayouts {
  Layout unrounded;
  Layout rounded;
  bool changed = false;         // unrounded changed since the last rounding
  bool subtree_changed = false; // this node or a descendant changed
};

struct Storage {
  std::vector<NodeData> nodes;
  std::vector<NodeLayouts> layouts; // by slot, beside nodes
  std::vector<Cache> caches;        // by slot, beside nodes
  // Scratch lists of the flex algorithm, one pair per nesting depth, kept between layouts.
  // (A deque: nested layouts add depths without moving the lists in use.)
  std::deque<std::vector<FlexItem>> flex_items;
  std::deque<std::vector<FlexLine>> flex_lines;
  std::deque<std::vector<BoxModel>> flex_boxes; // items' boxes that depend on the container
  std::size_t flex_depth = 0;
  std::vector<std::uint32_t> free_slots;
  std::size_t live = 0;
  LayoutStats stats;
  // Bumped whenever any computed layout may have changed; rounding is skipped when the
  // same root was rounded at the same epoch.
  std::uint64_t epoch = 0;
  std::uint64_t rounded_epoch = ~std::uint64_t{0};
  std::uint64_t rounded_root = ~std::uint64_t{0};
};

inline bool has_percent(const Style& s) {
  auto p = [](const Dimension& d) { return d.kind == Dimension::Kind::Percent; };
  auto edges = [&](const Edges<Dimension>& e) {
    return p(e.left) || p(e.right) || p(e.top) || p(e.bottom);
  };
  auto size = [&](const Size<Dimension>& z) { return p(z.width) || p(z.height); };
  return size(s.size) || size(s.min_size) || size(s.max_size) || edges(s.margin) ||
         edges(s.padding) || edges(s.border) || edges(s.inset) || p(s.flex_basis);
}

// The node's resolved box against the parent's size; without percentages it was resolved
// once when the style was set.
inline BoxModel box_of(const NodeData& n, Size<OptF> parent) {
  return n.percent_sensitive ? resolve_box(n.style, parent) : n.box;
}

// As box_of, without copying a box resolved once: scratch holds one resolved now.
inline const BoxModel& box_ref(const NodeData& n, Size<OptF> parent, BoxModel& scratch) {
  if (!n.percent_sensitive)
    return n.box;
  scratch = resolve_box(n.style, parent);
  return scratch;
}

// Called whenever a node's style is set.
inline void style_changed(NodeData& n) {
  n.percent_sensitive = has_percent(n.style);
  if (!n.percent_sensitive)
    n.box = resolve_box(n.style, {});
}

// One layout run: the table, the leaf measure function and the counters.
struct Ctx {
  Storage& s;
  MeasureRef measure;

  NodeData& node(std::uint32_t slot) { return s.nodes[slot]; }
  Layout& layout(std::uint32_t slot) { return s.layouts[slot].unrounded; }
  Cache& cache(std::uint32_t slot) { return s.caches[slot]; }
  NodeId id_of(std::uint32_t slot) const { return NodeId::make(slot, s.nodes[slot].generation); }
};

// Lays out or sizes one node through its cache, dispatching on its display.
LayoutOutput compute_node(Ctx& ctx, std::uint32_t node, const LayoutInput& in);
// Zeroes the layout of a display:none subtree.
void hide_subtree(Ctx& ctx, std::uint32_t node);

LayoutOutput compute_leaf(Ctx& ctx, std::uint32_t node, const LayoutInput& in);
LayoutOutput compute_flexbox(Ctx& ctx, std::uint32_t node, const LayoutInput& in);
LayoutOutput compute_grid(Ctx& ctx, std::uint32_t node, const LayoutInput& in);
LayoutOutput compute_block(Ctx& ctx, std::uint32_t node, const LayoutInput& in);

// The size of a child under the given inputs (run as ComputeSize).
inline Size<float> measure_size(Ctx& ctx, std::uint32_t child, Size<OptF> known,
                                Size<OptF> parent_size, Size<AvailableSpace> available,
                                SizingMode mode) {
  return compute_node(ctx, child, {RunMode::ComputeSize, mode, known, parent_size, available}).size;
}

// The reference for percentages inside a node: its inner size, less the sizes its parent
// gave it from content where its style sets none.
inline Size<OptF> percent_base(Size<OptF> inner, const LayoutInput& in, const BoxModel& b) {
  if (in.indefinite.width && !b.size.width)
    inner.width.reset();
  if (in.indefinite.height && !b.size.height)
    inner.height.reset();
  return inner;
}

// The width of a box with auto width laid out into a definite space by a parent that does
// not stretch it (a flex item aligned in the cross axis, a grid item, a positioned box):
// its max-content width, cut down to the space but not below its min-content width.
inline float fit_content_width(Ctx& ctx, std::uint32_t node, const LayoutInput& in, float space) {
  auto width = [&](AvailableSpace a) {
    return compute_node(ctx, node,
                        {RunMode::ComputeSize,
                         in.sizing_mode,
                         in.known,
                         in.parent_size,
                         {a, in.available.height},
                         in.indefinite})
        .size.width;
  };
  const float max = width(AvailableSpace::max_content());
  return max <= space ? max : std::max(space, width(AvailableSpace::min_content()));
}

// The outer size a block or grid container settles before laying out its content: its own
// known size and, where its width is still open in a definite space, its fit-content width
// within its limits. (A parent that fills a definite width passes that width as known.)
inline Size<OptF> container_outer_size(Ctx& ctx, std::uint32_t node, const LayoutInput& in,
                                       const BoxModel& box) {
  Size<OptF> outer = own_known_size(box, in.known, in.sizing_mode == SizingMode::InherentSize,
                                    ctx.node(node).style.aspect_ratio);
  if (!outer.width && in.available.width.is_definite()) {
    const float space = in.available.width.value - horizontal(box.margin);
    outer.width = std::max(
        clamp_opt(fit_content_width(ctx, node, in, space), box.min_size.width, box.max_size.width),
        box.padding_border.width);
  }
  return outer;
}

// Flags a node whose box changed, and its ancestors, for the next rounding.
inline void note_changed(Ctx& ctx, std::uint32_t slot) {
  ctx.s.layouts[slot].changed = true;
  for (std::uint32_t a = slot; a != kNoParent && !ctx.s.layouts[a].subtree_changed;
       a = ctx.s.nodes[a].parent) {
    ctx.s.layouts[a].subtree_changed = true;
  }
}

// Records a child's box as placed by its parent.
inline void place_child(Ctx& ctx, std::uint32_t child, Point<float> location,
                        const LayoutOutput& out, const Edges<float>& margin,
                        const Edges<float>& padding, const Edges<float>& border) {
  const Layout l{location, out.size, out.content_size, margin, padding, border};
  Layout& stored = ctx.layout(child);
  if (stored == l)
    return;
  stored = l;
  note_changed(ctx, child);
}

} // namespace platform::flexgrid::detail
