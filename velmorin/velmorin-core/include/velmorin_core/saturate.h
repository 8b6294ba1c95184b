#pragma once

// Float-to-integer conversions that are defined for every input. A plain cast of NaN or of
// a value outside the target range is undefined behaviour; these saturate instead.

#include <cstddef>
#include <cstdint>

namespace velmorin_core {

// NaN gives 0; values beyond the range give the nearest bound; others truncate towards 0.
std::int64_t saturating_i64(float value);
std::int64_t saturating_i64(double value);

// NaN and negatives give 0; values above the largest size_t give it; others truncate.
std::size_t saturating_usize(float value);
std::size_t saturating_usize(double value);

// NaN and negatives give 0; values above the largest u32 give it; others truncate.
std::uint32_t saturating_u32(float value);

} // namespace velmorin_core
