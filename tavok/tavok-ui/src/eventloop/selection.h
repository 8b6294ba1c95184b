// Selectable text: finding a selectable node, laying its text out as it is painted, the
// character boundary nearest to a point, the selected text, and the highlight's rectangles.
// Selections are byte offsets into the node's text, on character boundaries.
#pragma once

#include "eventloop/hits.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavok_ui::eventloop::selection {

using hits::Tree;
using tavok_compositor::MountedNode;
using tavok_compositor::Rect;

// A selectable text node: its text (plain: no runs, no spans) and its rectangle.
struct SelectableNode {
  const tavok_compositor::TextSpec* text = nullptr;
  Rect rect;
};
std::optional<SelectableNode> selectable_node_in(Tree tree, std::uint64_t key);
// The overlay tree first, then the main tree.
std::optional<SelectableNode> selectable_by_key(const RenderCache& cache, std::uint64_t key);
// Whether a node is selectable text with a layout.
bool is_selectable(const MountedNode& n, const tavok_compositor::ComputedLayout& layout);

// The node's text laid out as it is painted, at the node's width.
tavok_text::Layout build_selectable_layout(tavok_text::Typesetter& ts,
                                           const tavok_compositor::TextSpec& text, float width);
// The character boundary of the text nearest to a point in node space: the line at that
// height (the first or last one above or below the text), then the closest boundary on it.
std::size_t nearest_cursor(tavok_text::Typesetter& ts, const tavok_compositor::TextSpec& text,
                           float width, float height, float x, float y);
// The selection's highlight between two boundaries: one rectangle per line it covers, in
// node space.
std::vector<Rect> selection_rects(tavok_text::Typesetter& ts,
                                  const tavok_compositor::TextSpec& text, float width, float height,
                                  std::size_t a, std::size_t b);
// Fills the selection's rectangles with translucent blue on the first main-tree node with its
// key; nothing when that node has no plain text or no rectangle.
void paint_selection(platform::vector::Scene& scene, tavok_text::Typesetter& ts,
                     const tavok_compositor::Mounted& mounted,
                     const tavok_compositor::ComputedLayout& layout, const Selection& sel);
// The text between the selection's ends; none without the node or when an end does not fall
// on a character boundary of the node's text (the text changed under the selection).
std::optional<std::string> texto_de_seleccion(const RenderCache& cache, const Selection& sel);

} // namespace tavok_ui::eventloop::selection
