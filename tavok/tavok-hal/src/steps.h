// Steps of the library that its own tests check on their own: pure functions behind the
// environment overrides, the device limits, the raw surface's alpha mode and the compositors'
// rectangles.
#pragma once

#include <tavok_hal/hal.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavok_hal {

// The memory hint for an adapter of this type, when TAVOK_GPU_MEM asks for none.
gpu::MemoryHints resolver_memory_hint(gpu::DeviceType kind_of_device);
// limites_para from the adapter's own limits.
gpu::Limits limits_from(const gpu::Limits& of_adapter);
// The period TAVOK_SIMULATE_DEVICE_LOSS's value asks for; absent for unset, 0, signs other
// than one leading "+", non-digits and values beyond 64 bits.
std::optional<std::uint64_t> device_loss_period(const std::optional<std::string>& value);

// The first of premultiplied, postmultiplied, inherit and automatic that the list holds; else
// its first mode; automatic for an empty list.
gpu::CompositeAlphaMode alpha_for_raw(const std::vector<gpu::CompositeAlphaMode>& modes);

// Whole target pixels of a rectangle clipped to a W × H target: [x0, x1) × [y0, y1).
struct ClippedRect {
  std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
};
ClippedRect clip_rect(float x, float y, float width, float height, std::uint32_t W,
                            std::uint32_t H);
// Blur radius in pixels for sigma: ceil(3 sigma), at most 32.
std::uint32_t blur_radius(float sigma);

} // namespace tavok_hal
