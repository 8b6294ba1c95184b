#pragma once
// Pixel helpers of the Cairo backend for what Cairo lacks: Gaussian blur of a coverage
// mask and luminance masks.

#include <cstdint>

namespace platform::vector::detail {

// Blurs an 8-bit coverage image in place with three box passes per axis, which
// approximates a Gaussian of standard deviation `sigma` (pixels). Outside is zero.
void blur_a8(std::uint8_t* data, int width, int height, int stride, double sigma);

// Writes into an 8-bit mask the luminance of premultiplied ARGB32 pixels (so luminance
// times alpha), scaled by `alpha`.
void luminance_to_a8(const std::uint8_t* argb, int argb_stride, std::uint8_t* a8, int a8_stride,
                     int width, int height, float alpha);

} // namespace platform::vector::detail
