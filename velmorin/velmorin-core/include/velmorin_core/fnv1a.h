#pragma once
// 64-bit FNV-1a: a quick, stable fingerprint of plain values (not for security). Two folds
// share the basis and the prime: one byte at a time (`bytes`, `list`), which follows a value's
// object representation, and one whole value at a time (`add`, `packed`), which folds each
// value widened to 64 bits in a single step. The two give different hashes for the same input;
// whoever pins a hash pins the fold with it.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <ranges>
#include <span>
#include <type_traits>

namespace velmorin_core {

class Fnv1a {
public:
  static constexpr std::uint64_t kOffsetBasis = 0xcbf29ce484222325ull;
  static constexpr std::uint64_t kPrime = 0x100000001b3ull;

  // Byte fold. Values go in by their object representation, so only types without padding
  // belong here.
  void bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
      fold(p[i]);
  }

  // Byte fold of the element count (8 bytes), then of the elements: two lists that split the
  // same bytes differently fingerprint apart.
  template <std::ranges::contiguous_range R>
  requires std::is_trivially_copyable_v<std::ranges::range_value_t<R>>
  void list(const R& values) {
    const auto count = static_cast<std::uint64_t>(std::ranges::size(values));
    bytes(&count, sizeof count);
    bytes(std::ranges::data(values),
          std::ranges::size(values) * sizeof(*std::ranges::data(values)));
  }

  // Whole-value fold: unsigned integers and bools zero-extended, a float as its 32-bit pattern.
  template <typename T>
  requires(std::is_unsigned_v<T> || std::is_same_v<T, float>)
  void add(T value) {
    if constexpr (std::is_same_v<T, float>)
      fold(std::bit_cast<std::uint32_t>(value));
    else
      fold(static_cast<std::uint64_t>(value));
  }

  // Whole-value fold of the byte count, then of the bytes eight at a time, each chunk read as
  // a little-endian u64 (byte j at bits 8j to 8j + 7); a last short chunk is zero-extended.
  void packed(std::span<const std::uint8_t> data) {
    add(static_cast<std::uint64_t>(data.size()));
    for (std::size_t i = 0; i < data.size(); i += 8) {
      std::uint64_t chunk = 0;
      for (std::size_t j = 0; j < 8 && i + j < data.size(); ++j)
        chunk |= static_cast<std::uint64_t>(data[i + j]) << (8 * j);
      fold(chunk);
    }
  }

  [[nodiscard]] std::uint64_t value() const { return m_hash; }

private:
  void fold(std::uint64_t v) { m_hash = (m_hash ^ v) * kPrime; }

  std::uint64_t m_hash = kOffsetBasis;
};

} // namespace velmorin_core
