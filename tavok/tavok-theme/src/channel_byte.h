#pragma once

#include <algorithm>
#include <cstdint>

namespace tavok_theme::detail {

// A colour channel to 8 bits: x·255 + 0.5 clamped to [0, 255] and truncated; a NaN channel
// counts as 0.
inline std::uint32_t channel_byte(float x) {
  const float v = x * 255.0f + 0.5f;
  return v >= 0.0f ? static_cast<std::uint32_t>(std::min(v, 255.0f)) : 0;
}

} // namespace tavok_theme::detail
