#pragma once
// 64-bit FNV-1a over bytes: a quick, stable fingerprint of plain values (not for security).
// Values go in by their object representation, so only types without padding belong here.

#include <cstddef>
#include <cstdint>
#include <ranges>
#include <type_traits>

namespace velmorin_core {

class Fnv1a {
public:
  void bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      m_hash ^= p[i];
      m_hash *= 0x100000001b3ull;
    }
  }

  template <typename T>
  requires std::is_trivially_copyable_v<T>
  void add(const T& value) { bytes(&value, sizeof value); }

  // The element count (64 bits), then the elements: two lists that split the same bytes
  // differently fingerprint apart.
  template <std::ranges::contiguous_range R>
  requires std::is_trivially_copyable_v<std::ranges::range_value_t<R>>
  void list(const R& values) {
    add(static_cast<std::uint64_t>(std::ranges::size(values)));
    bytes(std::ranges::data(values),
          std::ranges::size(values) * sizeof(*std::ranges::data(values)));
  }

  [[nodiscard]] std::uint64_t value() const { return m_hash; }

private:
  std::uint64_t m_hash = 0xcbf29ce484222325ull;
};

} // namespace velmorin_core
