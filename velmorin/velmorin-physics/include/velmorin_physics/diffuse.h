#pragma once

#include <cstddef>
#include <span>

#include "velmorin_core/grid.h"
#include "velmorin_core/params.h"

// Field diffusion and saturation. The kernel reads the old values from a scratch copy that
// belongs to the calling thread, so worlds diffuse concurrently on different threads and a
// thread stops allocating once its scratch has grown.
namespace velmorin_physics::diffuse {

// One layer: every value moves towards the mean of its in-grid neighbours (left, right, up,
// down) by `rate` and is then multiplied by `keep`; a simultaneous update.
void diffuse_layer(std::span<float> layer, std::size_t width, std::size_t height, float rate,
                   float keep);

// The kernel on materia, psique and poder with keep = 1 - entropy.
void diffuse_with(velmorin_core::Grid& grid, float rate, float entropy);

// The kernel with the parameters' unscaled rates, then regrowth of materia.
void diffuse(velmorin_core::Grid& grid, const velmorin_core::SimParams& params);

// Regrowth: every value v becomes v + max(capacity - v, 0) * rate (never lowered).
void regrow(std::span<float> materia, float capacity, float rate);

// Lowers every value of all five layers above `bound` to it; a bound <= 0 is off.
void saturate_fields(velmorin_core::Grid& grid, float bound);

} // namespace velmorin_physics::diffuse
