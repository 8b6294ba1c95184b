/*
 * Converts float and double values to integers without undefined behaviour. NaN becomes 0, values
 * beyond either end of the target range clamp to that end's limit, and every other value truncates
 * toward zero through an ordinary cast. The two templates serve both precisions, and the unsigned
 * forms also send zero and negatives to 0.
 */
#include "velmorin_core/saturate.h"

#include <cmath>
#include <limits>

namespace velmorin_core {

namespace {

// 2^63 and 2^64 are exact in both float and double, so the range tests are exact.
constexpr double kTwo63 = 9223372036854775808.0;
constexpr double kTwo64 = 18446744073709551616.0;
constexpr double kTwo32 = 4294967296.0;

template <typename F> std::int64_t to_i64(F value) {
  if (std::isnan(value)) return 0;
  // The test is >= because 2^63 itself overflows int64. The lower bound uses a strict < because
  // -2^63 is representable and casts exactly.
  if (value >= static_cast<F>(kTwo63)) return std::numeric_limits<std::int64_t>::max();
  if (value < static_cast<F>(-kTwo63)) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

template <typename F> std::size_t to_usize(F value) {
  static_assert(sizeof(std::size_t) == 8);
  if (std::isnan(value) || value <= F(0)) return 0;
  if (value >= static_cast<F>(kTwo64)) return std::numeric_limits<std::size_t>::max();
  return static_cast<std::size_t>(value);
}

} // namespace

std::int64_t saturating_i64(float value) { return to_i64(value); }
std::int64_t saturating_i64(double value) { return to_i64(value); }
std::size_t saturating_usize(float value) { return to_usize(value); }
std::size_t saturating_usize(double value) { return to_usize(value); }

std::uint32_t saturating_u32(float value) {
  if (std::isnan(value) || value <= 0.0f) return 0;
  if (value >= static_cast<float>(kTwo32)) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(value);
}

} // namespace velmorin_core
