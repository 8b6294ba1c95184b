#include "field_steps.h"

#include "diffuse_kernel.h"

namespace velmorin_physics::detail {

namespace {

template <typename Post> void bound_layer(std::vector<float>& layer, const Post& post) {
  float* p = layer.data();
  const std::size_t n = layer.size();
  std::size_t i = 0;
  for (; i + kLanes <= n; i += kLanes)
    store4(p + i, post(load4(p + i)));
  for (; i < n; ++i)
    p[i] = post(p[i]);
}

template <bool kRegrow, bool kSaturate>
void sweep(velmorin_core::Grid& grid, const velmorin_core::SimParams& params, float rate,
           float keep) {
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
    bound_layer(grid.oro, others);
    bound_layer(grid.degradacion, others);
  }
}

} // namespace

void diffuse_regrow_saturate(velmorin_core::Grid& grid, const velmorin_core::SimParams& params,
                             float season) {
  const float rate = params.diffusion_rate * season;
  const float keep = 1.0f - season * params.entropy_rate;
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
