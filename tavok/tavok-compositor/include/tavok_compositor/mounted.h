#pragma once
// The mounted tree: one MountedNode per view in pre-order over the nodes of a LayoutTree,
// with what the leaf measure function needs for text leaves and leaves of intrinsic size.
//
// Every node holds subtree_end, one past its last descendant: a node at index i has its
// descendants exactly at i+1 .. subtree_end-1, and every stage closes what a node opened when
// its walk reaches that index.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/vector/scene.h"
#include "tavok_compositor/node_map.h"
#include "tavok_compositor/view_node.h"
#include "tavok_layout/tavok_layout.h"
#include "tavok_text/measure.h"

namespace tavok_compositor {

using tavok_layout::ComputedLayout;
using tavok_layout::LayoutTree;
using tavok_layout::NodeId;
using tavok_layout::Rect;

// Everything a view held except its style (it went into the layout tree) and its children
// (they are the following nodes).
struct MountedNode {
  NodeId node_id;
  std::size_t subtree_end = 0;
  std::optional<TextSpec> text;  // kept whole for painting
  std::optional<float> alpha;
  std::optional<SemanticsSpec> semantics;
  AnyMsg on_click;
  double corner_radius = 0;
  Painter painter;
  std::optional<Color> fill;
  std::optional<Color> hover_fill;
  bool over_layer = false;
  bool clip_children = false;
  // The view's extras, without the memo's builder, the layout builder and the intrinsic size
  // (these three are never present here). Absent when the view had none.
  Boxed<ViewRare> rare;
  bool memo_flag = false;  // a memo placeholder
  std::uint64_t memo_key = 0;
  bool has_layout_builder = false;
  // A recorded scene drawn before the node; set by the enter and exit animations.
  Boxed<platform::vector::Scene> underlay;

  // The extras, or their defaults when the view had none.
  [[nodiscard]] const ViewRare& rare_or_default() const { return rare ? *rare : default_rare(); }
  // The extras, created with their defaults when absent.
  ViewRare& raro() { return rare.get_or_create(); }
};

// The measuring input of a text leaf, copied from its TextSpec: no runs and no colour, which
// do not change a text's size.
struct TextMeasure : tavok_text::MeasureStyle {
  std::optional<std::size_t> max_lines;
  std::string text;
  std::optional<std::vector<TextSpan>> spans;
  bool no_wrap = false;

  [[nodiscard]] static TextMeasure of(const TextSpec& t);
};

using TextMeasureMap = NodeMap<TextMeasure>;
using IntrinsicSizeMap = NodeMap<IntrinsicSize>;

struct Mounted {
  std::vector<MountedNode> nodes;  // pre-order
  TextMeasureMap text_measures;     // one entry per text leaf without colour runs
  IntrinsicSizeMap intrinsic_sizes;  // one entry per leaf whose view had an intrinsic size
  NodeId root;
};

}  // namespace tavok_compositor
