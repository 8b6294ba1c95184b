/*
 * An open-addressing hash map from node ids to rectangles, probed linearly from a seeded hash. An
 * empty slot ends every probe, and the load stays at most 7/8, so a free slot always exists.
 * Insert and get ignore any id whose tree differs from the map's.
 */
#include "tavok_layout/computed_layout.h"

#include <bit>
#include <chrono>

#include "platform/random/splitmix64.h"

namespace tavok_layout {
namespace {

using platform::random::SplitMix64;

// Slots for n entries at a load of at most 7/8.
std::size_t slots_for(std::size_t n) {
  if (n == 0) return 0;
  // Example: n = 100 gives 806 / 7 = 115, which is raised to 128 slots and a capacity of 112. A
  // small n still gets 8 slots.
  return std::bit_ceil(std::max<std::size_t>(8, (n * 8 + 6) / 7));
}

}  // namespace

// The seed mixes the clock with the map's address, so slot positions differ from one map to
// another.
ComputedLayout::ComputedLayout()
    : m_seed(SplitMix64::mix(
          static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
          reinterpret_cast<std::uintptr_t>(this))) {}

std::size_t ComputedLayout::capacity() const { return m_slots.size() / 8 * 7; }

std::size_t ComputedLayout::index_of(std::uint64_t key) const {
  const std::size_t mask = m_slots.size() - 1;
  std::size_t i = SplitMix64::mix(key ^ m_seed) & mask;
  while (m_slots[i].used && m_slots[i].key != key) i = (i + 1) & mask;
  return i;
}

std::optional<Rect> ComputedLayout::get(NodeId node) const {
  if (m_slots.empty() || node.tree != m_tree) return std::nullopt;
  const Slot& s = m_slots[index_of(node.value)];
  if (!s.used) return std::nullopt;
  return s.rect;
}

void ComputedLayout::rehash(std::size_t slots) {
  std::vector<Slot> old = std::move(m_slots);
  m_slots.assign(slots, Slot{});
  m_slots.shrink_to_fit();
  for (const Slot& s : old) {
    if (s.used) m_slots[index_of(s.key)] = s;
  }
}

void ComputedLayout::insert(NodeId node, Rect rect) {
  if (node.tree != m_tree) return;
  // The map grows by doubling. With 7 entries in 8 slots, the 8th insert rehashes to slots_for(14)
  // = 16 slots.
  if (m_count + 1 > capacity()) rehash(slots_for(std::max<std::size_t>(m_count + 1, m_count * 2)));
  Slot& s = m_slots[index_of(node.value)];
  if (!s.used) ++m_count;
  s = {node.value, rect, true};
}

void ComputedLayout::reserve(std::size_t n) {
  if (n > capacity()) rehash(slots_for(n));
}

void ComputedLayout::limpiar() {
  const std::size_t n = std::max<std::size_t>(m_count, 1);
  // Storage more than four times the need is reallocated for twice the count. For example, 3
  // entries in 128 slots drop to 8 slots.
  if (capacity() > 4 * n) {
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_slots.assign(slots_for(2 * n), Slot{});
  } else {
    std::fill(m_slots.begin(), m_slots.end(), Slot{});
  }
  m_count = 0;
}

}  // namespace tavok_layout
