/*
 * Small helpers for view nodes: a shared default ViewRare, a recursive count of nodes and of nodes
 * carrying rare data, and setters for text fields.
 */
#include "tavok_compositor/view.h"

namespace tavok_compositor {

const ViewRare& default_rare() {
  // A function-local static is initialised once; the returned reference stays valid for the whole
  // program.
  static const ViewRare kDefault;
  return kDefault;
}

// The counters are added to, not reset, so the caller must start them at zero. The recursion depth
// equals the tree depth.
void censo_rec(const ViewNode& view, std::uint64_t& nodes, std::uint64_t& rare_nodes) {
  nodes += 1;
  if (view.rare) rare_nodes += 1;
  for (const ViewNode& child : view.children) censo_rec(child, nodes, rare_nodes);
}

namespace detail {

void set_text_aligned(ViewNode& node, std::string text, float size, Color color,
                      std::uint8_t align) {
  node.text = TextSpec::aligned(std::move(text), size, color, align);
}

void set_shared_text(semantics::SharedText& field, std::string_view text) {
  field = std::make_shared<const std::string>(text);
}

}  // namespace detail
}  // namespace tavok_compositor
