#pragma once

// Four single-precision lanes (SSE, the x86-64 baseline) through GCC's vector extensions. Each lane
// is computed with the same IEEE operation as the scalar code, so vectorised loops give the scalar
// bits.

#include <cstddef>
#include <cstring>

namespace velmorin_physics::detail {

using f32x4 = float __attribute__((vector_size(16)));
inline constexpr std::size_t kLanes = 4;

inline f32x4 load4(const float* p) {
  f32x4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void store4(float* p, f32x4 v) {
  std::memcpy(p, &v, sizeof v);
}

inline f32x4 splat4(float v) {
  return f32x4{v, v, v, v};
}

// Lane-wise `a > b ? b : a` (NaN in a stays).
inline f32x4 cap4(f32x4 a, f32x4 b) {
  return a > b ? b : a;
}

} // namespace velmorin_physics::detail
