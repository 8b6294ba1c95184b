#pragma once

#include <cstddef>
#include <vector>

#include <platform/log/log.h>

namespace velmorin_sim {

// A bounded queue, oldest first, whose slots are kept and reused: once full, a push
// overwrites the oldest entry by assignment, so entries of a steady size reuse their
// storage instead of allocating. Clearing keeps the slots for the same reason.
template <class T> class Ring {
public:
  explicit Ring(std::size_t capacity) : m_slots(capacity) {
    if (capacity == 0)
      platform::log::fatal("velmorin_sim", "Ring: a capacity of 0 is not supported");
  }

  [[nodiscard]] std::size_t size() const { return m_len; }
  [[nodiscard]] std::size_t capacity() const { return m_slots.size(); }
  [[nodiscard]] bool empty() const { return m_len == 0; }

  // Position 0 is the oldest entry.
  [[nodiscard]] const T& operator[](std::size_t i) const { return m_slots[slot(i)]; }
  [[nodiscard]] T& operator[](std::size_t i) { return m_slots[slot(i)]; }
  [[nodiscard]] const T& front() const { return (*this)[0]; }
  [[nodiscard]] const T& back() const { return (*this)[m_len - 1]; }

  // The slot that the next entry goes into, dropping the oldest entry when the ring is
  // full. The caller fills it (by assignment, to reuse its storage).
  T& push_slot() {
    if (m_len == m_slots.size()) {
      m_head = (m_head + 1) % m_slots.size();
      --m_len;
    }
    T& s = m_slots[slot(m_len)];
    ++m_len;
    return s;
  }

  // Drops the oldest entry; the ring must not be empty.
  void drop_front() {
    if (m_len == 0)
      platform::log::fatal("velmorin_sim", "Ring: dropping from an empty ring");
    m_head = (m_head + 1) % m_slots.size();
    --m_len;
  }

  void clear() {
    m_head = 0;
    m_len = 0;
  }

private:
  [[nodiscard]] std::size_t slot(std::size_t i) const { return (m_head + i) % m_slots.size(); }

  std::vector<T> m_slots;
  std::size_t m_head = 0; // slot of the oldest entry
  std::size_t m_len = 0;
};

} // namespace velmorin_sim
