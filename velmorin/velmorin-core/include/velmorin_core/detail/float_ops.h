#pragma once

// Float helpers with the NaN behaviour the simulation's formulas are written for:
// `max`/`min` return the other operand when one is NaN (IEEE maxNum/minNum), while `clamp`
// lets a NaN through unchanged.

namespace velmorin_core::detail {

// Written out rather than calling the C library so that they inline and vectorise (a
// lane-wise `a > b ? a : b` is one instruction). Of two zeros of different sign the second
// operand is returned.
inline float fmax(float a, float b) {
  if (b != b)
    return a;
  return a > b ? a : b;
}
inline float fmin(float a, float b) {
  if (b != b)
    return a;
  return a < b ? a : b;
}

inline float clamp(float v, float lo, float hi) {
  if (v < lo)
    return lo;
  if (v > hi)
    return hi;
  return v;
}

inline constexpr float kLowest = -3.4028235e38f;

} // namespace velmorin_core::detail
