#include "blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace platform::vector::detail {
namespace {

// Box widths whose three-fold convolution has the variance of the Gaussian.
void box_sizes(double sigma, int out[3]) {
  const int n = 3;
  double ideal = std::sqrt(12 * sigma * sigma / n + 1);
  int wl = static_cast<int>(std::floor(ideal));
  if (wl % 2 == 0)
    --wl;
  int wu = wl + 2;
  double m_ideal = (12 * sigma * sigma - n * wl * wl - 4.0 * n * wl - 3.0 * n) / (-4.0 * wl - 4);
  int m = static_cast<int>(std::lround(m_ideal));
  for (int i = 0; i < n; ++i)
    out[i] = i < m ? wl : wu;
}

// One box pass over `count` samples spaced `step` apart; r is the box radius.
// Reads contiguous samples, writes them `step` apart.
void box_line(const std::uint8_t* src, std::uint8_t* dst, int count, std::size_t step, int r) {
  int width = 2 * r + 1;
  int sum = 0;
  for (int i = 0; i <= r && i < count; ++i)
    sum += src[i];
  for (int i = 0; i < count; ++i) {
    dst[i * step] = static_cast<std::uint8_t>((sum + width / 2) / width);
    int add = i + r + 1, sub = i - r;
    if (add < count)
      sum += src[add];
    if (sub >= 0)
      sum -= src[sub];
  }
}

} // namespace

void blur_a8(std::uint8_t* data, int width, int height, int stride, double sigma) {
  if (!(sigma >= 0.5) || !std::isfinite(sigma) || width <= 0 || height <= 0)
    return;
  int sizes[3];
  box_sizes(sigma, sizes);
  std::vector<std::uint8_t> line(std::max(width, height));
  for (int pass = 0; pass < 3; ++pass) {
    int r = (sizes[pass] - 1) / 2;
    if (r <= 0)
      continue;
    for (int y = 0; y < height; ++y) {
      std::uint8_t* row = data + std::size_t(y) * stride;
      std::memcpy(line.data(), row, width);
      box_line(line.data(), row, width, 1, r);
    }
    for (int x = 0; x < width; ++x) {
      for (int y = 0; y < height; ++y)
        line[y] = data[std::size_t(y) * stride + x];
      box_line(line.data(), data + x, height, stride, r);
    }
  }
}

void luminance_to_a8(const std::uint8_t* argb, int argb_stride, std::uint8_t* a8, int a8_stride,
                     int width, int height, float alpha) {
  // Rec. 709 weights in 1/65536ths, as CSS luminance masks use.
  const std::uint32_t wr = 13933, wg = 46871, wb = 4732;
  // NaN counts as no opacity: the mask hides everything.
  const float opacity = alpha > 0 ? std::min(alpha, 1.0f) : 0.0f;
  std::uint32_t k = static_cast<std::uint32_t>(opacity * 256.0f + 0.5f);
  for (int y = 0; y < height; ++y) {
    auto src = reinterpret_cast<const std::uint32_t*>(argb + std::size_t(y) * argb_stride);
    std::uint8_t* dst = a8 + std::size_t(y) * a8_stride;
    for (int x = 0; x < width; ++x) {
      std::uint32_t p = src[x];
      std::uint32_t l =
          (((p >> 16) & 0xff) * wr + ((p >> 8) & 0xff) * wg + (p & 0xff) * wb + 32768) >> 16;
      dst[x] = static_cast<std::uint8_t>((l * k) >> 8);
    }
  }
}

} // namespace platform::vector::detail
