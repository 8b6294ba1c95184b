#pragma once

// Single-precision sine and cosine computed in software and correctly rounded (the exact
// value rounded to the nearest float, ties to even), so that every build and processor
// produces the same bits. Worlds depend on these bits.

namespace velmorin_core {

float sin_f32(float x);
float cos_f32(float x);

} // namespace velmorin_core
