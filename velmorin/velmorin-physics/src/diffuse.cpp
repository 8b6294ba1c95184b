#include "velmorin_physics/diffuse.h"

#include "diffuse_kernel.h"

namespace velmorin_physics {

namespace detail {

std::vector<float>& diffuse_scratch() {
  // Grows once per thread to the widest row seen and is then reused.
  thread_local std::vector<float> scratch;
  return scratch;
}

} // namespace detail

namespace diffuse {

void diffuse_layer(std::span<float> layer, std::size_t width, std::size_t height, float rate,
                   float keep) {
  detail::diffuse_layer_then(layer, width, height, rate, keep, detail::Keep{});
}

void diffuse_with(velmorin_core::Grid& grid, float rate, float entropy) {
  const float keep = 1.0f - entropy;
  diffuse_layer(grid.materia, grid.width, grid.height, rate, keep);
  diffuse_layer(grid.psique, grid.width, grid.height, rate, keep);
  diffuse_layer(grid.poder, grid.width, grid.height, rate, keep);
}

void diffuse(velmorin_core::Grid& grid, const velmorin_core::SimParams& params) {
  const float keep = 1.0f - params.entropy_rate;
  const float rate = params.diffusion_rate;
  diffuse_layer(grid.materia, grid.width, grid.height, rate, keep);
  diffuse_layer(grid.psique, grid.width, grid.height, rate, keep);
  diffuse_layer(grid.poder, grid.width, grid.height, rate, keep);
  if (params.regrowth_rate > 0.0f) {
    regrow(grid.materia, params.carrying_capacity, params.regrowth_rate);
  }
}

void regrow(std::span<float> materia, float capacity, float rate) {
  const detail::RegrowSaturate<true, false> post{.capacity = capacity, .rate = rate};
  float* p = materia.data();
  const std::size_t n = materia.size();
  std::size_t i = 0;
  for (; i + detail::kLanes <= n; i += detail::kLanes) {
    detail::store4(p + i, post(detail::load4(p + i)));
  }
  for (; i < n; ++i) p[i] = post(p[i]);
}

void saturate_fields(velmorin_core::Grid& grid, float bound) {
  if (!(bound > 0.0f)) return;
  const detail::RegrowSaturate<false, true> post{.bound = bound};
  for (std::size_t l = 0; l < 5; ++l) {
    float* p = grid.layer(l).data();
    const std::size_t n = grid.layer(l).size();
    std::size_t i = 0;
    for (; i + detail::kLanes <= n; i += detail::kLanes) {
      detail::store4(p + i, post(detail::load4(p + i)));
    }
    for (; i < n; ++i) p[i] = post(p[i]);
  }
}

} // namespace diffuse

} // namespace velmorin_physics
