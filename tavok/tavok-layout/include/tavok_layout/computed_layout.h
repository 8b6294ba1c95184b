#pragma once
// ComputedLayout: the absolute rectangle of every laid-out node, keyed by node id. An open
// addressing table with a per-map seed; its storage is kept from frame to frame and bounded
// by limpiar.
//
// Node ids carry the identity of the tree that made them, and a map knows the tree it was
// laid out from: an id of another tree is absent from it even when its slot and generation
// match an entry.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/flexgrid/tree.h"

namespace tavok_layout {

// A layout node: the engine's id (slot and generation) and the identity of its tree.
struct NodeId {
  std::uint64_t value = ~std::uint64_t{0};  // the engine's id
  std::uint32_t tree = 0;                   // the LayoutTree that made it; 0 for none

  static constexpr NodeId make(std::uint32_t slot, std::uint32_t generation,
                               std::uint32_t tree = 0) {
    return {platform::flexgrid::NodeId::make(slot, generation).value, tree};
  }
  [[nodiscard]] constexpr std::uint32_t slot() const { return static_cast<std::uint32_t>(value); }
  [[nodiscard]] constexpr std::uint32_t generation() const {
    return static_cast<std::uint32_t>(value >> 32);
  }
  [[nodiscard]] constexpr platform::flexgrid::NodeId engine_id() const { return {value}; }
  bool operator==(const NodeId&) const = default;
};

// A node's rectangle in absolute coordinates: origin at the root's top-left, logical pixels.
struct Rect {
  float x = 0;
  float y = 0;
  float w = 0;
  float h = 0;
  bool operator==(const Rect&) const = default;
};

class ComputedLayout {
public:
  ComputedLayout();

  // The node's rectangle; absent for an id that was not laid out here or is of another tree.
  [[nodiscard]] std::optional<Rect> get(NodeId node) const;
  // Stores the rectangle, replacing an earlier entry of the node. An id of another tree is
  // not stored. Every 64-bit value is a valid key (synthetic ids included).
  void insert(NodeId node, Rect rect);
  // Removes every entry. When the table could hold more than four times its entries, its
  // storage is first cut to hold twice as many (at least one).
  void limpiar();
  // Makes room for n entries without growing.
  void reserve(std::size_t n);

  [[nodiscard]] std::size_t size() const { return m_count; }
  [[nodiscard]] bool empty() const { return m_count == 0; }
  // Entries the table can hold without growing.
  [[nodiscard]] std::size_t capacity() const;
  // The tree whose ids this map holds (0 for a map not laid out from a tree).
  [[nodiscard]] std::uint32_t tree() const { return m_tree; }

private:
  friend class LayoutTree;
  struct Slot {
    std::uint64_t key = 0;
    Rect rect;
    bool used = false;
  };

  [[nodiscard]] std::size_t index_of(std::uint64_t key) const;
  void rehash(std::size_t slots);

  std::vector<Slot> m_slots;  // power-of-two length, or empty
  std::size_t m_count = 0;
  std::uint64_t m_seed;
  std::uint32_t m_tree = 0;
};

}  // namespace tavok_layout
