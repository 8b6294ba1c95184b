#pragma once

// The diffusion kernel, with an optional pointwise step applied to every new value before
// it is stored. Regrowth and saturation are pointwise, so running them inside the kernel's
// write gives the same bits as separate passes, with one trip through memory instead of
// three. The old values come from a per-thread scratch of two rows (the row above and the
// current row, copied before they are overwritten); the row below is still unwritten.

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "lanes.h"
#include <platform/log/log.h>

namespace velmorin_physics::detail {

// The pointwise step as plain values, for the interior kernel.
struct PostStep {
  bool regrow = false;
  float capacity = 0;
  float rate = 0;
  bool saturate = false;
  float bound = 0;
};

// Identity post step.
struct Keep {
  float operator()(float v) const { return v; }
  f32x4 operator()(f32x4 v) const { return v; }
  PostStep step() const { return {}; }
};

// v + max(capacity - v, 0) * rate when kRegrow, then v > bound ? bound : v when kSaturate.
template <bool kRegrow, bool kSaturate> struct RegrowSaturate {
  float capacity = 0;
  float rate = 0;
  float bound = 0;

  float operator()(float v) const {
    if constexpr (kRegrow) {
      const float gap = capacity - v;
      v = v + (gap > 0.0f ? gap : 0.0f) * rate; // max(gap, 0); a NaN gap adds 0
    }
    if constexpr (kSaturate)
      v = v > bound ? bound : v;
    return v;
  }
  f32x4 operator()(f32x4 v) const {
    if constexpr (kRegrow) {
      const f32x4 zero = splat4(0.0f);
      const f32x4 gap = splat4(capacity) - v;
      v = v + (gap > zero ? gap : zero) * splat4(rate);
    }
    if constexpr (kSaturate)
      v = cap4(v, splat4(bound));
    return v;
  }
  PostStep step() const { return {kRegrow, capacity, rate, kSaturate, bound}; }
};

std::vector<float>& diffuse_scratch();

// One cell with neighbours left, right, up, down in that order, those that exist.
inline float relax_cell(const float* up, const float* row, const float* down, std::size_t x,
                        std::size_t w, float rate, float keep) {
  float sum = 0.0f;
  int count = 0;
  if (x > 0)
    sum += row[x - 1], ++count;
  if (x + 1 < w)
    sum += row[x + 1], ++count;
  if (up != nullptr)
    sum += up[x], ++count;
  if (down != nullptr)
    sum += down[x], ++count;
  const float old = row[x];
  const float mean = count == 0 ? old : sum / static_cast<float>(count);
  return keep * (old + rate * (mean - old));
}

// The interior cells x in [1, w - 1) of a row that has rows above and below, followed by the
// pointwise step. Compiled for AVX2 as well as the baseline and picked at load time: the
// lanes carry the same IEEE operations either way (no fused multiply-add), so the bits do
// not depend on the choice.
void relax_interior(const float* up, const float* row, const float* down, float* dst, std::size_t w,
                    float rate, float keep, const PostStep& post);

template <typename Post>
void relax_row(const float* up, const float* row, const float* down, float* dst, std::size_t w,
               float rate, float keep, const Post& post) {
  if (up == nullptr || down == nullptr || w < 3) {
    for (std::size_t x = 0; x < w; ++x)
      dst[x] = post(relax_cell(up, row, down, x, w, rate, keep));
    return;
  }
  dst[0] = post(relax_cell(up, row, down, 0, w, rate, keep));
  relax_interior(up, row, down, dst, w, rate, keep, post.step());
  dst[w - 1] = post(relax_cell(up, row, down, w - 1, w, rate, keep));
}

template <typename Post>
void diffuse_layer_then(std::span<float> layer, std::size_t w, std::size_t h, float rate,
                        float keep, const Post& post) {
  if (layer.size() != w * h)
    platform::log::fatal("velmorin_physics",
                         "diffuse_layer: the layer does not hold width * height values");
  if (w == 0 || h == 0)
    return;
  std::vector<float>& scratch = diffuse_scratch();
  if (scratch.size() < 2 * w)
    scratch.resize(2 * w);
  float* above = scratch.data(); // old values of row y - 1
  float* current = above + w;    // old values of row y
  float* data = layer.data();
  for (std::size_t y = 0; y < h; ++y) {
    float* row = data + y * w;
    std::copy(row, row + w, current);
    const float* down = y + 1 < h ? row + w : nullptr;
    relax_row(y > 0 ? above : nullptr, current, down, row, w, rate, keep, post);
    std::swap(above, current);
  }
}

} // namespace velmorin_physics::detail
