/*
 * Wraps the flexgrid engine tree and stamps each id with a per-tree identity. Foreign ids give an
 * error when building and laying out, and a fatal log when reading or changing styles or dirtying.
 * Layout runs the engine in a definite window and rounds it when the flag is set. It then walks
 * the result into a ComputedLayout tagged with this identity, reusing a previous map's storage
 * when one is given.
 */
#include "tavok_layout/layout_tree.h"

#include <platform/log/log.h>

#include <atomic>

namespace tavok_layout {
namespace {

namespace fg = platform::flexgrid;

[[noreturn]] void fatal(const char* what) {
  platform::log::fatal("tavok-layout", what);
}

LayoutError engine_error(const fg::TreeError& e) { return {LayoutError::Kind::Engine, e.message}; }

// Identities of trees: distinct for every tree the process makes, so that an id of one tree
// is never taken for a node of another (0 is left for "no tree").
std::uint32_t next_tree_identity() {
  static std::atomic<std::uint32_t> counter{0};
  std::uint32_t id = counter.fetch_add(1, std::memory_order_relaxed) + 1;
  // When the counter wraps, fetch_add yields a value that makes id 0; taking the next value skips
  // it.
  if (id == 0) id = counter.fetch_add(1, std::memory_order_relaxed) + 1;
  return id;
}

// Adds the node and its subtree to the map, each at its parent's absolute position plus
// its own location (the engine's walk sums the locations).
std::expected<void, LayoutError> flatten(const fg::Tree& tree, bool rounded, fg::NodeId node,
                                         std::uint32_t tag, ComputedLayout& map) {
  const bool found = tree.visit_absolute(
      node, rounded, [&map, tag](fg::NodeId n, fg::Point<float> p, fg::Size<float> s) {
        map.insert(NodeId{n.value, tag}, {p.x, p.y, s.width, s.height});
      });
  // A start node the engine does not hold is an error here rather than an empty map.
  if (!found) return std::unexpected(LayoutError{LayoutError::Kind::Engine, "node is not in the tree"});
  return {};
}

}  // namespace

LayoutTree::LayoutTree() : m_engine(16), m_tag(next_tree_identity()) {}

fg::NodeId LayoutTree::checked(NodeId id, const char* what) const {
  // Only the tag is checked here; whether the node is still live is left to the engine call that
  // receives the result.
  if (id.tree != m_tag) fatal(what);
  return id.engine_id();
}

std::expected<NodeId, LayoutError> LayoutTree::leaf(Style style) {
  auto id = m_engine.new_leaf(std::move(style));
  if (!id) return std::unexpected(engine_error(id.error()));
  return tagged(*id);
}

std::expected<NodeId, LayoutError> LayoutTree::node(Style style, std::span<const NodeId> children) {
  // The scratch vector is reused, so repeated calls keep its capacity. A foreign child returns
  // before the engine is touched, so no node is created.
  m_children.clear();
  for (NodeId c : children) {
    if (c.tree != m_tag) {
      return std::unexpected(LayoutError{LayoutError::Kind::Engine, "child of another tree"});
    }
    m_children.push_back(c.engine_id());
  }
  auto id = m_engine.new_node(std::move(style), m_children);
  if (!id) return std::unexpected(engine_error(id.error()));
  return tagged(*id);
}

void LayoutTree::clear() { m_engine.clear(); }

const Style& LayoutTree::style(NodeId node) const {
  return m_engine.style(checked(node, "style of a node of another tree"));
}

bool LayoutTree::set_style(NodeId node, const Style& style) {
  auto changed = m_engine.set_style(checked(node, "set_style of a node of another tree"), style);
  // An empty engine result means the node is not held; the bool inside it is the changed flag.
  if (!changed) fatal("set_style of a node that is not in the tree");
  return *changed;
}

void LayoutTree::mark_dirty(NodeId node) {
  if (!m_engine.mark_dirty(checked(node, "mark_dirty of a node of another tree"))) {
    fatal("mark_dirty of a node that is not in the tree");
  }
}

std::expected<ComputedLayout, LayoutError> LayoutTree::compute(NodeId root, float width,
                                                               float height) {
  return run(root, width, height, {}, nullptr);
}

std::expected<ComputedLayout, LayoutError> LayoutTree::run(NodeId root, float width, float height,
                                                           fg::MeasureRef measure,
                                                           ComputedLayout* previous) {
  if (root.tree != m_tag) {
    return std::unexpected(LayoutError{LayoutError::Kind::Engine, "root of another tree"});
  }
  const fg::NodeId engine_root = root.engine_id();
  const fg::Size<fg::AvailableSpace> space{fg::AvailableSpace::definite(width),
                                           fg::AvailableSpace::definite(height)};
  if (auto ok = m_engine.compute_layout(engine_root, space, measure); !ok) {
    return std::unexpected(engine_error(ok.error()));
  }
  if (m_rounding) {
    if (auto ok = m_engine.round_layout(engine_root); !ok) {
      return std::unexpected(engine_error(ok.error()));
    }
  }
  // The previous map is moved from here whether or not the flatten below succeeds. limpiar empties
  // it and keeps its slots unless they exceed four times its old count.
  ComputedLayout map = previous ? std::move(*previous) : ComputedLayout{};  // its storage
  map.limpiar();
  // Set before flatten: insert drops ids whose tree differs from the map's, so without this the
  // map would stay empty.
  map.m_tree = m_tag;
  if (auto ok = flatten(m_engine, m_rounding, engine_root, m_tag, map); !ok) {
    return std::unexpected(ok.error());
  }
  return map;
}

}  // namespace tavok_layout
