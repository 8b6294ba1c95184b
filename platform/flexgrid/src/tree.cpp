// Tree: the slot map of nodes, structural edits with dirty marking, and the entry points of
// layout and rounding.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bounds.h"
#include "storage.h"

#include <platform/log/log.h>

namespace platform::flexgrid {
namespace {

using detail::kNoParent;
using detail::NodeData;
using detail::Storage;

// The accessors below return references and have no error channel, so a dead id there ends the
// program instead of yielding a value.
[[noreturn]] void fatal(const char* what) {
  log::fatal("platform_flexgrid", what);
}

// An id is live only if its slot exists, is alive and carries the same generation. Ids that
// outlived a remove fail here: after remove of slot 3 at generation 0, the slot holds generation
// 1, so 3v0 no longer matches even once the slot is reused.
bool live(const Storage& s, NodeId id) {
  return id.slot() < s.nodes.size() && s.nodes[id.slot()].alive &&
         s.nodes[id.slot()].generation == id.generation();
}

TreeError unknown(NodeId id) {
  return {TreeError::Kind::UnknownNode, "node " + std::to_string(id.slot()) + "v" +
                                            std::to_string(id.generation()) +
                                            " is not in the tree"};
}

// Bumping the epoch stops round_layout from skipping. The node and every ancestor up to the root
// lose their caches and become dirty, since a parent's cached sizes may depend on this child.
void mark_dirty_up(Storage& s, std::uint32_t slot) {
  ++s.epoch;
  while (slot != kNoParent) {
    s.caches[slot].clear();
    s.nodes[slot].dirty = true;
    slot = s.nodes[slot].parent;
  }
}

// Children must be live, parentless and not the node itself or one of its ancestors.
std::expected<void, TreeError> check_children(const Storage& s, std::uint32_t parent,
                                              std::span<const NodeId> children) {
  for (NodeId c : children) {
    if (!live(s, c))
      return std::unexpected(unknown(c));
    const NodeData& cd = s.nodes[c.slot()];
    // A child already under this same parent passes, so set_children can keep some existing
    // children in the new list.
    if (cd.parent != kNoParent && cd.parent != parent) {
      return std::unexpected(
          TreeError{TreeError::Kind::ChildHasParent,
                    "node " + std::to_string(c.slot()) + " already has a parent"});
    }
    // Walks from the parent up to the root, so a child that is the parent itself or one of its
    // ancestors is caught. With kNoParent, as new_node passes, the walk does nothing.
    for (std::uint32_t a = parent; a != kNoParent; a = s.nodes[a].parent) {
      if (a == c.slot()) {
        return std::unexpected(
            TreeError{TreeError::Kind::ChildIsAncestor,
                      "node " + std::to_string(c.slot()) + " would become its own descendant"});
      }
    }
  }
  // Pairwise comparison, quadratic in the list length; a duplicate is reported as ChildHasParent.
  for (std::size_t i = 0; i < children.size(); ++i) {
    for (std::size_t j = i + 1; j < children.size(); ++j) {
      if (children[i] == children[j]) {
        return std::unexpected(
            TreeError{TreeError::Kind::ChildHasParent,
                      "node " + std::to_string(children[i].slot()) + " is listed twice"});
      }
    }
  }
  return {};
}

// Freed slots are reused last-in first-out. Their generation was already bumped by remove or
// clear, so the new id differs from any id handed out for that slot before.
std::uint32_t allocate(Storage& s, Style&& style) {
  std::uint32_t slot;
  if (!s.free_slots.empty()) {
    slot = s.free_slots.back();
    s.free_slots.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(s.nodes.size());
    s.nodes.emplace_back();
  }
  ++s.epoch;
  NodeData& n = s.nodes[slot];
  n.style = detail::bounded_style(std::move(style));
  // Must follow the bounded style, so the box cached for percentage-free styles matches it.
  detail::style_changed(n);
  n.children.clear();
  n.parent = kNoParent;
  n.alive = true;
  n.dirty = true;
  // layouts and caches grow alongside nodes so that indexing them by any slot stays valid.
  if (s.layouts.size() < s.nodes.size())
    s.layouts.resize(s.nodes.size());
  if (s.caches.size() < s.nodes.size())
    s.caches.resize(s.nodes.size());
  s.caches[slot].clear();
  // The previous occupant's layouts and change flags are dropped, so the new node reports no stale
  // layout.
  s.layouts[slot] = {};
  ++s.live;
  return slot;
}

} // namespace

// The three tables are indexed by slot side by side, so all three reserve the same capacity.
Tree::Tree(std::size_t capacity) : m_storage(std::make_unique<Storage>()) {
  m_storage->nodes.reserve(capacity);
  m_storage->layouts.reserve(capacity);
  m_storage->caches.reserve(capacity);
}
Tree::~Tree() = default;
Tree::Tree(Tree&&) noexcept = default;
Tree& Tree::operator=(Tree&&) noexcept = default;

std::expected<NodeId, TreeError> Tree::new_leaf(Style style) {
  const std::uint32_t slot = allocate(*m_storage, std::move(style));
  return NodeId::make(slot, m_storage->nodes[slot].generation);
}

std::expected<NodeId, TreeError> Tree::new_node(Style style, std::span<const NodeId> children) {
  Storage& s = *m_storage;
  // Checked before allocating, so a rejected call takes no slot; with kNoParent, any child that
  // already has a parent is refused.
  if (auto ok = check_children(s, kNoParent, children); !ok)
    return std::unexpected(ok.error());
  const std::uint32_t slot = allocate(s, std::move(style));
  s.nodes[slot].children.assign(children.begin(), children.end());
  for (NodeId c : children)
    s.nodes[c.slot()].parent = slot;
  return NodeId::make(slot, s.nodes[slot].generation);
}

std::expected<bool, TreeError> Tree::set_style(NodeId node, const Style& style) {
  Storage& s = *m_storage;
  if (!live(s, node))
    return std::unexpected(unknown(node));
  NodeData& n = s.nodes[node.slot()];
  Style bounded = detail::bounded_style(style);
  // Compared after bounding, so a style that bounds to the current one counts as unchanged: the
  // result is false and nothing is marked dirty.
  if (n.style == bounded)
    return false;
  n.style = std::move(bounded);
  detail::style_changed(n);
  mark_dirty_up(s, node.slot());
  return true;
}

std::expected<void, TreeError> Tree::set_children(NodeId node, std::span<const NodeId> children) {
  Storage& s = *m_storage;
  if (!live(s, node))
    return std::unexpected(unknown(node));
  if (auto ok = check_children(s, node.slot(), children); !ok)
    return ok;
  NodeData& n = s.nodes[node.slot()];
  // Old children are orphaned before the new ones are attached, so a child in both lists ends with
  // this node as its parent.
  for (NodeId c : n.children)
    s.nodes[c.slot()].parent = kNoParent;
  n.children.assign(children.begin(), children.end());
  for (NodeId c : children)
    s.nodes[c.slot()].parent = node.slot();
  mark_dirty_up(s, node.slot());
  return {};
}

std::expected<void, TreeError> Tree::add_child(NodeId parent, NodeId child) {
  Storage& s = *m_storage;
  if (!live(s, parent))
    return std::unexpected(unknown(parent));
  const NodeId one[] = {child};
  if (auto ok = check_children(s, parent.slot(), one); !ok)
    return ok;
  // check_children lets a child of this same parent through; here that would list it twice, so it
  // is refused.
  if (s.nodes[child.slot()].parent == parent.slot()) {
    return std::unexpected(
        TreeError{TreeError::Kind::ChildHasParent,
                  "node " + std::to_string(child.slot()) + " is already a child of this node"});
  }
  s.nodes[parent.slot()].children.push_back(child);
  s.nodes[child.slot()].parent = parent.slot();
  mark_dirty_up(s, parent.slot());
  return {};
}

std::expected<void, TreeError> Tree::remove(NodeId node) {
  Storage& s = *m_storage;
  if (!live(s, node))
    return std::unexpected(unknown(node));
  ++s.epoch;
  NodeData& n = s.nodes[node.slot()];
  if (n.parent != kNoParent) {
    auto& siblings = s.nodes[n.parent].children;
    // Relies on the node being in its parent's children list, which every edit above keeps in step
    // with the parent link.
    siblings.erase(std::find(siblings.begin(), siblings.end(), node));
    mark_dirty_up(s, n.parent);
  }
  // Children stay alive as parentless roots; only this node is freed.
  for (NodeId c : n.children)
    s.nodes[c.slot()].parent = kNoParent;
  n.children.clear();
  n.alive = false;
  n.parent = kNoParent;
  // Invalidates every id of this node; the slot's cache is cleared when allocate reuses it.
  ++n.generation;
  s.free_slots.push_back(node.slot());
  --s.live;
  return {};
}

std::expected<void, TreeError> Tree::mark_dirty(NodeId node) {
  if (!live(*m_storage, node))
    return std::unexpected(unknown(node));
  mark_dirty_up(*m_storage, node.slot());
  return {};
}

void Tree::clear() {
  Storage& s = *m_storage;
  ++s.epoch;
  s.free_slots.clear();
  // Slots are re-used from the front so that a tree rebuilt after a clear keeps its order.
  for (std::size_t i = s.nodes.size(); i-- > 0;) {
    NodeData& n = s.nodes[i];
    // Dead slots were already bumped by remove, so only live ones are bumped here.
    if (n.alive)
      ++n.generation;
    n.alive = false;
    n.children.clear();
    n.parent = kNoParent;
    s.caches[i].clear();
    s.free_slots.push_back(static_cast<std::uint32_t>(i));
  }
  s.live = 0;
}

bool Tree::contains(NodeId node) const {
  return live(*m_storage, node);
}
std::size_t Tree::size() const {
  return m_storage->live;
}
std::size_t Tree::capacity() const {
  return m_storage->nodes.capacity();
}

bool Tree::is_dirty(NodeId node) const {
  if (!live(*m_storage, node))
    fatal("is_dirty of a node that is not in the tree");
  return m_storage->nodes[node.slot()].dirty;
}

const Style& Tree::style(NodeId node) const {
  if (!live(*m_storage, node))
    fatal("style of a node that is not in the tree");
  return m_storage->nodes[node.slot()].style;
}
std::span<const NodeId> Tree::children(NodeId node) const {
  if (!live(*m_storage, node))
    fatal("children of a node that is not in the tree");
  return m_storage->nodes[node.slot()].children;
}
const Layout& Tree::layout(NodeId node) const {
  if (!live(*m_storage, node))
    fatal("layout of a node that is not in the tree");
  // The rounded layout, current only after round_layout; unrounded_layout gives the computed
  // values.
  return m_storage->layouts[node.slot()].rounded;
}
const Layout& Tree::unrounded_layout(NodeId node) const {
  if (!live(*m_storage, node))
    fatal("layout of a node that is not in the tree");
  return m_storage->layouts[node.slot()].unrounded;
}

const LayoutStats& Tree::stats() const {
  return m_storage->stats;
}
void Tree::reset_stats() {
  m_storage->stats = {};
}

} // namespace platform::flexgrid
