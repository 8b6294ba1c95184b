#pragma once

// Float-to-integer conversions that are defined for every input. A plain cast of NaN or of
// a value outside the target range is undefined behaviour; these saturate instead.

#include <cstddef>
#include <cstdint>
#include <limits>

namespace velmorin_core {

namespace detail {
// 2^32, 2^63 and 2^64 are exact in float and double, so the range tests are exact.
inline constexpr double kTwo32 = 4294967296.0;
inline constexpr double kTwo63 = 9223372036854775808.0;
inline constexpr double kTwo64 = 18446744073709551616.0;

template <typename F> std::int64_t to_i64(F value) {
  if (value != value)
    return 0;
  if (value >= static_cast<F>(kTwo63))
    return std::numeric_limits<std::int64_t>::max();
  if (value < static_cast<F>(-kTwo63))
    return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

template <typename F> std::uint64_t to_u64(F value, double limit, std::uint64_t max) {
  if (value != value || value <= F(0))
    return 0;
  if (value >= static_cast<F>(limit))
    return max;
  return static_cast<std::uint64_t>(value);
}
} // namespace detail

// NaN gives 0; values beyond the range give the nearest bound; others truncate towards 0.
inline std::int64_t saturating_i64(float value) {
  return detail::to_i64(value);
}
inline std::int64_t saturating_i64(double value) {
  return detail::to_i64(value);
}

// NaN and negatives give 0; values above the largest size_t give it; others truncate.
inline std::size_t saturating_usize(float value) {
  static_assert(sizeof(std::size_t) == 8);
  return detail::to_u64(value, detail::kTwo64, std::numeric_limits<std::size_t>::max());
}
inline std::size_t saturating_usize(double value) {
  return detail::to_u64(value, detail::kTwo64, std::numeric_limits<std::size_t>::max());
}

// NaN and negatives give 0; values above the largest u32 give it; others truncate.
inline std::uint32_t saturating_u32(float value) {
  return static_cast<std::uint32_t>(
      detail::to_u64(value, detail::kTwo32, std::numeric_limits<std::uint32_t>::max()));
}

} // namespace velmorin_core
