#pragma once
// ComputedLayout: the absolute rectangle of every laid-out node, keyed by node id. An open
// addressing table with a per-map seed; its storage is kept from frame to frame and bounded
// by limpiar.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/flexgrid/tree.h"

namespace tavok_layout {

using NodeId = platform::flexgrid::NodeId;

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

  [[nodiscard]] std::optional<Rect> get(NodeId node) const;
  // Stores the rectangle, replacing an earlier entry of the node.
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

private:
  struct Slot {
    std::uint64_t key;
    Rect rect;
  };
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};

  [[nodiscard]] std::size_t index_of(std::uint64_t key) const;
  void rehash(std::size_t slots);

  std::vector<Slot> m_slots;  // power-of-two length, or empty
  std::size_t m_count = 0;
  std::uint64_t m_seed;
};

}  // namespace tavok_layout
