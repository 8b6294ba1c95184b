/*
 * Implements the interior row step of the diffusion kernel and the layer-wide regrowth and
 * saturation passes. `relax_interior` is compiled for AVX2 and for the default target, and picks
 * one of four inlined `interior` variants by the post step's regrow and saturate flags.
 * `diffuse_layer` passes the layer to `diffuse_layer_then` with `detail::Keep{}`. `diffuse` and
 * `diffuse_with` run the kernel on materia, psique and poder only. `regrow` and `saturate_fields`
 * apply a RegrowSaturate step `kLanes` values at a time, with a scalar tail.
 */
#include "velmorin_physics/diffuse.h"

#include <cstring>

#include "diffuse_kernel.h"

namespace velmorin_physics {

namespace detail {

// Returns this thread's scratch by reference, so the caller sees whatever size earlier calls left
// it at.
std::vector<float>& diffuse_scratch() {
  // Grows once per thread to the widest row seen and is then reused.
  thread_local std::vector<float> scratch;
  return scratch;
}

namespace {

// Writes only columns 1 to w - 2 of `dst`; `up` and `down` are the rows above and below `row`.
template <bool kRegrow, bool kSaturate>
[[gnu::always_inline]] inline void interior(const float* up, const float* row, const float* down,
                                            float* dst, std::size_t w, float rate, float keep,
                                            const PostStep& post) {
  // Eight lanes: one AVX register in the AVX2 clone, two SSE registers in the other.
  using f32x8 = float __attribute__((vector_size(32)));
  constexpr std::size_t kWide = 8;
  // Broadcasts as v - 0, which keeps every value; 0 + v would turn a -0 rate into +0.
  const f32x8 zero = {};
  const f32x8 quarter = 0.25f - zero;
  const f32x8 r = rate - zero;
  const f32x8 k = keep - zero;
  const f32x8 capacity = post.capacity - zero;
  const f32x8 regrowth = post.rate - zero;
  const f32x8 bound = post.bound - zero;
  const RegrowSaturate<kRegrow, kSaturate> scalar_post{post.capacity, post.rate, post.bound};
  // The sum starts from 0 as on the border; dividing by 4 is exactly a product with 0.25.
  std::size_t x = 1;
  // The test `x + 8 < w` keeps the right-hand load, which reads up to row[x + 8], inside the row.
  // With w = 240 the vector steps end at x = 225, and the scalar loop handles columns 233 to 238.
  for (; x + kWide < w; x += kWide) {
    f32x8 old, left, right, above, below;
    std::memcpy(&old, row + x, sizeof old);
    std::memcpy(&left, row + x - 1, sizeof left);
    std::memcpy(&right, row + x + 1, sizeof right);
    std::memcpy(&above, up + x, sizeof above);
    std::memcpy(&below, down + x, sizeof below);
    // Same addition order as the scalar tail, starting from zero.
    const f32x8 sum = (((zero + left) + right) + above) + below;
    // Example: old 10, neighbour sum 0, rate 0.02, keep 0.996 gives 10 + 0.02 * (0 - 10) = 9.8,
    // then 9.8 * 0.996 = 9.7608.
    f32x8 out = k * (old + r * (sum * quarter - old));
    if constexpr (kRegrow) {
      const f32x8 gap = capacity - out;
      // Only a positive gap to capacity is added, so regrowth never lowers a value.
      out = out + (gap > zero ? gap : zero) * regrowth;
    }
    if constexpr (kSaturate)
      out = out > bound ? bound : out;
    std::memcpy(dst + x, &out, sizeof out);
  }
  for (; x + 1 < w; ++x) {
    const float old = row[x];
    const float sum = (((0.0f + row[x - 1]) + row[x + 1]) + up[x]) + down[x];
    // The tail cells go through RegrowSaturate with the same capacity, rate and bound as the
    // vector lanes.
    dst[x] = scalar_post(keep * (old + rate * (sum * 0.25f - old)));
  }
}

} // namespace

__attribute__((target_clones("avx2", "default"))) void
relax_interior(const float* up, const float* row, const float* down, float* dst, std::size_t w,
               float rate, float keep, const PostStep& post) {
  // Turns the runtime flags into template arguments, so each inlined loop carries only the steps
  // it needs.
  if (post.regrow && post.saturate)
    interior<true, true>(up, row, down, dst, w, rate, keep, post);
  else if (post.regrow)
    interior<true, false>(up, row, down, dst, w, rate, keep, post);
  else if (post.saturate)
    interior<false, true>(up, row, down, dst, w, rate, keep, post);
  else
    interior<false, false>(up, row, down, dst, w, rate, keep, post);
}

} // namespace detail

namespace diffuse {

void diffuse_layer(std::span<float> layer, std::size_t width, std::size_t height, float rate,
                   float keep) {
  detail::diffuse_layer_then(layer, width, height, rate, keep, detail::Keep{});
}

void diffuse_with(velmorin_core::Grid& grid, float rate, float entropy) {
  // For example, an entropy of 0.004 gives keep = 0.996.
  const float keep = 1.0f - entropy;
  diffuse_layer(grid.materia, grid.width, grid.height, rate, keep);
  diffuse_layer(grid.psique, grid.width, grid.height, rate, keep);
  diffuse_layer(grid.poder, grid.width, grid.height, rate, keep);
}

// Oro and degradacion are not diffused. Regrowth runs after all three layers, on the diffused
// materia.
void diffuse(velmorin_core::Grid& grid, const velmorin_core::SimParams& params) {
  const float keep = 1.0f - params.entropy_rate;
  const float rate = params.diffusion_rate;
  diffuse_layer(grid.materia, grid.width, grid.height, rate, keep);
  diffuse_layer(grid.psique, grid.width, grid.height, rate, keep);
  diffuse_layer(grid.poder, grid.width, grid.height, rate, keep);
  // A regrowth rate that is zero, negative or NaN skips regrowth entirely.
  if (params.regrowth_rate > 0.0f) {
    regrow(grid.materia, params.carrying_capacity, params.regrowth_rate);
  }
}

void regrow(std::span<float> materia, float capacity, float rate) {
  const detail::RegrowSaturate<true, false> post{.capacity = capacity, .rate = rate};
  float* p = materia.data();
  const std::size_t n = materia.size();
  std::size_t i = 0;
  // Whole groups of `kLanes` go through load4/store4, and the remainder goes through the scalar
  // loop.
  for (; i + detail::kLanes <= n; i += detail::kLanes) {
    detail::store4(p + i, post(detail::load4(p + i)));
  }
  for (; i < n; ++i)
    p[i] = post(p[i]);
}

void saturate_fields(velmorin_core::Grid& grid, float bound) {
  // A bound that is zero, negative or NaN switches saturation off.
  if (!(bound > 0.0f))
    return;
  const detail::RegrowSaturate<false, true> post{.bound = bound};
  // Unlike diffusion, saturation covers all five layers, oro and degradacion included.
  for (std::size_t l = 0; l < 5; ++l) {
    float* p = grid.layer(l).data();
    const std::size_t n = grid.layer(l).size();
    std::size_t i = 0;
    for (; i + detail::kLanes <= n; i += detail::kLanes) {
      detail::store4(p + i, post(detail::load4(p + i)));
    }
    for (; i < n; ++i)
      p[i] = post(p[i]);
  }
}

} // namespace diffuse

} // namespace velmorin_physics
