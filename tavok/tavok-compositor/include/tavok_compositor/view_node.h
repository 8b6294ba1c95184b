#pragma once
// ViewNode: the declarative view node with its messages' type erased. View<Msg> (view.h) is
// the typed face that applications and widgets build with; mounting, layout, painting and hit
// tests work on this one type, compiled once.
//
// A node is a plain value moved through the builders. Rarely used fields live in one
// separately allocated ViewRare, made on first use by raro().

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/flexgrid/style.h"
#include "tavok_compositor/boxed.h"
#include "tavok_compositor/semantics.h"
#include "tavok_compositor/text_leaf.h"
#include "tavok_compositor/view_rare.h"

namespace tavok_compositor {

// The layout engine's style record, handed unchanged to the layout tree.
using Style = platform::flexgrid::Style;

struct ViewNode {
  Style style;
  AnyMsg on_click;  // sent when clicked with the primary button
  std::vector<ViewNode> children;
  std::optional<TextSpec> text;  // present: a text leaf
  Painter painter;               // custom drawing, set by paint_with
  std::optional<SemanticsSpec> semantics;
  Boxed<ViewRare> rare;
  std::optional<float> alpha;  // opacity of the node and its subtree, 0 to 1
  double corner_radius = 0;    // of the fill, border, shadow and clip shape
  std::optional<Color> fill;
  std::optional<Color> hover_fill;  // a node with a hover fill is a hover target
  bool over_layer = false;  // the subtree is painted above GPU content and wins hit tests
  bool clip_children = false;

  // The node's ViewRare, created with every field at its default when absent.
  ViewRare& raro() { return rare.get_or_create(); }
  // The extras, or the defaults when the node has none.
  [[nodiscard]] const ViewRare& rare_or_default() const {
    return rare ? *rare : default_rare();
  }
  // The accessibility block, created (every flag and string absent, role 32) when absent.
  SemanticsSpec& semantics_block() {
    if (!semantics) semantics.emplace();
    return *semantics;
  }
};

// Counts in pre-order: 1 to nodes for every node, 1 to rare_nodes for every node that
// carries a ViewRare.
void censo_rec(const ViewNode& view, std::uint64_t& nodes, std::uint64_t& rare_nodes);

}  // namespace tavok_compositor
