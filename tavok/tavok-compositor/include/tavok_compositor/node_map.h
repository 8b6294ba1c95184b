#pragma once
// NodeMap<V>: a hash map from layout node id to V for the maps a mount rebuilds every frame.
// Open addressing with a per-map seed; clear() keeps the slots, so a steady frame fills the
// map again without allocating for it.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/vector/hash.h"
#include "tavok_layout/computed_layout.h"

namespace tavok_compositor {

template <class V>
class NodeMap {
public:
  using NodeId = tavok_layout::NodeId;

  NodeMap() : m_seed(platform::vector::fresh_seed()) {}

  [[nodiscard]] const V* find(NodeId id) const {
    if (m_slots.empty()) return nullptr;
    const Slot& s = m_slots[index_of(id)];
    return s.used ? &s.value : nullptr;
  }
  [[nodiscard]] V* find(NodeId id) {
    return const_cast<V*>(std::as_const(*this).find(id));
  }
  [[nodiscard]] bool contains(NodeId id) const { return find(id) != nullptr; }
  // The entry of a node known to have one.
  [[nodiscard]] const V& at(NodeId id) const { return *find(id); }

  // Stores the value, replacing (and releasing) an earlier one of the node.
  V& insert_or_assign(NodeId id, V value) {
    if (2 * (m_count + 1) > m_slots.size()) grow();
    Slot& s = m_slots[index_of(id)];
    if (!s.used) {
      s.used = true;
      s.key = id;
      ++m_count;
    }
    s.value = std::move(value);
    return s.value;
  }

  // Removes every entry, keeping the slots.
  void clear() {
    if (m_count == 0) return;
    for (Slot& s : m_slots) {
      if (s.used) {
        s.used = false;
        s.value = V{};
      }
    }
    m_count = 0;
  }
  [[nodiscard]] std::size_t size() const { return m_count; }
  [[nodiscard]] bool empty() const { return m_count == 0; }

  template <class F>
  void for_each(F&& f) const {
    for (const Slot& s : m_slots) {
      if (s.used) f(s.key, s.value);
    }
  }

private:
  struct Slot {
    NodeId key;
    bool used = false;
    V value{};
  };

  [[nodiscard]] std::size_t index_of(NodeId id) const {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = platform::vector::Hasher::mix(id.value ^ m_seed) & mask;
    while (m_slots[i].used && !(m_slots[i].key == id)) i = (i + 1) & mask;
    return i;
  }
  void grow() {
    std::vector<Slot> old = std::move(m_slots);
    m_slots = std::vector<Slot>(std::max<std::size_t>(16, 2 * old.size()));
    for (Slot& s : old) {
      if (s.used) {
        Slot& d = m_slots[index_of(s.key)];
        d.used = true;
        d.key = s.key;
        d.value = std::move(s.value);
      }
    }
  }

  std::vector<Slot> m_slots;  // power-of-two length, at most half full
  std::size_t m_count = 0;
  std::uint64_t m_seed;
};

}  // namespace tavok_compositor
