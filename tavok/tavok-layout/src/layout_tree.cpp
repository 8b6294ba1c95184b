#include "tavok_layout/layout_tree.h"

#include <platform/log/log.h>

namespace tavok_layout {
namespace {

namespace fg = platform::flexgrid;

[[noreturn]] void fatal(const char* what) {
  platform::log::fatal("tavok-layout", what);
}

LayoutError engine_error(const fg::TreeError& e) { return {LayoutError::Kind::Engine, e.message}; }

// Adds the node and its subtree to the map, each at its parent's absolute position plus
// its own location (the engine's walk sums the locations).
std::expected<void, LayoutError> flatten(const fg::Tree& tree, bool rounded, NodeId node,
                                         ComputedLayout& map) {
  const bool found = tree.visit_absolute(
      node, rounded, [&map](NodeId n, fg::Point<float> p, fg::Size<float> s) {
        map.insert(n, {p.x, p.y, s.width, s.height});
      });
  if (!found) return std::unexpected(LayoutError{LayoutError::Kind::Engine, "node is not in the tree"});
  return {};
}

}  // namespace

LayoutTree::LayoutTree() : m_engine(16) {}

std::expected<NodeId, LayoutError> LayoutTree::leaf(Style style) {
  auto id = m_engine.new_leaf(std::move(style));
  if (!id) return std::unexpected(engine_error(id.error()));
  return *id;
}

std::expected<NodeId, LayoutError> LayoutTree::node(Style style, std::span<const NodeId> children) {
  auto id = m_engine.new_node(std::move(style), children);
  if (!id) return std::unexpected(engine_error(id.error()));
  return *id;
}

void LayoutTree::clear() { m_engine.clear(); }

bool LayoutTree::set_style(NodeId node, const Style& style) {
  auto changed = m_engine.set_style(node, style);
  if (!changed) fatal("set_style of a node that is not in the tree");
  return *changed;
}

void LayoutTree::mark_dirty(NodeId node) {
  if (!m_engine.mark_dirty(node)) fatal("mark_dirty of a node that is not in the tree");
}

std::expected<ComputedLayout, LayoutError> LayoutTree::compute(NodeId root, float width,
                                                               float height) {
  return run(root, width, height, {}, nullptr);
}

std::expected<ComputedLayout, LayoutError> LayoutTree::run(NodeId root, float width, float height,
                                                           fg::MeasureRef measure,
                                                           ComputedLayout* previous) {
  const fg::Size<fg::AvailableSpace> space{fg::AvailableSpace::definite(width),
                                           fg::AvailableSpace::definite(height)};
  if (auto ok = m_engine.compute_layout(root, space, measure); !ok) {
    return std::unexpected(engine_error(ok.error()));
  }
  if (m_rounding) {
    if (auto ok = m_engine.round_layout(root); !ok) return std::unexpected(engine_error(ok.error()));
  }
  ComputedLayout map = previous ? std::move(*previous) : ComputedLayout{};  // its storage
  map.limpiar();
  if (auto ok = flatten(m_engine, m_rounding, root, map); !ok) {
    return std::unexpected(ok.error());
  }
  return map;
}

}  // namespace tavok_layout
