/*
 * Runs a tick's field sweep. The sweep is chosen from four instantiations by whether regrowth and
 * saturation are on. Materia, psique and poder are diffused in place, with the pointwise step
 * applied inside each write; oro and degradacion are only bounded. Materia gets regrowth and
 * saturation, while psique and poder get saturation alone. The rate and keep factors are derived
 * once from the season and shared by the three diffused layers.
 */
#include "field_steps.h"

#include <cstdint>

#include "diffuse_kernel.h"

namespace velmorin_physics::detail {

namespace {

// Saturation of a layer that is not diffused. Most values are already below the bound, so
// only groups that hold a value above it are written back: the layer is read, not rewritten.
void bound_layer(std::vector<float>& layer, float bound) {
  using u64x2 = std::uint64_t __attribute__((vector_size(16)));
  // Eight floats per pass, as two groups of four. The two comparison masks are OR-ed and read as
  // two 64-bit words, so one test says whether any lane exceeds the bound. A NaN lane compares
  // false and never causes a write.
  float* p = layer.data();
  const std::size_t n = layer.size();
  const f32x4 b = splat4(bound);
  std::size_t i = 0;
  // For n = 10 this loop takes indices 0 to 7, and the tail loop takes 8 and 9.
  for (; i + 2 * kLanes <= n; i += 2 * kLanes) {
    const f32x4 lo = load4(p + i);
    const f32x4 hi = load4(p + i + kLanes);
    const u64x2 above = reinterpret_cast<u64x2>((lo > b) | (hi > b));
    if ((above[0] | above[1]) != 0) {
      store4(p + i, cap4(lo, b));
      store4(p + i + kLanes, cap4(hi, b));
    }
  }
  // Scalar tail with the same rule as cap4, so NaN stays.
  for (; i < n; ++i)
    p[i] = p[i] > bound ? bound : p[i];
}

template <bool kRegrow, bool kSaturate>
void sweep(velmorin_core::Grid& grid, const velmorin_core::SimParams& params, float rate,
           float keep) {
  // Only materia regrows. The steps are picked at compile time, so the fields a disabled step
  // leaves at zero are never read.
  const RegrowSaturate<kRegrow, kSaturate> materia{.capacity = params.carrying_capacity,
                                                   .rate = params.regrowth_rate,
                                                   .bound = params.field_saturation};
  const RegrowSaturate<false, kSaturate> others{.bound = params.field_saturation};
  const std::size_t w = grid.width;
  const std::size_t h = grid.height;
  diffuse_layer_then(grid.materia, w, h, rate, keep, materia);
  diffuse_layer_then(grid.psique, w, h, rate, keep, others);
  diffuse_layer_then(grid.poder, w, h, rate, keep, others);
  if constexpr (kSaturate) {
    // Oro and degradacion are not diffused, only bounded.
    bound_layer(grid.oro, params.field_saturation);
    bound_layer(grid.degradacion, params.field_saturation);
  }
}

} // namespace

void diffuse_regrow_saturate(velmorin_core::Grid& grid, const velmorin_core::SimParams& params,
                             float season) {
  // Keep scales every new value. For example, season 1 with entropy_rate 0.01 gives keep 0.99, and
  // rate equals diffusion_rate.
  const float rate = params.diffusion_rate * season;
  const float keep = 1.0f - season * params.entropy_rate;
  // A step is on only when its parameter is strictly positive. Zero, negative or NaN turns it off,
  // and with saturation off, oro and degradacion are not touched.
  const bool regrow = params.regrowth_rate > 0.0f;
  const bool saturate = params.field_saturation > 0.0f;
  if (regrow && saturate)
    sweep<true, true>(grid, params, rate, keep);
  else if (regrow)
    sweep<true, false>(grid, params, rate, keep);
  else if (saturate)
    sweep<false, true>(grid, params, rate, keep);
  else
    sweep<false, false>(grid, params, rate, keep);
}

} // namespace velmorin_physics::detail
